// znrun's command line as a user meets it: help, version, a bad option, paths that cannot be run,
// and a source compiled in memory.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/runtime/host/test_applets.h"
#include "tests/runtime/host/znrun_process.h"

namespace zintra::test {
namespace {

// Each test gets its own temporary folder; write puts a file into it and returns the file's path.
class ZnrunCommandLine : public testing::Test {
  protected:
    QString write(const char* name, const QByteArray& bytes) {
        return writeFile(m_dir, name, bytes);
    }

    QTemporaryDir m_dir;
};

TEST_F(ZnrunCommandLine, HelpVersionAndABadOptionAnswerWithoutRunning) {
    // Each case gives the expected prefix of standard output and of standard error. An empty
    // prefix means that stream must be completely empty.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* outStart;  // what standard output starts with
        const char* errStart;
    } cases[] = {
        {{"--help"}, 0, "usage: znrun [--console]", ""},
        {{"-h", "ignored.app"}, 0, "usage: znrun [--console]", ""},
        {{"--console", "--help"}, 0, "usage: znrun [--console]", ""},
        {{"--version"}, 0, "znrun 0.", ""},
        {{"--bogus", "x.app"}, 2, "", "znrun: unknown option --bogus\nusage: znrun"},
        {{"--console", "-x"}, 2, "", "znrun: unknown option -x\nusage: znrun"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = runZnrun(c.arguments);
        // The arguments joined by spaces label each failure, so a failing case can be told from
        // the others.
        const std::string name = c.arguments.join(' ').toStdString();
        ASSERT_TRUE(r.finished) << name;
        EXPECT_EQ(r.exitCode, c.exitCode) << name;
        EXPECT_TRUE(r.out.startsWith(c.outStart)) << name << ": " << r.out.constData();
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << name << ": " << r.err.constData();
        // startsWith("") is always true, so this separate check is what makes an empty prefix mean
        // no output at all.
        if (*c.outStart == 0) {
            EXPECT_EQ(r.out, QByteArray()) << name;
        }
        if (*c.errStart == 0) {
            EXPECT_EQ(r.err, QByteArray()) << name;
        }
    }
}

TEST_F(ZnrunCommandLine, APathThatCannotBeRunSaysWhyAndExitsOne) {
    Script s;
    // A script of a single halt, cut to its first 39 bytes, which the expected message reports as
    // one byte short of the 40-byte header.
    std::vector<std::uint8_t> bytes = s.halt().bytes();
    const QString shortPath =
        write("short.app", QByteArray(reinterpret_cast<const char*>(bytes.data()), 39));
    // missing is never created; folder is the temporary folder itself, so running it must fail as
    // a directory.
    const QString missing = m_dir.filePath(QStringLiteral("typo.app"));
    const QString folder = m_dir.path();
    const struct {
        QString path;
        QByteArray err;
    } cases[] = {
        {missing, "znrun: " + missing.toUtf8() + ": No such file or directory\n"},
        {folder, "znrun: " + folder.toUtf8() + ": Is a directory\n"},
        {shortPath,
         "znrun: " + shortPath.toUtf8() + ": shorter than an applet header (39 of 40 bytes)\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = runZnrun({QStringLiteral("--console"), c.path});
        ASSERT_TRUE(r.finished) << c.path.toStdString();
        EXPECT_EQ(r.exitCode, 1) << c.path.toStdString();
        // Standard error must match exactly, with the path and the reason, and standard output
        // must stay empty.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, QByteArray());
    }
}

TEST_F(ZnrunCommandLine, ASourceIsCompiledInMemoryAndRun) {
    const QString source = write("hello.zn", "main() {\n  putsl(\"from source\");\n}\n");
    const ProcessResult r = runZnrun({QStringLiteral("--console"), source});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("from source\n"));
    EXPECT_EQ(r.err, QByteArray());
    // Compiling in memory must leave nothing on disk beside the source: the folder still holds
    // only hello.zn.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("hello.zn")});
}

TEST_F(ZnrunCommandLine, ASourceWithAnErrorIsReportedAsZncompReportsIt) {
    // x is assigned without ever being declared.
    const QString source = write("bad.zn", "main() {\n  x = 1;\n}\n");
    const ProcessResult r = runZnrun({QStringLiteral("--console"), source});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QByteArray());
    // The expected report gives the path, the line and the error, then the source line with a
    // caret under the column, then a note. It has no "znrun:" prefix, unlike the start failures
    // above.
    EXPECT_EQ(r.err, source.toUtf8() +
                         ":2: Error:(2) undeclared identifier\n  x = 1;\n  ^\n"
                         "note: 'x' is no variable, no function defined above it and no "
                         "built-in\n");
    // A missing source is reported in the same compiler style, as path plus reason, not as znrun's
    // "No such file or directory".
    const QString missing = m_dir.filePath(QStringLiteral("none.zn"));
    const ProcessResult gone = runZnrun({QStringLiteral("--console"), missing});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.err, missing.toUtf8() + ": Unable to open file\n");
}

