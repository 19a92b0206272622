// String blocks of the value pool: duplication and appending.
#include "runtime/engine/value.h"

#include <algorithm>
#include <cstring>

namespace zintra {

namespace {

std::u16string_view untilNul(std::u16string_view text) {
    return text.substr(0, std::min(text.size(), text.find(u'\0')));
}

}  // namespace

char16_t* duplicateText(MemoryPool& pool, std::u16string_view text) {
    text = untilNul(text);
    auto* block = static_cast<char16_t*>(pool.allocate(2 * (text.size() + 1)));
    // The NUL comes zero-filled.
    if (block && !text.empty()) std::memcpy(block, text.data(), 2 * text.size());
    return block;
}

char16_t* appendText(MemoryPool& pool, char16_t* text, std::u16string_view tail) {
    if (!text) return duplicateText(pool, tail);
    const std::size_t length = std::char_traits<char16_t>::length(text);
    tail = untilNul(tail);
    auto* block = static_cast<char16_t*>(pool.reallocate(text, 2 * (length + tail.size() + 1)));
    if (!block) return nullptr;
    std::copy(tail.begin(), tail.end(), block + length);
    block[length + tail.size()] = u'\0';
    return block;
}

}  // namespace zintra
