// znrun in console mode as a separate process, given what a hostile applet or its surroundings
// can throw at it: special files, a full disk, signals, endless text. Each case ends promptly
// with the documented result, never a hang, an abort or memory beyond the limit.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "tests/runtime/host/test_applets.h"
#include "tests/runtime/host/znrun_process.h"

namespace zintra::test {
namespace {

class Hardening : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::u16string appletPath(const char* name) const {
        return m_dir.filePath(name).toStdU16String();
    }
    QString applet(const Script& script) {
        const QString file = m_dir.filePath(QStringLiteral("t.app"));
        script.write(file.toStdString());
        return file;
    }
    ProcessResult run(const Script& script, const std::function<void()>& childSetup = {},
                      int timeLimitMs = 20000) {
        return runZnrun({QStringLiteral("--console"), applet(script)}, {},
                        environmentWithoutDisplay(), timeLimitMs, childSetup);
    }
    // The source compiled to an applet in the folder by zncomp (the compiler's headers and Qt's
    // keywords do not mix in one file).
    QString compiled(const std::string& source) {
        const QString sourcePath = m_dir.filePath(QStringLiteral("t.zn"));
        {
            QFile file(sourcePath);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(source.c_str());
        }
        const QString appletPath = m_dir.filePath(QStringLiteral("t.app"));
        QProcess zncomp;
        zncomp.start(QStringLiteral(ZINTRA_BINARY_DIR "/bin/zncomp"),
                     {QStringLiteral("--build"), sourcePath, QStringLiteral("-o"), appletPath});
        EXPECT_TRUE(zncomp.waitForFinished(20000));
        EXPECT_EQ(zncomp.exitCode(), 0) << zncomp.readAllStandardError().constData();
        return appletPath;
    }
    ProcessResult runSource(const std::string& source, const QProcessEnvironment& environment,
                            const QByteArray& input = {}) {
        return runZnrun({QStringLiteral("--console"), compiled(source)}, input, environment);
    }
    void writeFile(const char* name, std::size_t bytes) const {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(static_cast<qsizetype>(bytes), 'z'));
    }

    QTemporaryDir m_dir;
};

// A file-size limit stands for a full disk: writes past it fail (the signal it would send is
// ignored, as a full disk sends none).
void smallDisk() {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A copy that the disk cannot hold fails and leaves no partial destination, so that a retry
// on a disk with room succeeds.
TEST_F(Hardening, ACopyCutShortByAFullDiskLeavesNoPartialDestination) {
    writeFile("big.txt", 1 << 20);
    Script s;
    s.text(appletPath("copy.txt")).text(appletPath("big.txt")).number(1).call("CopyFile");
    s.printResult().text(appletPath("copy.txt")).call("GetFileAttr").printResult().halt();
    const ProcessResult full = run(s, smallDisk);
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.exitCode, 0) << full.err.constData();
    EXPECT_EQ(full.out, QByteArray("0\n-1\n"));
    EXPECT_EQ(std::filesystem::file_size(path("big.txt")), 1u << 20);

    const ProcessResult roomy = run(s);
    EXPECT_EQ(roomy.out, QByteArray("1\n1\n"));
    EXPECT_EQ(std::filesystem::file_size(path("copy.txt")), 1u << 20);
}

// A move between file systems is a copy and a delete: cut short, it leaves the source where it
// was and no destination.
TEST_F(Hardening, AMoveAcrossFileSystemsCutShortLeavesTheSourceAndNoDestination) {
    const std::filesystem::path other = "/dev/shm";
    struct stat here {};
    struct stat there {};
    if (::stat(m_dir.path().toLocal8Bit().constData(), &here) != 0 ||
        ::stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev ||
        ::access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    const std::filesystem::path source = other / ("zintra-move-" + std::to_string(::getpid()));
    {
        QFile file(QString::fromStdString(source.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1 << 20, 'm'));
    }
    Script s;
    s.text(appletPath("moved.txt")).text(source.u16string()).call("MoveFile").printResult();
    s.text(appletPath("moved.txt")).call("GetFileAttr").printResult().halt();
    const ProcessResult r = run(s, smallDisk);
    EXPECT_EQ(r.out, QByteArray("0\n-1\n"));
    EXPECT_EQ(std::filesystem::file_size(source), 1u << 20);
    std::filesystem::remove(source);
}

// Devices and FIFOs are no files: every file built-in refuses them at once with its failure
// result, also a FIFO that nobody writes (whose open would otherwise wait forever) and
// /dev/zero (which would otherwise never end).
TEST_F(Hardening, FileBuiltinsRefuseDevicesAndFifosAtOnce) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", path("zero"));
    Script s;
    for (const char* special : {"fifo", "zero"}) {
        const std::u16string name = appletPath(special);
        s.text(name).number(10).call("ReadFile").printResult();
        s.text(appletPath("copy.txt")).text(name).number(0).call("CopyFile").printResult();
        s.text(name).text(u"x").number(4).call("WriteFile").printResult();
        s.text(name).number(3).call("CreateFile").printResult();
        s.text(name).number(1).call("fileopen").printResult();
    }
    s.text(appletPath("copy.txt")).call("GetFileAttr").printResult().halt();
    const ProcessResult r = run(s, {}, 10000);
    ASSERT_TRUE(r.finished) << "a special file blocked or ran away";
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("-1\n0\n-1\n-1\n-1\n-1\n0\n-1\n-1\n-1\n-1\n"));
}

