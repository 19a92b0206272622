// String blocks of the value pool: duplication, appending and fitting.
#include "runtime/engine/value.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zintra {

namespace {

std::u16string_view untilNul(std::u16string_view text) {
    std::size_t length = 0;
    while (length < text.size() && text[length] != u'\0')
        ++length;
    return text.substr(0, length);
}

}  // namespace

std::size_t pooledTextLength(const char16_t* text) {
    const std::size_t units = MemoryPool::requestedBytes(text) / 2;
    std::size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four units a word: a unit is zero where the subtraction borrows into a lane whose top
        // bit was clear, and the lowest such lane is the first NUL.
        constexpr std::uint64_t kOnes = 0x0001000100010001;
        constexpr std::uint64_t kTops = 0x8000800080008000;
        for (; at + 4 <= units; at += 4) {
            std::uint64_t word = 0;
            std::memcpy(&word, text + at, sizeof word);
            const std::uint64_t zeros = (word - kOnes) & ~word & kTops;
            if (zeros != 0) return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 16;
        }
    }
    while (text[at] != u'\0')
        ++at;
    return at;
}

int compareText(const char16_t* a, const char16_t* b) {
    if (a == b) return 0;
    const std::size_t m = a ? textLength(a) : 0;
    const std::size_t n = b ? textLength(b) : 0;
    const std::size_t common = std::min(m, n);
    std::size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four units a word up to the first word that differs; its lowest differing lane is the
        // first unit that differs.
        for (; at + 4 <= common; at += 4) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a + at, sizeof x);
            std::memcpy(&y, b + at, sizeof y);
            if (x != y) {
                at += static_cast<std::size_t>(std::countr_zero(x ^ y)) / 16;
                return a[at] < b[at] ? -1 : 1;
            }
        }
    }
    for (; at < common; ++at)
        if (a[at] != b[at]) return a[at] < b[at] ? -1 : 1;
    return (m > n) - (m < n);
}

bool sameText(const char16_t* a, const char16_t* b) {
    if (a == b) return true;
    const std::size_t m = a ? textLength(a) : 0;
    const std::size_t n = b ? textLength(b) : 0;
    return m == n && (m == 0 || std::memcmp(a, b, 2 * m) == 0);
}

char16_t* duplicateText(MemoryPool& pool, std::u16string_view text) {
    text = untilNul(text);
    auto* block = static_cast<char16_t*>(pool.allocate(2 * (text.size() + 1)));
    // The NUL comes zero-filled.
    if (block && !text.empty()) std::memcpy(block, text.data(), 2 * text.size());
    return block;
}

char16_t* fitText(MemoryPool& pool, char16_t* text) {
    const std::size_t length = pooledTextLength(text);
    if (length == textLength(text)) return text;
    return static_cast<char16_t*>(pool.reallocate(text, 2 * (length + 1)));
}

char16_t* appendText(MemoryPool& pool, char16_t* text, std::u16string_view tail) {
    if (!text) return duplicateText(pool, tail);
    const std::size_t length = textLength(text);
    auto* block = static_cast<char16_t*>(pool.reallocate(text, 2 * (length + tail.size() + 1)));
    if (!block) return nullptr;
    std::copy(tail.begin(), tail.end(), block + length);
    block[length + tail.size()] = u'\0';
    return block;
}

}  // namespace zintra
