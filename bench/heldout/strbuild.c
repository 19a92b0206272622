/* String building and comparison: N rounds of COUNT names made from syllables, numbers and
   library results, sorted by insertion with strcmp, then duplicates found with strcmp. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#define N 90
#define COUNT 300

/* Each name is 2 to 4 syllables of at most 3 letters, a dash and a number below 20: at most 12 + 1
   + 2 characters plus the terminator, well inside 32 bytes. */
static char names[COUNT][32];
static const char *syllables[8] = {"ka", "lo", "mi", "ren", "ta", "vo", "shi", "no"};
static int seed = 3;

static int rnd(int n) {
    seed = (seed * 1309 + 13849) % 65536;
    return seed % n;
}

static void makeName(char *out, int parts) {
    char s[32] = "";
    for (int k = 0; k < parts; k++) strcat(s, syllables[rnd(8)]);
    if (rnd(4) == 0) s[0] = (char)toupper((unsigned char)s[0]);
    sprintf(out, "%s-%d", s, rnd(20));
}

static void sortNames(int n) {
    char key[32];
    for (int i = 1; i < n; i++) {
        /* The key is copied out first because shifting names[i-1] up overwrites names[i]. */
        strcpy(key, names[i]);
        int j = i - 1;
        /* The strict > stops at an equal name, so equal names keep their order. */
        while (j >= 0 && strcmp(names[j], key) > 0) {
            strcpy(names[j + 1], names[j]);
            j--;
        }
        strcpy(names[j + 1], key);
    }
}

int main(void) {
    int total = 0;
    /* Thirty names (i = 0, 10, ..., 290) of at most 15 characters plus a comma each need at most
       480 bytes. */
    char line[2048];
    for (int r = 0; r < N; r++) {
        for (int i = 0; i < COUNT; i++) makeName(names[i], 2 + rnd(3));
        sortNames(COUNT);
        int same = 0;
        /* After the sort equal names sit next to each other, so one pass over neighbours counts
           the duplicates. */
        for (int i = 1; i < COUNT; i++)
            if (strcmp(names[i], names[i - 1]) == 0) same++;
        line[0] = 0;
        for (int i = 0; i < COUNT; i += 10) {
            strcat(line, names[i]);
            strcat(line, ",");
        }
        total = (total + same * 1000 + (int)strlen(line) + (int)strlen(names[0]) * 10) % 1000000;
        if (strcmp(names[0], names[COUNT - 1]) < 0) total++;
    }
    printf("strbuild %d %s %s\n", total, names[0], names[COUNT - 1]);
    return 0;
}