QProcessEnvironment withMemoryLimit(const char* bytes) {
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.insert(QStringLiteral("ZINTRA_MEMORY_LIMIT"), QString::fromLatin1(bytes));
    return environment;
}

// A string of 2^20 characters: 2 MiB of value memory.
const std::string kMegaString =
    "string s; int i;\n"
    "main() { s = \"x\"; for (i = 0; i < 20; i++) s = s + s;\n";

// The About text counts against the memory limit: endless appends end with the out-of-memory
// alert, not with the system's allocator failing or the machine's memory filling.
TEST_F(Hardening, EndlessAboutTextEndsWithRunningOutMemory) {
    const ProcessResult r =
        runSource(kMegaString + "while (1) about(s); }\n", withMemoryLimit("67108864"));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, QByteArray("ALERT: Running out memory\n"));
}

// In console mode the console text goes to standard output and no copy of it is kept: 48 Mi
// characters (96 MiB as text) pass through a process whose values may take 64 MiB.
TEST_F(Hardening, ConsoleTextThatWentToStandardOutputIsNotKept) {
    const ProcessResult r =
        runSource(kMegaString + "for (i = 0; i < 48; i++) puts(s); alert(\"done\"); }\n",
                  withMemoryLimit("67108864"));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.err, QByteArray("ALERT: done\n"));
    EXPECT_EQ(r.out.size(), 48 << 20);
}

struct SignalCase {
    int signal;
    int exitCode;
};

class Signals : public Hardening, public testing::WithParamInterface<SignalCase> {};

// The applet prints, writes the registry, then loops. What it printed reaches a pipe within a
// short time although nothing flushes it, and the signal takes the normal way out: the registry
// is closed (SQLite removes its write-ahead log then) and the exit code is 128 + the signal.
TEST_P(Signals, EndTheRunThroughTheNormalTeardown) {
    const QString applet = compiled(
        "int i;\n"
        "main() { regwint(1, \"Software\\\\Hardening\", \"n\", 7);\n"
        "for (i = 0; i < 100; i++) putsl(\"line \" + (string) i);\n"
        "while (1) i = i + 1; }\n");
    QProcessEnvironment environment = environmentWithoutDisplay();
    const std::string registry = path("registry.sqlite3");
    environment.insert(QStringLiteral("ZINTRA_REGISTRY"), QString::fromStdString(registry));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(znrunPath(), {QStringLiteral("--console"), applet});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("line 99\n") && clock.elapsed() < 10000) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains("line 99\n")) << "the output stayed in the buffer: " << out.size();
    EXPECT_TRUE(std::filesystem::exists(registry + "-wal"));
    ::kill(static_cast<pid_t>(process.processId()), GetParam().signal);
    ASSERT_TRUE(process.waitForFinished(10000));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), GetParam().exitCode);
    EXPECT_TRUE(out.startsWith("line 0\nline 1\n"));
    EXPECT_TRUE(out.endsWith("line 99\n"));
    EXPECT_FALSE(std::filesystem::exists(registry + "-wal")) << "the registry was not closed";
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, Signals,
                         testing::Values(SignalCase{SIGTERM, 143}, SignalCase{SIGINT, 130},
                                         SignalCase{SIGHUP, 129}));

// Live timers are capped; a restart of a live one and a new one after a kill still work.
TEST_F(Hardening, TimersBeyondTheCapAreRefused) {
    const ProcessResult r = runSource(
        "int i; int n;\n"
        "main() { for (i = 1; i <= 3000; i++) if (settimer(i, 1000000)) n++;\n"
        "putsl((string) n); putsl((string) settimer(1, 1000000));\n"
        "putsl((string) settimer(5000, 1000000)); killtimer(2);\n"
        "putsl((string) settimer(5000, 1000000)); }\n",
        environmentWithoutDisplay());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("2048\n1\n0\n5000\n"));
}

// Answers longer than what a prompt keeps are cut as they are read; the next line is intact.
TEST_F(Hardening, LongAnswersAreCutAndTheRestOfTheLineIsSkipped) {
    const ProcessResult r = runSource(
        "main() { putsl((string) strlen(gets(\"?\")));\n"
        "putsl((string) confirm(\"sure\")); putsl(gets(\"?\")); }\n",
        environmentWithoutDisplay(),
        QByteArray(8 << 20, 'x') + "\n" + "cancel" + QByteArray(1 << 20, ' ') + "\nlast\n");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("255\n0\nlast\n"));
}

// Three bad arguments to one built-in: one alert, the first, and the applet ends.
TEST_F(Hardening, OneAlertPerRuntimeError) {
    Script s;
    s.number(1);
    for (int i = 0; i < 3; ++i)
        s.text(u"").call("puts");
    s.call("regwstr").pop().putsl(u"never").halt();
    const ProcessResult r = run(s);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err.count("ALERT: "), 1) << r.err.constData();
}

}  // namespace
}  // namespace zintra::test
