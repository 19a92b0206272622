// The file handle built-ins with UTF-8 as the ANSI code page: counts are bytes, and a character
// cut by a read's count is neither lost nor doubled. The code page is chosen once per process,
// so this program sets it before anything converts text.
#include <cstdlib>

#include "platform/code_page.h"
#include "runtime/lib/file_handles.h"
#include "tests/runtime/lib/file_builtins_harness.h"

namespace zintra::test {
namespace {

const bool kUtf8Chosen = setenv("ZINTRA_CODEPAGE", "UTF-8", 1) == 0;

using Results = std::vector<std::string>;

class Utf8Files : public FileFolderTest {
  protected:
    Results results(const std::vector<Call>& calls) {
        CallsRun run = runCalls(calls);
        EXPECT_EQ(run.outcome, RunOutcome::Halted);
        EXPECT_TRUE(run.host.errors.empty());
        return run.results;
    }
};

TEST_F(Utf8Files, WritesUtf8BytesAndCountsBytes) {
    ASSERT_TRUE(kUtf8Chosen);
    ASSERT_TRUE(codePageIsUtf8());
    EXPECT_EQ(codePageProblem(), "");
    // "é€" is 2 + 3 bytes; a count of 4 cuts the euro sign's bytes, as a byte count does.
    EXPECT_EQ(results({{"fileopen", {u"\\w.txt", 0}},
                       {"filewrite", {0, u"\u00e9\u20ac", 5}},
                       {"filewrite", {0, u"A\u4e2d", 6}}}),
              Results({"int 0", "none", "none"}));
    EXPECT_EQ(readBytes("\\w.txt"), std::vector<std::uint8_t>({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x41,
                                                               0xE4, 0xB8, 0xAD, 0x00, 0x00}));
}

TEST_F(Utf8Files, ACharacterCutByTheCountComesWithTheNextRead) {
    // "aé€b" = 61 | C3 A9 | E2 82 AC | 62
    writeBytes("\\r.txt", {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x62});
    const struct {
        std::vector<int> counts;
        Results reads;
    } cases[] = {
        {{2, 2, 4}, {"string \"a\"", "string \"\u00e9\"", "string \"\u20acb\""}},
        {{4, 10}, {"string \"a\u00e9\"", "string \"\u20acb\""}},
        {{1, 1, 1, 1, 1},
         {"string \"a\"", "string \"\u00e9\"", "string \"\u20ac\"", "string \"b\"", "string \"\""}},
        {{7}, {"string \"a\u00e9\u20acb\""}},
    };
    for (const auto& c : cases) {
        std::vector<Call> calls = {{"fileopen", {u"\\r.txt", 0}}};
        for (int count : c.counts)
            calls.push_back({"fileread", {0, count}});
        calls.push_back({"filepos", {0}});
        Results expected = {"int 0"};
        expected.insert(expected.end(), c.reads.begin(), c.reads.end());
        expected.push_back("int 7");
        EXPECT_EQ(results(calls), expected) << c.counts.size() << " reads";
    }
}

TEST_F(Utf8Files, InvalidBytesBecomeReplacementCharacters) {
    writeBytes("\\bad.txt", {0x41, 0xFF, 0x42});
    EXPECT_EQ(results({{"fileopen", {u"\\bad.txt", 0}}, {"fileread", {0, 3}}}),
              Results({"int 0", "string \"A\ufffdB\""}));
}

}  // namespace
}  // namespace zintra::test
