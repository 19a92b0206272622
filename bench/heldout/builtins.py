# A mix of library calls: square roots, powers, floor, abs, log and sine on floats, and numbers
# turned into strings and back, N steps. Float results are compared or truncated only where single
# and double precision cannot disagree.
import math

N = 800000


def main():
    total = above = logs = 0
    for i in range(1, N + 1):
        x = float(i % 5000 + 1)
        root = int(math.sqrt(x))
        if math.sin(x / 1024.0) > 0.5:
            above += 1
        logs = logs + int(math.log(x))
        digits = len(str(i * 7))
        back = int(str(i % 1000) + "5")
        total = total + root + digits + back % 97
        total = total + int(math.floor(math.pow(2.0, float(i % 10)) / 3.0))
        total = total + int(abs(float(500 - i % 1000)))
        total = total % 1000000
    print("builtins " + str(total) + " " + str(above) + " " + str(logs))


main()
