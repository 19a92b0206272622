// The counted, growable UTF-16 string of both programs: one design in two flavours, CCText for
// the runtime and CEText for the compiler. The object is one pointer to the text; capacity and
// length sit directly before it in the same block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/debug_output.h"

namespace zintra {

// Called when a checked text finds its own invariant broken (the compiler's flavour only). The
// compiler installs one that shows "Assert Fail"; execution continues either way.
using TextAssertReporter = void (*)();
void setTextAssertReporter(TextAssertReporter reporter);
void reportTextAssertion();

struct RuntimeTextFlavour {
    static constexpr const char* kNullAppendLine = "Invalid String += CCText\n";
    static constexpr bool kChecked = false;
    static constexpr bool kHasFind = false;
    static constexpr bool kHasAssignEmpty = true;
};

struct CompilerTextFlavour {
    static constexpr const char* kNullAppendLine = "Invalid String += CEText\n";
    static constexpr bool kChecked = true;
    static constexpr bool kHasFind = true;
    static constexpr bool kHasAssignEmpty = false;
};

inline std::size_t textLength(const char16_t* text) {
    return std::char_traits<char16_t>::length(text);
}

template <class Flavour>
class BasicText {
  public:
    // A checked text refuses to believe in blocks of this many characters or more.
    static constexpr std::uint32_t kCapacityLimit = 0x7FFFFFFF;

    BasicText() : m_text(sharedEmpty()) {}

    // text null and n 0: empty. text given: n 0 means its whole length; a block of capacity n
    // receives at most n characters. text null and n > 0: an empty text with room for n.
    explicit BasicText(const char16_t* text, std::uint32_t n = 0) : m_text(sharedEmpty()) {
        if (!text) {
            if (n > 0) m_text = newBlock(n);
            return;
        }
        const std::size_t available = textLength(text);
        if (n == 0) n = static_cast<std::uint32_t>(available);
        if (n == 0 && available == 0) return;
        m_text = newBlock(n);
        copyIn(text, std::min<std::size_t>(available, n));
    }

    explicit BasicText(std::u16string_view text) : m_text(sharedEmpty()) {
        if (text.empty()) return;
        m_text = newBlock(static_cast<std::uint32_t>(text.size()));
        copyIn(text.data(), text.size());
    }

