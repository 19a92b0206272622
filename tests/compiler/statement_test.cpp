// Statement, function and declaration code shapes: whole programs with every instruction's
// address, so that label order and jump targets are checked too.
#include <gtest/gtest.h>

#include "compile_helper.h"

namespace zintra {
namespace {

struct ProgramCase {
    const char* source;
    // This listing prefixes each instruction with its byte address, so instruction sizes are
    // checked as well as order. The addresses show that Call, Jmp, GetL, SetL, PopN, CString and
    // CFloat take 3 bytes, CInt 5, Link, Ret and CChar 2, and Pop, Halt, SetRet0 and UnLink 1.
    const char* code;  // "address:instruction" joined by " | "
};

class ProgramShapes : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramShapes, CompileToTheCanonicalCode) {
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(test::u16(GetParam().source), "t.zn"), CompileStatus::Success)
        << compiler.errorText();
    EXPECT_EQ(test::addressedListing(compiler), GetParam().code) << GetParam().source;
}

// Each program starts with Call main, Pop, Halt. A function is Link n, then initial values for its
// locals, the body, SetRet0, PopN over the local cells (left out when there are none), UnLink and
// Ret n, where n is the parameter count. Parameters are GetL 0, 1 and so on, and the first local
// sits at the parameter count plus 2. return jumps past the trailing SetRet0 to UnLink. A for loop
// compiles its step before its body, with jumps between them. Arguments are converted to each
// declared parameter type. With two mains, the first is the one called. A user function named
// strlen is called with Call, not CallBI. A local x hides the global x. PopN 10 is the sum of the
// declared sizes, yet z[0] still pops one cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramShapes,
    testing::Values(
        ProgramCase{"main() {}",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:SetRet0 | 8:UnLink | 9:Ret 0"},
        ProgramCase{"main() { int i; if (i) i = 1; else i = 2; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:GetL 2 | 15:JmpZ 30 | "
                    "18:CInt 1 | 23:SetL 2 | 26:Pop | 27:Jmp 39 | 30:CInt 2 | 35:SetL 2 | 38:Pop | "
                    "39:SetRet0 | 40:PopN 1 | 43:UnLink | 44:Ret 0"},
        ProgramCase{
            "main() { int i; if (i) i = 1; }",
            "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:GetL 2 | 15:JmpZ 27 | "
            "18:CInt 1 | 23:SetL 2 | 26:Pop | 27:SetRet0 | 28:PopN 1 | 31:UnLink | 32:Ret 0"},
        ProgramCase{"main() { int i; while (i < 3) i++; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:GetL 2 | 15:CInt 3 | "
                    "20:LT | 21:JmpZ 31 | 24:IncLB 2 | 27:Pop | 28:Jmp 12 | 31:SetRet0 | "
                    "32:PopN 1 | 35:UnLink | 36:Ret 0"},
        ProgramCase{"main() { int i; do { i++; continue; } while (i < 3); }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:IncLB 2 | 15:Pop | "
                    "16:Jmp 12 | 19:GetL 2 | 22:CInt 3 | 27:LT | 28:JmpNZ 12 | 31:SetRet0 | "
                    "32:PopN 1 | 35:UnLink | 36:Ret 0"},
        ProgramCase{"main() { int i; for (i = 0; i < 3; i++) break; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:CInt 0 | 17:SetL 2 | "
                    "20:Pop | 21:GetL 2 | 24:CInt 3 | 29:LT | 30:JmpZ 49 | 33:Jmp 43 | "
                    "36:IncLB 2 | 39:Pop | 40:Jmp 21 | 43:Jmp 49 | 46:Jmp 36 | 49:SetRet0 | "
                    "50:PopN 1 | 53:UnLink | 54:Ret 0"},
        ProgramCase{"main() { for (;;) break; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:Jmp 13 | 10:Jmp 7 | 13:Jmp 19 | "
                    "16:Jmp 10 | 19:SetRet0 | 20:UnLink | 21:Ret 0"},
        ProgramCase{"main() { while (1) { while (1) break; break; } }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 1 | 12:JmpZ 35 | 15:CInt 1 | "
                    "20:JmpZ 29 | 23:Jmp 29 | 26:Jmp 15 | 29:Jmp 35 | 32:Jmp 7 | 35:SetRet0 | "
                    "36:UnLink | 37:Ret 0"},
        ProgramCase{"int f(int a, string b) { return a; } main() { f(1, 2); }",
                    "0:Call 18 | 3:Pop | 4:Halt | 5:Link 2 | 7:GetL 0 | 10:SetRet | 11:Jmp 15 | "
                    "14:SetRet0 | 15:UnLink | 16:Ret 2 | 18:Link 0 | 20:CInt 1 | 25:ToInt | "
                    "26:CInt 2 | 31:ToString | 32:Call 5 | 35:Pop | 36:SetRet0 | 37:UnLink | "
                    "38:Ret 0"},
        ProgramCase{"main() { return; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:SetRet0 | 8:Jmp 12 | 11:SetRet0 | "
                    "12:UnLink | 13:Ret 0"},
        ProgramCase{"main() { int a[3], b; string s[4]; float f; char c; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 3 | 12:Array | 13:CInt 0 | "
                    "18:CInt 0 | 23:CInt 4 | 28:Array | 29:CString 0 | 32:CFloat 0 | 35:CChar 0 | "
                    "37:SetRet0 | 38:PopN 10 | 41:UnLink | 42:Ret 0"},
        ProgramCase{"main() { int z[0]; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:SetRet0 | 13:PopN 1 | "
                    "16:UnLink | 17:Ret 0"},
        ProgramCase{"f(int p, char q) { int l; l = p + q; } main() {}",
                    "0:Call 30 | 3:Pop | 4:Halt | 5:Link 2 | 7:CInt 0 | 12:GetL 0 | 15:GetL 1 | "
                    "18:Add | 19:SetL 4 | 22:Pop | 23:SetRet0 | 24:PopN 1 | 27:UnLink | 28:Ret 2 | "
                    "30:Link 0 | 32:SetRet0 | 33:UnLink | 34:Ret 0"},
        ProgramCase{"main() {} main() { 1; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:SetRet0 | 8:UnLink | 9:Ret 0 | "
                    "11:Link 0 | 13:CInt 1 | 18:Pop | 19:SetRet0 | 20:UnLink | 21:Ret 0"},
        ProgramCase{"int f(int n) { return f(n); } main() {}",
                    "0:Call 22 | 3:Pop | 4:Halt | 5:Link 1 | 7:GetL 0 | 10:ToInt | 11:Call 5 | "
                    "14:SetRet | 15:Jmp 19 | 18:SetRet0 | 19:UnLink | 20:Ret 1 | 22:Link 0 | "
                    "24:SetRet0 | 25:UnLink | 26:Ret 0"},
        ProgramCase{"int strlen(string s) { } main() { strlen(\"a\"); }",
                    "0:Call 11 | 3:Pop | 4:Halt | 5:Link 1 | 7:SetRet0 | 8:UnLink | 9:Ret 1 | "
                    "11:Link 0 | 13:CString 1 | 16:ToString | 17:Call 5 | 20:Pop | 21:SetRet0 | "
                    "22:UnLink | 23:Ret 0"},
        ProgramCase{"int strlen; int x; main() { int x; strlen = x; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:GetL 2 | 15:SetG 0 | "
                    "18:Pop | 19:SetRet0 | 20:PopN 1 | 23:UnLink | 24:Ret 0"},
        ProgramCase{"main() { int x; x = 1;; if (x) x = 2;; else x = 3; }",
                    "0:Call 5 | 3:Pop | 4:Halt | 5:Link 0 | 7:CInt 0 | 12:CInt 1 | 17:SetL 2 | "
                    "20:Pop | 21:GetL 2 | 24:JmpZ 39 | 27:CInt 2 | 32:SetL 2 | 35:Pop | "
                    "36:Jmp 48 | 39:CInt 3 | 44:SetL 2 | 47:Pop | 48:SetRet0 | 49:PopN 1 | "
                    "52:UnLink | 53:Ret 0"}));

