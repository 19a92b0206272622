// Checks a few pixels of a screenshot: each line of the list is "X Y RRGGBB". Prints every
// mismatch and exits 1 when there is one. Usage: check_pixels SHOT.png LIST
#include <cstdio>
#include <fstream>
#include <string>

#include <QImage>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: check_pixels SHOT.png LIST\n", stderr);
        return 2;
    }
    const QImage shot(QString::fromLocal8Bit(argv[1]));
    if (shot.isNull()) {
        std::fprintf(stderr, "%s: not an image\n", argv[1]);
        return 1;
    }
    std::ifstream list(argv[2]);
    int x = 0, y = 0, failures = 0;
    std::string hex;
    while (list >> x >> y >> hex) {
        const unsigned expected = std::stoul(hex, nullptr, 16);
        const unsigned actual = shot.valid(x, y) ? (shot.pixel(x, y) & 0xFFFFFFu) : 0xFFFFFFFFu;
        if (actual != expected) {
            std::fprintf(stderr, "pixel %d,%d is %06X, expected %06X\n", x, y, actual, expected);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
