# Word frequencies: N rounds of a text of WORDS words drawn from a vocabulary with a skewed
# distribution, split into words character by character, lowered, counted in parallel global
# lists by linear search, and the three most frequent words picked out.
N = 14
WORDS = 1500
VOCAB = 24

vocab = ["the", "of", "and", "to", "in", "is", "that", "it", "was", "for", "on", "are",
         "with", "as", "his", "they", "at", "be", "this", "from", "have", "or", "by", "one"]
seen = [""] * VOCAB
counts = [0] * VOCAB
distinct = 0
seed = 1


def rnd(n):
    global seed
    seed = (seed * 1309 + 13849) % 65536
    return seed % n


def make_text(words):
    t = ""
    for w in range(words):
        k = rnd(rnd(VOCAB) + 1)
        if w > 0:
            if rnd(10) == 0:
                t = t + ". "
            else:
                t = t + " "
        if rnd(8) == 0:
            t = t + vocab[k].upper()
        else:
            t = t + vocab[k]
    return t


def count_word(word):
    global distinct
    for i in range(distinct):
        if seen[i] == word:
            counts[i] += 1
            return
    seen[distinct] = word
    counts[distinct] = 1
    distinct += 1


def tally(t):
    n = len(t)
    start = -1
    for i in range(n + 1):
        c = t[i] if i < n else " "
        if c.isalpha():
            if start < 0:
                start = i
        elif start >= 0:
            count_word(t[start:i].lower())
            start = -1


def top(places):
    taken = [False] * distinct
    report = ""
    for p in range(places):
        best = -1
        for i in range(distinct):
            if not taken[i]:
                if best < 0 or counts[i] > counts[best] or (
                        counts[i] == counts[best] and seen[i] < seen[best]):
                    best = i
        taken[best] = True
        report = report + " " + seen[best] + "=" + str(counts[best])
    return report


def main():
    global distinct
    total = 0
    report = ""
    for r in range(N):
        text = make_text(WORDS)
        distinct = 0
        tally(text)
        report = top(3)
        for i in range(distinct):
            total = (total + counts[i] * (i + 1)) % 1000000
    print("wordfreq " + str(total) + " " + str(distinct) + report)


main()
