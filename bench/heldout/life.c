/* Conway's game of life on a W x H torus held in global arrays, N generations from a random start;
   the neighbours are counted by a function with wrap-around index arithmetic. */
#include <stdio.h>
#define N 120
#define W 64
#define H 64
#define CELLS 4096

static int cells[CELLS], after[CELLS];
static int seed = 9;

static int rnd(int n) {
    seed = (seed * 1309 + 13849) % 65536;
    return seed % n;
}

static int neighbours(int x, int y) {
    int count = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dx != 0 || dy != 0) count = count + cells[(y + dy + H) % H * W + (x + dx + W) % W];
    return count;
}

static int generation(void) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int n = neighbours(x, y), alive = cells[y * W + x];
            if (alive && (n == 2 || n == 3)) after[y * W + x] = 1;
            else if (!alive && n == 3) after[y * W + x] = 1;
            else after[y * W + x] = 0;
        }
    int population = 0;
    for (int x = 0; x < CELLS; x++) {
        cells[x] = after[x];
        population = population + after[x];
    }
    return population;
}

int main(void) {
    for (int i = 0; i < CELLS; i++)
        if (rnd(3) == 0) cells[i] = 1;
    int population = 0, check = 0;
    for (int g = 0; g < N; g++) {
        population = generation();
        check = (check * 7 + population) % 1000003;
    }
    printf("life %d %d\n", population, check);
    return 0;
}
