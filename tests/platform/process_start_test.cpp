// Word splitting of exec's parameters: quotes group, nothing is expanded, backslashes of paths
// survive.
#include "platform/process_start.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

using Words = std::vector<std::string>;

// Quotes of either kind group their text and are removed, even in the middle of a word. A
// backslash escapes a space or a quote but is kept before an ordinary letter, and a trailing one
// is kept too. An unclosed quote runs to the end of the text. Shell characters such as $, `, *, ~,
// ; and | stay literal.
TEST(SplitWords, AsAShellSplitsButNeverInterprets) {
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"\"two words\" x", {"two words", "x"}},
        {"'it\"s' \"say \\\"hi\\\"\"", {"it\"s", "say \"hi\""}},
        {"pre\"fix\"ed 'a'b", {"prefixed", "ab"}},
        {"plain\\ space", {"plain space"}},
        {"$HOME;ls `id` * ~ |x", {"$HOME;ls", "`id`", "*", "~", "|x"}},
        {"\\windows\\x.txt \"\\My Documents\\a b.txt\"",
         {"\\windows\\x.txt", "\\My Documents\\a b.txt"}},
        {"''", {""}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"'unclosed", {"unclosed"}},
        {"trailing\\", {"trailing\\"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWords(c.text), c.words) << "text: " << c.text;
}

// Success only means the program could be started. A bare name is searched on PATH, while a file
// that exists but is not executable counts as a failure just as a missing one does.
TEST(StartDetached, ReportsAProgramThatCannotStart) {
    EXPECT_TRUE(startDetached("/bin/true", {}));
    EXPECT_TRUE(startDetached("true", {"ignored"}));  // looked up on PATH
    EXPECT_FALSE(startDetached("/no/such/program", {}));
    EXPECT_FALSE(startDetached("/etc/hostname", {}));  // not executable
}

}  // namespace
}  // namespace zintra
