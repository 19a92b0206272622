# Mandelbrot escape counts: a float function with float parameters called for every point, whose
# loop compares two floats. The points lie on a grid of 1/32 steps; N frames.
N = 30
W = 96
H = 80
LIMIT = 60


def escape(cx, cy, limit):
    x = y = 0.0
    k = 0
    while k < limit:
        xx = x * x
        yy = y * y
        if xx + yy > 4.0:
            break
        y = 2.0 * x * y + cy
        x = xx - yy + cx
        k += 1
    return k


def main():
    total = inside = 0
    for r in range(N):
        for j in range(H):
            cy = j / 32.0 - 1.25
            for i in range(W):
                cx = i / 32.0 - 2.0
                k = escape(cx, cy, LIMIT)
                if k == LIMIT:
                    inside += 1
                total += k
    print("mandel " + str(total) + " " + str(inside))


main()
