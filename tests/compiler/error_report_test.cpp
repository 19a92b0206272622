// The command line's report of a compile error: the dialog's line, the source line with a caret
// under the place of the error, and the notes.
#include <gtest/gtest.h>

#include "compile_helper.h"
#include "compiler/error_report.h"

namespace zintra {
namespace {

struct ReportCase {
    const char* what;
    std::string source;
    // The case name, shown when the comparison fails.
    std::string report;  // everything after "t.zn:"
};

class ErrorReports : public testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReports, ShowTheLineTheCaretAndTheNotes) {
    const ReportCase& c = GetParam();
    Compiler compiler;
    // Only a failed compile leaves an error, so the dereference below relies on this assertion.
    ASSERT_EQ(compiler.compileText(test::u16(c.source), "t.zn"), CompileStatus::CompileFailed);
    EXPECT_EQ(commandLineReport(*compiler.error()), "t.zn:" + c.report) << c.what;
    // The dialog's text stays the error line alone.
    EXPECT_EQ(compiler.errorText().find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, ErrorReports,
    testing::Values(
        ReportCase{"undeclared", "main() {\n\n  x = 1;\n}\n",
                   "3: Error:(3) undeclared identifier\n  x = 1;\n  ^\n"
                   "note: 'x' is no variable, no function defined above it and no built-in\n"},
        ReportCase{"defined further down", "main() {\n\tfoo(1);\n}\nfoo(int a)\n{\n}\n",
                   "2: Error:(2) undeclared identifier\n\tfoo(1);\n\t^\n"
                   "note: 'foo' is defined further down: a function must be defined before its "
                   "first call\n"},
        ReportCase{"a call further down is no definition",
                   "main() {\n  foo(1);\n}\ng() { if (foo(2)) { } }\n",
                   "2: Error:(2) undeclared identifier\n  foo(1);\n  ^\n"
                   "note: 'foo' is no variable, no function defined above it and no built-in\n"},
        ReportCase{"initialiser", "int x = 0;\nmain() {}\n",
                   "1: Error:(1) , expected or missing DEFINE value\nint x = 0;\n      ^\n"
                   "note: a declaration takes no initial value: declare the variable, then "
                   "assign it in a statement\n"},
        ReportCase{"local initialiser", "main() {\n  int i = 2;\n}\n",
                   "2: Error:(2) , expected or missing DEFINE value\n  int i = 2;\n        ^\n"
                   "note: a declaration takes no initial value: declare the variable, then "
                   "assign it in a statement\n"},
        ReportCase{"void", "void f() {}\nmain() {}\n",
                   "1: Error:(1) , expected or missing DEFINE value\nvoid f() {}\n     ^\n"
                   "note: 'void' is no type here: a function is written without a return "
                   "type, as 'f()'\n"},
        ReportCase{"missing argument",
                   "f(int a, int b) {}\nmain() { f(strlen(\"(\"), 2 * (3)); f(1); }",
                   "2: Error:(2) , expected or missing DEFINE value\n"
                   "main() { f(strlen(\"(\"), 2 * (3)); f(1); }\n" +
                       std::string(37, ' ') +
                       "^\n"
                       "note: too few arguments: 'f' takes 2\n"},
        ReportCase{"missing argument of a built-in", "main() {\n  strlen();\n}\n",
                   "2: Error:(2) too few parameters\n  strlen();\n         ^\n"},
        ReportCase{"compound assignment", "main() {\n  int x;\n  x += 1;\n}\n",
                   "3: Error:(3) ; expected\n  x += 1;\n    ^\n"
                   "note: '+=' does not exist: write 'x = x + y'\n"},
        ReportCase{"declaration after a statement", "main() {\n  puts(\"a\");\n  string s;\n}\n",
                   "3: Error:(3) confused in expression\n  string s;\n  ^\n"
                   "note: a declaration after the first statement: variables are declared at "
                   "the top of the function body, before its first statement\n"},
        ReportCase{"missing brace", "main() {\n  if (1) {\n    puts(\"}\"); /* } */\n  }\n",
                   "5: Error:(5) confused in expression\n"
                   "note: the file ends before the '}' that closes the '{' of line 1\n"},
        ReportCase{"lexical error at the reading position", "main() {\n  int x;\n  x = 1 ? 2;\n}\n",
                   "3: Error:(3) lexical error\n  x = 1 ? 2;\n        ^\n"},
        ReportCase{"no main", "int x;\n", " Error:(-1) file contains no 'main' function\n"}));

}  // namespace
}  // namespace zintra