TEST_F(ZnrunCommandLine, AnUnknownCodePageStopsTheStart) {
    const QString source = write("ok.zn", "main() { putsl(\"x\"); }\n");
    QProcessEnvironment environment = environmentWithoutDisplay();
    // A code-page name that iconv does not know must stop the start with exit code 1, before any
    // output.
    environment.insert(QStringLiteral("ZINTRA_CODEPAGE"), QStringLiteral("WINDOWS-125"));
    const ProcessResult bad = runZnrun({QStringLiteral("--console"), source}, {}, environment);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, QByteArray());
    EXPECT_TRUE(
        bad.err.startsWith("znrun: ZINTRA_CODEPAGE=WINDOWS-125: not a code page iconv "
                           "knows"))
        << bad.err.constData();
    // The same environment is reused, and each insert replaces the value before it. Names
    // differing in case and spelling, such as UTF-8 and utf8, are all accepted.
    for (const char* good : {"UTF-8", "utf8", "ISO-8859-15"}) {
        environment.insert(QStringLiteral("ZINTRA_CODEPAGE"), QString::fromLatin1(good));
        const ProcessResult r = runZnrun({QStringLiteral("--console"), source}, {}, environment);
        EXPECT_EQ(r.exitCode, 0) << good << r.err.constData();
        EXPECT_EQ(r.out, QByteArray("x\n")) << good;
    }
}

// Endless recursion ends at the stack's bound with the out-of-memory alert; the depth it reached
// follows ZINTRA_STACK_LIMIT.
TEST_F(ZnrunCommandLine, EndlessRecursionEndsAtTheStackLimit) {
    // f prints n once every 10000 calls and recurses without end, so the printed numbers track the
    // depth reached.
    const QString source = write("deep.zn",
                                 "f(int n) {\n  if (n % 10000 == 0) putsl(n);\n"
                                 "  return f(n + 1);\n}\nmain() { f(1); }\n");
    // The second limit, 4194304, is four times the first, 1048576, so the depth must grow: past
    // 10000 but short of 30000 at the first limit, and past 60000 but short of 100000 at the
    // second.
    const struct {
        const char* limit;
        const char* reached;  // the last depth printed must be at least this
        const char* beyond;   // and never this
    } cases[] = {
        {"1048576", "10000\n", "30000\n"},
        {"4194304", "60000\n", "100000\n"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("ZINTRA_STACK_LIMIT"), QString::fromLatin1(c.limit));
        const ProcessResult r = runZnrun({QStringLiteral("--console"), source}, {}, environment);
        ASSERT_TRUE(r.finished) << c.limit;
        // Exit code 2 for an alert while running, unlike exit code 1 for a run that fails to
        // start.
        EXPECT_EQ(r.exitCode, 2) << c.limit;
        // A source run has its line table: the alert names the function that recursed.
        EXPECT_TRUE(r.err.startsWith("ALERT: Running out memory\n  in f at ")) << r.err.constData();
        EXPECT_TRUE(r.err.contains("  called from f at " + source.toUtf8() + ":3 ("))
            << r.err.constData();
        // These are substring checks, so "10000\n" also matches inside "110000\n"; together with
        // the "beyond" check they bound the depth from both sides.
        EXPECT_TRUE(r.out.contains(c.reached)) << c.limit << ": " << r.out.constData();
        EXPECT_FALSE(r.out.contains(c.beyond)) << c.limit << ": " << r.out.constData();
    }
}

}  // namespace
}  // namespace zintra::test
