// The names made by `define`: one table per compile, shared by the main text and every
// include file, consulted by the lexer for every identifier it reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zintra {

class DefineTable {
  public:
    static constexpr std::size_t kMaxDefines = 100;
    static constexpr std::size_t kMaxValueLength = 255;  // the value field holds 256 with the NUL

    void clear() { m_entries.clear(); }

    // Throws TableLimit for a 101st define or a value the field cannot hold; the original wrote
    // past its table there.
    void add(std::u16string_view name, std::u16string_view value);

    // The value of the first define of exactly this name, or empty when there is none.
    std::u16string_view lookup(std::u16string_view name) const;

    std::size_t size() const { return m_entries.size(); }

  private:
    struct Entry {
        std::u16string name;
        std::u16string value;
    };
    std::vector<Entry> m_entries;
};

}  // namespace zintra
