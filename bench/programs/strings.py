# String building and slicing: N short strings of ten numbers each, cut three ways. Each
# string stays short, so the work grows linearly with N in every language.
N = 100000


def main():
    total = 0
    for i in range(N):
        s = ""
        for j in range(10):
            s = s + str(i + j) + ","
        part = s[3:15]
        total = total + len(s) + len(part) + ord(part[2])
        if s[:2] == s[-2:]:
            total += 1
        total = total % 1000000
    print("strings " + str(total))


main()
