# Conway's game of life on a W x H torus held in global arrays, N generations from a random start;
# the neighbours are counted by a function with wrap-around index arithmetic.
N = 120
W = 64
H = 64
CELLS = W * H

cells = [0] * CELLS
after = [0] * CELLS
seed = 9


def rnd(n):
    global seed
    seed = (seed * 1309 + 13849) % 65536
    return seed % n


def neighbours(x, y):
    count = 0
    for dy in range(-1, 2):
        for dx in range(-1, 2):
            if dx != 0 or dy != 0:
                count = count + cells[(y + dy + H) % H * W + (x + dx + W) % W]
    return count


def generation():
    for y in range(H):
        for x in range(W):
            n = neighbours(x, y)
            alive = cells[y * W + x]
            if alive and (n == 2 or n == 3):
                after[y * W + x] = 1
            elif not alive and n == 3:
                after[y * W + x] = 1
            else:
                after[y * W + x] = 0
    population = 0
    for x in range(CELLS):
        cells[x] = after[x]
        population = population + after[x]
    return population


def main():
    for i in range(CELLS):
        if rnd(3) == 0:
            cells[i] = 1
    population = check = 0
    for g in range(N):
        population = generation()
        check = (check * 7 + population) % 1000003
    print("life " + str(population) + " " + str(check))


main()
