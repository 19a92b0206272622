// Runtime errors with their position: the line table zncomp --build writes beside the applet,
// a stale table ignored, and the bounds check.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/line_table.h"
#include "tests/runtime/host/znrun_process.h"

namespace zintra::test {
namespace {

// A float modulo two calls down, and an array written one past its end.
constexpr const char* kSource =
    "int g[3];\n"                            // 1
    "int x;\n"                               // 2
    "divide(float a, int b)\n"               // 3
    "{\n"                                    // 4
    "\treturn a % b;\n"                      // 5
    "}\n"                                    // 6
    "compute(float f)\n"                     // 7
    "{\n"                                    // 8
    "\tint r;\n"                             // 9
    "\tr = divide(f, 2);\n"                  // 10
    "\treturn r;\n"                          // 11
    "}\n"                                    // 12
    "fill(int from, int n)\n"                // 13
    "{\n"                                    // 14
    "\tint i;\n"                             // 15
    "\tint local[2];\n"                      // 16
    "\tfor (i = from; i < n; i = i + 1)\n"   // 17
    "\t\tg[i] = 7;\n"                        // 18
    "\tlocal[n - 3] = x;\n"                  // 19
    "\tputsl(\"local \" + local[n - 4]);\n"  // 20
    "}\n"                                    // 21
    "main()\n"                               // 22
    "{\n"                                    // 23
    "\tint what;\n"                          // 24
    "\tx = 1;\n"                             // 25
    "\twhat = (int) gets(\"\");\n"           // 26
    "\tif (what == 0) compute(1.5);\n"       // 27
    "\tif (what == 1) fill(0, 4);\n"         // 28
    "\tif (what == 2) fill(-1, 0);\n"        // 29
    "\tif (what == 3) fill(5, 5);\n"         // 30
    "\tif (what == 4) fill(0, 3);\n"         // 31
    "\tputsl(\"x=\" + x);\n"                 // 32
    "}\n";                                   // 33

// Fixture that compiles kSource with zncomp and runs the result with znrun as separate processes,
// all inside one temporary folder.
class ErrorPosition : public testing::Test {
  protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // The ASSERT inside this void helper only leaves the helper. The test goes on and fails later
    // at the build.
    void writeSource(const QByteArray& text) {
        QFile file(path("t.zn"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // zncomp --build, as a user builds: the applet and its line table.
    void build() {
        // zncomp --build writes t.app and t.app.lines next to the source. It gets 20 s, and its
        // standard error is shown if the exit code is not 0.
        QProcess zncomp;
        zncomp.start(QStringLiteral(ZINTRA_BINARY_DIR "/bin/zncomp"),
                     {QStringLiteral("--build"), path("t.zn")});
        ASSERT_TRUE(zncomp.waitForFinished(20000));
        ASSERT_EQ(zncomp.exitCode(), 0) << zncomp.readAllStandardError().constData();
        ASSERT_TRUE(QFile::exists(path("t.app.lines")));
    }

    // The options come before --console and the path, so flags such as --check-bounds come first.
    // The file may also be the .zn source itself.
    ProcessResult run(QStringList options, const char* input, const char* file = "t.app") {
        options << QStringLiteral("--console") << path(file);
        return runZnrun(options, input);
    }

    QTemporaryDir m_dir;
};

TEST_F(ErrorPosition, ErrorsNameTheLineAndTheCallsFromTheTable) {
    writeSource(kSource);
    build();
    const QByteArray file = path("t.zn").toUtf8();
    const ProcessResult r = run({}, "0\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "ALERT: Cannot mod with float\n  in divide at " + file + ":5\n" +
                         "  called from compute at " + file + ":10\n" + "  called from main at " +
                         file + ":27\n");
}

// The table names the applet it was written for: after a rebuild from an edited source the old
// table (kept under the new applet) is ignored, and the error reads as it does without a table.
TEST_F(ErrorPosition, AStaleOrMissingTableAddsNothing) {
    writeSource(kSource);
    build();
    // The first table is saved, and then the source is rebuilt one line lower. Putting the saved
    // table back under the new t.app gives a table written for a different applet.
    QFile::copy(path("t.app.lines"), path("old.lines"));
    writeSource(QByteArray("\n") + kSource);  // every line one further down
    build();
    QFile::remove(path("t.app.lines"));
    QFile::copy(path("old.lines"), path("t.app.lines"));
    const ProcessResult stale = run({}, "0\n");
    EXPECT_EQ(stale.exitCode, 2);
    EXPECT_EQ(stale.err, QByteArray("ALERT: Cannot mod with float\n"));

    QFile::remove(path("t.app.lines"));
    // With no table, --check-bounds changes nothing. Input 1 runs fill(0, 4): the write to g[3]
    // lands in x, making x 7, local[1] gets that 7, and local[0] reads 0.
    const ProcessResult none = run({QStringLiteral("--check-bounds")}, "1\n");
    EXPECT_EQ(none.exitCode, 0) << "no table: nothing to check with";
    EXPECT_EQ(none.out, QByteArray("local 0\nx=7\n"))
        << "the write past g changes x, as it always did";
}

TEST_F(ErrorPosition, TheBoundsCheckStopsAnIndexOutsideItsArray) {
    writeSource(kSource);
    build();
    const QByteArray file = path("t.zn").toUtf8();
    const struct {
        const char* input;
        const char* error;
        int line;
    } cases[] = {
        {"1\n", "Index 3 is outside the array 'g' of 3 elements", 18},       // write past the end
        {"2\n", "Index -1 is outside the array 'g' of 3 elements", 18},      // negative index
        {"3\n", "Index 2 is outside the array 'local' of 2 elements", 19},   // a local array
        {"4\n", "Index -1 is outside the array 'local' of 2 elements", 20},  // a read
    };
    for (const auto& c : cases) {
        const ProcessResult r = run({QStringLiteral("--check-bounds")}, c.input);
        EXPECT_EQ(r.exitCode, 2) << c.input;
        EXPECT_EQ(r.err, "ALERT: " + QByteArray(c.error) + "\n  in fill at " + file + ":" +
                             QByteArray::number(c.line) + "\n  called from main at " + file + ":" +
                             QByteArray::number(27 + (c.input[0] - '0')) + "\n")
            << c.input;
        EXPECT_EQ(r.out, QByteArray()) << c.input;
    }
    // Unchecked, the same applet runs on and the write past g lands in x.
    const ProcessResult unchecked = run({}, "1\n");
    EXPECT_EQ(unchecked.exitCode, 0);
    EXPECT_EQ(unchecked.out, QByteArray("local 0\nx=7\n"));
}

TEST_F(ErrorPosition, ASourceRunIsBoundsCheckedByDefault) {
    writeSource(kSource);
    // The source file is run directly, without --check-bounds, and the bounds check is still on:
    // input 1 stops at g[3].
    const ProcessResult r = run({}, "1\n", "t.zn");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(
        r.err.startsWith("ALERT: Index 3 is outside the array 'g' of 3 elements\n"
                         "  in fill at "))
        << r.err.constData();
}

// A table built in memory is encoded, decoded and encoded again to the same text. Then single
// lookups on the decoded copy are checked.
TEST(LineTableText, ReadsBackWhatItWritesAndRefusesDamage) {
    LineTable table;
    table.appletHash = fnv1a64(std::vector<std::uint8_t>{1, 2, 3});
    table.globals.push_back({"g", 0, 3});
    table.functions.push_back({"f", 5, 20, {{"n", 0, 0}, {"a", 3, 4}}});
    table.markLine(5, "dir with space/a.zn", 2);
    // Address 9 is on the same file and line as address 5, so it adds no record. Two line records
    // remain, from 5 and from 12.
    table.markLine(9, "dir with space/a.zn", 2);  // same line: no new record
    table.markLine(12, "inc.zn", 7);
    const std::string text = encodeLineTable(table);
    const std::optional<LineTable> back = decodeLineTable(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(encodeLineTable(*back), text);
    EXPECT_EQ(back->lines.size(), 2u);
    // lineAt(11) falls in the record from 5, and lineAt(30) falls in the one from 12, whose line
    // is 7.
    EXPECT_EQ(back->files[back->lineAt(11)->file], "dir with space/a.zn");
    EXPECT_EQ(back->lineAt(30)->line, 7);
    // f spans 5 to 20, and address 20 is outside it. globalHolding(2) is inside g, which starts at
    // 0 with 3 elements. localAt(f, 3) finds a, of size 4.
    EXPECT_EQ(back->functionAt(20), nullptr);
    EXPECT_EQ(back->globalHolding(2)->name, "g");
    EXPECT_EQ(LineTable::localAt(back->functions[0], 3)->size, 4);
    // Each damaged text must fail to decode: the last character cut off, the first 15 characters
    // replaced by a header naming version 2, two extra line records appended, or an unknown word
    // appended.
    for (const std::string& damaged :
         {text.substr(0, text.size() - 1), "zintra-lines 2\n" + text.substr(15),
          text + "line 1 0 1\n", text + "line 40 9 1\n", text + "bogus\n"})
        EXPECT_FALSE(decodeLineTable(damaged)) << damaged;
}

}  // namespace
}  // namespace zintra::test
