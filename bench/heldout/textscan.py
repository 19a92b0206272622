# Character-by-character processing of one long string (LEN characters) with its length, indexing,
# a set search, a capital test and a reversal: words, vowels, capitals, a rolling hash and a mirror
# count, N times.
N = 30
LEN = 4000

seed = 5


def rnd(n):
    global seed
    seed = (seed * 1309 + 13849) % 65536
    return seed % n


def make_text(length):
    s = ""
    letters = "eeettaaoinshrdlucmfwypvbgkETAOIN"
    while len(s) < length:
        k = rnd(42)
        if k < 7:
            s = s + " "
        elif k == 7:
            s = s + ". "
        elif k == 8:
            s = s + ", "
        elif k == 9:
            s = s + "; "
        else:
            s = s + letters[k - 10]
    return s


def scan(s, round):
    n = len(s)
    words = vowels = upper = 0
    inword = False
    hash = round
    for i in range(n):
        c = s[i]
        if c == " " or c == "." or c == "," or c == ";":
            inword = False
        else:
            if not inword:
                words += 1
            inword = True
            if c.isupper():
                upper += 1
            if "aeiouAEIOU".find(c) >= 0:
                vowels += 1
        hash = (hash * 31 + ord(c)) % 1000003
    return (words * 7 + vowels * 3 + upper + hash) % 1000000


def mirror(s, r):
    same = 0
    for i in range(len(s)):
        if s[i] == r[i]:
            same += 1
    return same


def main():
    total = 0
    text = make_text(LEN)
    for round in range(N):
        total = (total + scan(text, round)) % 1000000
        total = (total + mirror(text, text[::-1])) % 1000000
    print("textscan " + str(len(text)) + " " + str(total))


main()
