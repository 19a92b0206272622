// The names of one compile's variables and functions, kept in a few large blocks instead of a
// string each: a compile declares tens of thousands of names and frees them all at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zintra {

class NameStore {
  public:
    // Forgets every name; the views handed out before no longer hold.
    void clear();

    // A copy of name that stays put until clear(), whatever is kept after it.
    std::u16string_view keep(std::u16string_view name);

  private:
    // Characters in a block; a longer name gets a block of its own size.
    static constexpr std::size_t kBlockSize = 16384;

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::size_t m_used = 0;  // characters taken from the last block
    std::size_t m_room = 0;  // characters left in it
};

}  // namespace zintra
