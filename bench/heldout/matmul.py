# Float matrix multiplication in global arrays indexed as i * n + k, the size a parameter. The
# entries are multiples of 1/4 and 1/2, so every sum is exact in single and double precision.
N = 120
M = 40

a = [0.0] * (M * M)
b = [0.0] * (M * M)
c = [0.0] * (M * M)


def fill(n, r):
    for i in range(n):
        for k in range(n):
            a[i * n + k] = float((i + 2 * k + r) % 7) * 0.25
            b[i * n + k] = float((3 * i + k) % 5) * 0.5


def multiply(n):
    for i in range(n):
        for j in range(n):
            sum = 0.0
            for k in range(n):
                sum = sum + a[i * n + k] * b[k * n + j]
            c[i * n + j] = sum


def main():
    total = 0
    for r in range(N):
        fill(M, r)
        multiply(M)
        sum = 0.0
        for i in range(M * M):
            sum = sum + c[i]
        total = (total + int(sum * 8.0) + int(c[r % M * M + r % M] * 8.0)) % 1000000
    print("matmul " + str(total))


main()
