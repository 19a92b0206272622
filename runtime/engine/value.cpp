// String blocks of the value pool: duplication and concatenation.
#include "runtime/engine/value.h"

#include <algorithm>

namespace zintra {

namespace {

std::u16string_view untilNul(std::u16string_view text) {
    return text.substr(0, std::min(text.size(), text.find(u'\0')));
}

}  // namespace

char16_t* duplicateText(MemoryPool& pool, std::u16string_view text) {
    text = untilNul(text);
    auto* block = static_cast<char16_t*>(pool.allocate(2 * (text.size() + 1)));
    if (block) std::copy(text.begin(), text.end(), block);  // the NUL comes zero-filled
    return block;
}

char16_t* concatenateText(MemoryPool& pool, std::u16string_view a, std::u16string_view b) {
    a = untilNul(a);
    b = untilNul(b);
    auto* block = static_cast<char16_t*>(pool.allocate(2 * (a.size() + b.size() + 1)));
    if (!block) return nullptr;
    std::copy(b.begin(), b.end(), std::copy(a.begin(), a.end(), block));
    return block;
}

}  // namespace zintra
