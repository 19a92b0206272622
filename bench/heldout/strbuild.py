# String building and comparison: N rounds of COUNT names made with + from syllables, numbers and
# library results, sorted by insertion with < and >, then duplicates found with ==.
N = 90
COUNT = 300

names = [""] * COUNT
syllables = ["ka", "lo", "mi", "ren", "ta", "vo", "shi", "no"]
seed = 3


def rnd(n):
    global seed
    seed = (seed * 1309 + 13849) % 65536
    return seed % n


def make_name(parts):
    s = ""
    for k in range(parts):
        s = s + syllables[rnd(8)]
    if rnd(4) == 0:
        s = s[:1].upper() + s[1:]
    return s + "-" + str(rnd(20))


def sort_names(n):
    for i in range(1, n):
        key = names[i]
        j = i - 1
        while j >= 0 and names[j] > key:
            names[j + 1] = names[j]
            j -= 1
        names[j + 1] = key


def main():
    total = 0
    for r in range(N):
        for i in range(COUNT):
            names[i] = make_name(2 + rnd(3))
        sort_names(COUNT)
        same = 0
        for i in range(1, COUNT):
            if names[i] == names[i - 1]:
                same += 1
        line = ""
        for i in range(0, COUNT, 10):
            line = line + names[i] + ","
        total = (total + same * 1000 + len(line) + len(names[0]) * 10) % 1000000
        if names[0] < names[COUNT - 1]:
            total += 1
    print("strbuild " + str(total) + " " + names[0] + " " + names[COUNT - 1])


main()