    BasicText(const BasicText& other) : BasicText(other.view()) {}
    BasicText(BasicText&& other) noexcept : m_text(std::exchange(other.m_text, sharedEmpty())) {}
    BasicText& operator=(const BasicText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    BasicText& operator=(BasicText&& other) noexcept {
        std::swap(m_text, other.m_text);
        return *this;
    }
    ~BasicText() {
        if constexpr (Flavour::kChecked) check(m_text != nullptr);
        releaseBlock(m_text);
    }

    // Reuses the block only when the new text is shorter than the capacity.
    void assign(std::u16string_view text) {
        const auto m = static_cast<std::uint32_t>(text.size());
        if (m >= capacity()) {
            replaceBlock(newBlock(m), {}, text);
            return;
        }
        copyIn(text.data(), m);
    }
    void assign(const char16_t* text) { assign(std::u16string_view(text ? text : u"")); }

    void assignEmpty() requires Flavour::kHasAssignEmpty { assign(std::u16string_view()); }

    // A null text is refused with a debug line. Growth is geometric, so a text appended to
    // again and again (the console above all) is not copied whole on every append.
    BasicText& operator+=(const char16_t* text) {
        if (!text) {
            debugOutput(Flavour::kNullAppendLine);
            return *this;
        }
        append(std::u16string_view(text));
        return *this;
    }

    void append(std::u16string_view text) {
        if (text.empty()) return;
        const std::uint32_t oldLength = length();
        const std::size_t needed = std::size_t{oldLength} + text.size();
        if (needed > capacity()) {
            const std::size_t doubled = std::size_t{capacity()} * 2;
            const auto grown = static_cast<std::uint32_t>(
                std::min<std::size_t>(std::max(needed, doubled), kCapacityLimit - 1));
            replaceBlock(newBlock(grown), view(), text);
            return;
        }
        std::memmove(m_text + oldLength, text.data(), text.size() * sizeof(char16_t));
        setLengthField(static_cast<std::uint32_t>(needed));
    }

    // Room for n characters plus the terminator; the caller may write through the pointer and
    // then call setLength.
    char16_t* reserve(std::uint32_t n) {
        if (capacity() < n) growTo(n);
        return m_text;
    }

    // After writing through reserve: the text now holds n characters (at most the capacity).
    void setLength(std::uint32_t n) {
        if constexpr (Flavour::kChecked) check(n <= capacity());
        setLengthField(std::min(n, capacity()));
    }

    // The index of the first occurrence of pattern, searching only the first limit characters
    // when 0 < limit < length; -1 when there is none.
    int find(std::u16string_view pattern,
             std::uint32_t limit = 0) const requires Flavour::kHasFind {
        std::u16string_view searched = view();
        if (limit != 0 && limit < length()) searched = searched.substr(0, limit);
        const std::size_t at = searched.find(pattern);
        return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
    }

    const char16_t* c_str() const { return m_text; }
    std::u16string_view view() const { return {m_text, length()}; }
    std::uint32_t length() const { return header(m_text)->length; }
    std::uint32_t capacity() const { return header(m_text)->capacity; }
    bool empty() const { return length() == 0; }
    bool usesSharedEmpty() const { return m_text == sharedEmpty(); }

  private:
    struct Header {
        std::uint32_t capacity;
        std::uint32_t length;  // nearest to the text
    };
    struct EmptyBlock {
        Header header;
        char16_t text[1];
    };
    static_assert(sizeof(Header) % alignof(char16_t) == 0);

    static char16_t* sharedEmpty() {
        // Never written: every write first asks for capacity the shared block does not have.
        static EmptyBlock block{{0, 0}, {0}};
        return block.text;
    }
    static Header* header(char16_t* text) {
        return reinterpret_cast<Header*>(reinterpret_cast<char*>(text) - sizeof(Header));
    }
    static const Header* header(const char16_t* text) {
        return reinterpret_cast<const Header*>(reinterpret_cast<const char*>(text) -
                                               sizeof(Header));
    }

    static void check(bool ok) {
        if (!ok) reportTextAssertion();
    }

    static char16_t* newBlock(std::uint32_t capacity) {
        if constexpr (Flavour::kChecked) check(capacity < kCapacityLimit);
        void* raw = ::operator new(sizeof(Header) + (std::size_t{capacity} + 1) * sizeof(char16_t));
        auto* h = static_cast<Header*>(raw);
        h->capacity = capacity;
        h->length = 0;
        auto* text = reinterpret_cast<char16_t*>(h + 1);
        text[0] = 0;
        return text;
    }
    static void releaseBlock(char16_t* text) {
        if (text && text != sharedEmpty()) ::operator delete(header(text));
    }

    void growTo(std::uint32_t capacity) { replaceBlock(newBlock(capacity), view(), {}); }

    // Fills a fresh block with head and tail before the old block goes, so either may point
    // into the old text.
    void replaceBlock(char16_t* fresh, std::u16string_view head, std::u16string_view tail) {
        std::copy(head.begin(), head.end(), fresh);
        std::copy(tail.begin(), tail.end(), fresh + head.size());
        const auto n = static_cast<std::uint32_t>(head.size() + tail.size());
        header(fresh)->length = n;
        fresh[n] = 0;
        releaseBlock(m_text);
        m_text = fresh;
    }
    void copyIn(const char16_t* text, std::size_t n) {
        if constexpr (Flavour::kChecked) check(n <= capacity());
        if (n > 0) std::memmove(m_text, text, n * sizeof(char16_t));
        setLengthField(static_cast<std::uint32_t>(n));
    }
    void setLengthField(std::uint32_t n) {
        if (m_text == sharedEmpty()) return;  // n is 0 here: the shared block stays untouched
        header(m_text)->length = n;
        m_text[n] = 0;
    }

    char16_t* m_text;
};

using CCText = BasicText<RuntimeTextFlavour>;
using CEText = BasicText<CompilerTextFlavour>;

}  // namespace zintra
