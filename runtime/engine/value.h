// The Value: a 16-byte tagged cell holding an int, a char, a float, a string it owns, the
// no-value result, a return address or a frame link; and the value pool's string helpers.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/memory_pool.h"
#include "core/value_type.h"

namespace zintra {

// Tags 0..3 are the language's type codes (ValueType); 4..6 exist only at run time.
enum class Tag : std::int32_t {
    Int = 0,
    Char = 1,
    Float = 2,
    String = 3,
    None = 4,           // what a built-in without a result leaves
    ReturnAddress = 5,  // pushed by Call
    FrameLink = 6,      // pushed by Link
};

// A string Value owns a NUL-terminated UTF-16 block from the value pool, which it may share with
// other Values: loading, storing, passing and returning a string only adds an owner to the block
// (the pool counts them), so none of them costs the string's length. A shared block is never
// written: whoever changes a string's text first takes a copy of its own (appendText, and
// Machine::popStringToChange for built-ins). A string block holds exactly its text and the NUL,
// with no NUL before it, so its length is known from the block's size. A null string
// (text == nullptr) holds no text at all and is distinct from the empty string; every operation
// that reads text sees it as empty.
struct Value {
    Tag tag = Tag::None;
    union {
        std::int32_t i;  // Int, ReturnAddress, FrameLink, None (0)
        std::int8_t c;
        float f;
        char16_t* text;
    };
    Value() : text(nullptr) {}
};
static_assert(sizeof(Value) == 16, "a Value is two words; the stack moves them by copy");

// Nothing outside the value code touches tag or payload directly: use these.
inline bool isInt(const Value& v) {
    return v.tag == Tag::Int;
}
inline bool isChar(const Value& v) {
    return v.tag == Tag::Char;
}
inline bool isFloat(const Value& v) {
    return v.tag == Tag::Float;
}
inline bool isString(const Value& v) {
    return v.tag == Tag::String;
}
inline bool isNone(const Value& v) {
    return v.tag == Tag::None;
}
inline bool isNullString(const Value& v) {
    return v.tag == Tag::String && v.text == nullptr;
}

inline std::int32_t asInt(const Value& v) {
    return v.i;
}
inline std::int8_t asChar(const Value& v) {
    return v.c;
}
inline float asFloat(const Value& v) {
    return v.f;
}
// The units of a string block's text: every block is its text and one NUL, no more.
inline std::size_t textLength(const char16_t* text) {
    return MemoryPool::requestedBytes(text) / 2 - 1;
}

// The text of a string Value; a null string reads as empty.
inline std::u16string_view asText(const Value& v) {
    return v.text ? std::u16string_view(v.text, textLength(v.text)) : std::u16string_view();
}

// The char at an index of a text: the character's low 8 bits, or 0 outside the text, as if
// reading its terminator.
inline std::int8_t charAt(std::u16string_view text, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= text.size()) return 0;
    return static_cast<std::int8_t>(
        static_cast<std::uint8_t>(text[static_cast<std::size_t>(index)]));
}

inline Value makeTagged(Tag tag, std::int32_t payload) {
    Value v;
    v.tag = tag;
    v.text = nullptr;  // clears the upper half so that equal Values have equal bits
    v.i = payload;
    return v;
}
inline Value makeInt(std::int32_t i) {
    return makeTagged(Tag::Int, i);
}
inline Value makeChar(std::int8_t c) {
    Value v = makeTagged(Tag::Char, 0);
    v.c = c;
    return v;
}
inline Value makeFloat(float f) {
    Value v = makeTagged(Tag::Float, 0);
    v.f = f;
    return v;
}
inline Value makeNone() {
    return makeTagged(Tag::None, 0);
}
inline Value makeNullString() {
    Value v;
    v.tag = Tag::String;
    v.text = nullptr;
    return v;
}
// Takes ownership of a block from the value pool (or null for the null string).
inline Value makeStringOwning(char16_t* text) {
    Value v;
    v.tag = Tag::String;
    v.text = text;
    return v;
}

// The units before the first NUL of a memory-pool block's text, found a word at a time within
// the block: the length of a string that a built-in may have cut by writing a NUL into it.
std::size_t pooledTextLength(const char16_t* text);
// A string block that was written in place, cut to its first NUL so that it is a string block
// again; the block that comes back replaces the old one (null when the pool refuses).
char16_t* fitText(MemoryPool& pool, char16_t* text);

// A new NUL-terminated copy of the text in the value pool, or null when the pool refuses. The
// copy ends at the first NUL of the text, as every reader of the string would.
char16_t* duplicateText(MemoryPool& pool, std::u16string_view text);
// The string a Value owns with tail appended, grown in place when the pool can and the block is
// not shared: the block that comes back replaces the old one. Null when the pool refuses; the
// old block then stays valid. The tail holds no NUL (a string's text, a literal as far as its
// terminator, digits): it is not searched for one.
char16_t* appendText(MemoryPool& pool, char16_t* text, std::u16string_view tail);

// The order of two strings' texts (-1, 0 or 1): by unsigned 16-bit units, a text before every
// longer text it begins; the null string reads as empty. One block shared by both is equal
// without a look at its text.
int compareText(const char16_t* a, const char16_t* b);
// Whether two strings' texts are the same: the lengths first, which the blocks' sizes give.
bool sameText(const char16_t* a, const char16_t* b);

// Gives up the string a Value owns (freed with its last owner) and leaves the Value as it is:
// for a slot given up without being cleared (one above the stack top) or written over at once.
inline void dropString(MemoryPool& pool, const Value& v) {
    // Most slots given up hold numbers: the interpreter's returns are laid out for those.
    if (v.tag == Tag::String && v.text) [[unlikely]]
        pool.release(v.text);
}

// Gives up the string a Value owns; other tags own nothing. The Value is left as the no-value.
inline void releaseValue(MemoryPool& pool, Value& v) {
    dropString(pool, v);
    v = makeNone();
}

// A string taken off the stack by a built-in: it releases the text when it goes out of scope,
// unless the handler hands the text on with release().
class OwnedString {
  public:
    OwnedString() = default;  // the null string
    OwnedString(MemoryPool& pool, char16_t* text) : m_pool(&pool), m_text(text) {}
    ~OwnedString() { reset(); }
    OwnedString(OwnedString&& other) noexcept
        : m_pool(other.m_pool), m_text(std::exchange(other.m_text, nullptr)) {}
    OwnedString& operator=(OwnedString&& other) noexcept {
        if (this != &other) {
            reset();
            m_pool = other.m_pool;
            m_text = std::exchange(other.m_text, nullptr);
        }
        return *this;
    }
    OwnedString(const OwnedString&) = delete;
    OwnedString& operator=(const OwnedString&) = delete;

    bool isNull() const { return m_text == nullptr; }
    std::u16string_view view() const {
        return m_text ? std::u16string_view(m_text, textLength(m_text)) : u"";
    }
    // Never null: the null string reads as "".
    const char16_t* c_str() const { return m_text ? m_text : u""; }
    // Writable text for in-place edits, on a string from Machine::popStringToChange only (any
    // other may share its block); null for the null string.
    char16_t* data() { return m_text; }
    // Gives up ownership; the caller now frees the block to the value pool.
    char16_t* release() { return std::exchange(m_text, nullptr); }

  private:
    void reset() {
        if (m_text && m_pool) m_pool->release(m_text);
        m_text = nullptr;
    }

    MemoryPool* m_pool = nullptr;
    char16_t* m_text = nullptr;
};

}  // namespace zintra
