// znrun in console mode as a separate process, given what a hostile applet or its surroundings
// can throw at it: special files, a full disk, signals, endless text. Each case ends promptly
// with the documented result, never a hang, an abort or memory beyond the limit.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace zintra::test
