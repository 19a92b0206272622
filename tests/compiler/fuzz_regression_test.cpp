// Sources that once crashed or hung the compiler, kept under tests/fixtures/fuzz/compiler.
#include <gtest/gtest.h>

#include <string>

#include "tests/compiler/compile_helper.h"

namespace zintra {
namespace {

std::string fixture(const std::string& name) {
    return std::string(ZINTRA_SOURCE_DIR) + "/tests/fixtures/fuzz/compiler/" + name;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The right side of "=" recursed without counting a level: a long enough chain overflowed the
// stack instead of reaching the nesting bound.
TEST(FuzzRegression, ChainedAssignmentsMeetTheNestingBound) {
    Compiler compiler;
    ASSERT_EQ(compiler.compile(fixture("chained_assignment.zn")), CompileStatus::CompileFailed);
    EXPECT_EQ(compiler.errorText(),
              "Error:(5) nested too deeply: at most 256 levels of statements and expressions");
}

TEST(FuzzRegression, ChainedAssignmentsBelowTheBoundCompile) {
    Compiler compiler;
    const std::string source = "main() { int x; " + repeat("x = ", 200) + "1; }";
    EXPECT_EQ(compiler.compileText(test::u16(source), "t.zn"), CompileStatus::Success)
        << compiler.errorText();
}

}  // namespace
}  // namespace zintra
