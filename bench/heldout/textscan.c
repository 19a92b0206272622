/* Character-by-character processing of one long string (LEN characters) with strlen, indexing,
   strchr, isupper and a reversal: words, vowels, capitals, a rolling hash and a mirror count,
   N times. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#define N 30
#define LEN 4000

static int seed = 5;

static int rnd(int n) {
    seed = (seed * 1309 + 13849) % 65536;
    return seed % n;
}

static char *makeText(int length) {
    static const char letters[] = "eeettaaoinshrdlucmfwypvbgkETAOIN";
    /* A punctuation step writes two characters, so n can end at length + 1, putting the terminator
       at index length + 1, which the three extra bytes cover. */
    char *s = malloc(length + 3);
    int n = 0;
    while (n < length) {
        /* k runs 0 to 41: 0 to 6 give a space, 7 to 9 a punctuation mark and a space, and 10 to 41
           index the 32 letters. */
        int k = rnd(42);
        if (k < 7) s[n++] = ' ';
        else if (k <= 9) {
            s[n++] = k == 7 ? '.' : k == 8 ? ',' : ';';
            s[n++] = ' ';
        } else s[n++] = letters[k - 10];
    }
    s[n] = 0;
    return s;
}

static int scan(const char *s, int round) {
    /* The hash starts from the round number, so each round's result differs though the text does
       not. */
    int n = (int)strlen(s), words = 0, vowels = 0, upper = 0, inword = 0, hash = round;
    for (int i = 0; i < n; i++) {
        char c = s[i];
        if (c == ' ' || c == '.' || c == ',' || c == ';') {
            inword = 0;
        } else {
            if (!inword) words++;
            inword = 1;
            if (isupper((unsigned char)c)) upper++;
            /* c is never the terminator here, since i stays below n; strchr with 0 would match the
               string's own end. */
            if (strchr("aeiouAEIOU", c)) vowels++;
        }
        hash = (hash * 31 + c) % 1000003;
    }
    return (words * 7 + vowels * 3 + upper + hash) % 1000000;
}

static int mirror(const char *s, const char *r) {
    int n = (int)strlen(s), same = 0;
    for (int i = 0; i < n; i++)
        if (s[i] == r[i]) same++;
    return same;
}

int main(void) {
    int total = 0;
    char *text = makeText(LEN);
    /* strlen is used because the text may be LEN or LEN + 1 characters long. */
    int n = (int)strlen(text);
    char *reversed = malloc(n + 1);
    for (int round = 0; round < N; round++) {
        total = (total + scan(text, round)) % 1000000;
        for (int i = 0; i < n; i++) reversed[i] = text[n - 1 - i];
        reversed[n] = 0;
        total = (total + mirror(text, reversed)) % 1000000;
    }
    printf("textscan %d %d\n", n, total);
    free(reversed);
    free(text);
    return 0;
}
