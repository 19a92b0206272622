/* Word frequencies: N rounds of a text of WORDS words drawn from a vocabulary with a skewed
   distribution, split into words character by character, lowered, counted in parallel global
   arrays by linear search, and the three most frequent words picked out. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#define N 14
#define WORDS 1500
#define VOCAB 24

static const char *vocab[VOCAB] = {"the", "of", "and", "to", "in", "is", "that", "it",
    "was", "for", "on", "are", "with", "as", "his", "they", "at", "be", "this", "from", "have",
    "or", "by", "one"};
static char seen[VOCAB][16];
/* Only slots below distinct are live; main resets distinct to 0 each round, so later slots keep
   stale data from earlier rounds. */
static int counts[VOCAB], taken[VOCAB], distinct;
static int seed = 1;
/* Words are at most four letters and each gap at most ". ", so six bytes per word suffice within
   the eight allowed. */
static char text[WORDS * 8 + 16];

static int rnd(int n) {
    seed = (seed * 1309 + 13849) % 65536;
    return seed % n;
}

static void makeText(int words) {
    int n = 0;
    for (int w = 0; w < words; w++) {
        /* Two draws skew the choice toward low indexes: the inner rnd picks a bound m from 0 to 23
           and the outer an index from 0 to m, so index 0 can come from every m but index 23 only
           from m = 23. */
        int k = rnd(rnd(VOCAB) + 1);
        if (w > 0) {
            if (rnd(10) == 0) text[n++] = '.';
            text[n++] = ' ';
        }
        int upper = rnd(8) == 0;
        for (const char *p = vocab[k]; *p; p++) text[n++] = upper ? (char)toupper(*p) : *p;
    }
    text[n] = 0;
}

static void countWord(const char *word) {
    for (int i = 0; i < distinct; i++)
        if (strcmp(seen[i], word) == 0) {
            counts[i]++;
            return;
        }
    strcpy(seen[distinct], word);
    counts[distinct] = 1;
    distinct++;
}

static void tally(const char *t) {
    int n = (int)strlen(t), start = -1;
    char word[16];
    /* Running to i == n and treating that position as a space ends the last word, which has no
       separator after it. */
    for (int i = 0; i <= n; i++) {
        char c = i < n ? t[i] : ' ';
        if (isalpha((unsigned char)c)) {
            if (start < 0) start = i;
        } else if (start >= 0) {
            int length = i - start;
            /* Lowering folds capitalised words back onto their vocabulary spelling, so at most
               VOCAB distinct words arise. */
            for (int j = 0; j < length; j++) word[j] = (char)tolower((unsigned char)t[start + j]);
            word[length] = 0;
            countWord(word);
            start = -1;
        }
    }
}

static void top(int places, char *report) {
    report[0] = 0;
    for (int i = 0; i < distinct; i++) taken[i] = 0;
    for (int p = 0; p < places; p++) {
        int best = -1;
        for (int i = 0; i < distinct; i++)
            if (!taken[i]) {
                /* Ties go to the word first in strcmp order, so the report does not depend on the
                   order words were first seen. */
                if (best < 0 || counts[i] > counts[best] ||
                    (counts[i] == counts[best] && strcmp(seen[i], seen[best]) < 0))
                    best = i;
            }
        /* places must not exceed distinct, since best stays -1 when no untaken slot is left. */
        taken[best] = 1;
        sprintf(report + strlen(report), " %s=%d", seen[best], counts[best]);
    }
}

int main(void) {
    int total = 0;
    char report[128];
    for (int r = 0; r < N; r++) {
        makeText(WORDS);
        distinct = 0;
        tally(text);
        top(3, report);
        for (int i = 0; i < distinct; i++) total = (total + counts[i] * (i + 1)) % 1000000;
    }
    printf("wordfreq %d %d%s\n", total, distinct, report);
    return 0;
}
