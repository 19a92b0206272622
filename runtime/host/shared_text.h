// A text both threads use: the console text and the About text. The applet thread appends and
// clears; a window reads what was added since its last look, so showing a long text stays linear.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace zintra {

class MemoryPool;

class SharedText {
  public:
    // Where a reader has got to: the clears it has seen and the length it has taken.
    struct Cursor {
        std::uint64_t clears = 0;
        std::size_t length = 0;
    };
    // What a reader must do to catch up: replace its whole text or append to it.
    struct Change {
        bool replace = false;
        std::u16string text;
    };

    // The text belongs to the applet: the memory it takes counts against the pool's limit. The
    // pool must outlive every append and clear; the text's own end does not touch it.
    void chargeTo(MemoryPool& pool) { m_pool = &pool; }

    // False, leaving the text as it was, when the growth would pass the pool's limit.
    bool append(std::u16string_view text);
    // Empties the text; a large block goes back to the system and off the pool's count.
    void clear();
    std::u16string snapshot() const;
    // The change since cursor, which then moves to the end of the text.
    Change changeSince(Cursor& cursor) const;
    // A cursor at the end of the text as it is now, with its whole text.
    std::u16string snapshot(Cursor& cursor) const;

  private:
    void releaseLocked();

    mutable std::mutex m_mutex;
    MemoryPool* m_pool = nullptr;
    std::u16string m_text;  // std::u16string grows geometrically: appends are amortised
    std::uint64_t m_clears = 0;
};

}  // namespace zintra
