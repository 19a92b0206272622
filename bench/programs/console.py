# Console output: N lines.
N = 200000


def main():
    for i in range(N):
        print("line " + str(i) + " of the console benchmark")


main()