// The five-byte start sequence and main's prologue and epilogue, byte for byte.
TEST(Programs, TheSmallestProgramIsExactlyTheseBytes) {
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(u"main() {}", "t.zn"), CompileStatus::Success);
    const std::vector<std::uint8_t> expected = {0x27, 0x00, 0x05, 0x2C, 0x30, 0x2E,
                                                0x00, 0x2B, 0x2F, 0x29, 0x00};
    // The code bytes are copied into a vector, so EXPECT_EQ compares length and every byte of the
    // same program that the first ProgramCase lists.
    const auto code = compiler.tables().code.bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(code.begin(), code.end()), expected);
}

// A declaration without a type is int. An array takes one cell per element, so a[3] uses cells 1
// to 3 and b gets 4. Declaring g twice makes two entries, at 0 and 6, for a total of 7 cells.
TEST(Programs, GlobalsGetConsecutiveCellsAndADeclarationWithoutTypeIsInt) {
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(u"g; int a[3], b; string s; g; main() {}", "t.zn"),
              CompileStatus::Success);
    const auto& globals = compiler.tables().symbols.globals();
    ASSERT_EQ(globals.size(), 5u);
    const std::vector<std::int64_t> cells = {globals[0].location, globals[1].location,
                                             globals[2].location, globals[3].location,
                                             globals[4].location};
    EXPECT_EQ(cells, (std::vector<std::int64_t>{0, 1, 4, 5, 6}));
    EXPECT_EQ(globals[0].type, ValueType::Int);
    EXPECT_EQ(globals[1].size, 3);
    EXPECT_EQ(globals[3].type, ValueType::String);
    EXPECT_EQ(compiler.tables().symbols.globalCellTotal(), 7);
}

TEST(Programs, ANameAtTheEndOfTheTextDeclaresNothing) {
    Compiler compiler;
    // A trailing name after the last function is read but creates no global.
    ASSERT_EQ(compiler.compileText(u"main() {} leftover", "t.zn"), CompileStatus::Success);
    EXPECT_TRUE(compiler.tables().symbols.globals().empty());
}

// The failed compile defined N and made loop labels. The next compile can declare N as a global,
// its error state reads "No Error" with number -1, and it counts only its own labels. So nothing
// from the failed compile carries over into the next one.
TEST(Programs, ACompileAfterAFailedOneStartsAfresh) {
    Compiler compiler;
    ASSERT_EQ(compiler.compileText(u"define N 1\nmain() { while (1) break; x; }", "t.zn"),
              CompileStatus::CompileFailed);
    ASSERT_EQ(compiler.compileText(u"int N; main() { N = 2; while (1) break; }", "t.zn"),
              CompileStatus::Success);
    EXPECT_FALSE(compiler.failed());
    EXPECT_EQ(compiler.errorText(), "No Error");
    EXPECT_EQ(compiler.errorNumber(), -1);
    EXPECT_EQ(compiler.tables().code.labelCount(), 3);  // return label and the loop's two
    EXPECT_EQ(test::joined(test::instructions(compiler), 3, 0),
              "Link 0 | CInt 2 | SetG 0 | Pop | CInt 1 | JmpZ 30 | Jmp 30 | Jmp 16 | SetRet0 | "
              "UnLink | Ret 0");
}

}  // namespace
}  // namespace zintra
