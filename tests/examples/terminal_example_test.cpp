// The terminal example, run as a user runs it (znrun in console mode, lines typed on standard
// input), with COM1: pointing at a pseudo-terminal whose other end echoes every byte back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "tests/runtime/host/znrun_process.h"
#include "tests/runtime/lib/pseudo_terminal.h"

namespace zintra::test {
namespace {

// Reads a file from tests/fixtures/examples in the source tree. If the file cannot be opened, the
// test fails, and what readAll gives is still returned.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ZINTRA_SOURCE_DIR "/tests/fixtures/examples/") +
               QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Compiles examples/terminal.zn with zncomp into the given path. The result is true only for exit
// code 0; QProcess::execute gives -2 or -1 when zncomp cannot start or crashes.
bool buildTerminal(const QString& applet) {
    return QProcess::execute(QStringLiteral(ZINTRA_BINARY_DIR "/bin/zncomp"),
                             {QStringLiteral("--build"),
                              QStringLiteral(ZINTRA_SOURCE_DIR "/examples/terminal.zn"),
                              QStringLiteral("-o"), applet}) == 0;
}

// The device at the other end of the cable: sends back what it receives until stopped.
class EchoDevice {
  public:
    // The thread starts in the initializer and reads m_stop and m_echoed. They are declared before
    // m_thread, so they are constructed before it runs.
    explicit EchoDevice(const PseudoTerminal& pty)
        : m_thread([this, &pty] {
              while (!m_stop) {
                  // Each wait is bounded at 20 ms, so a stop request is seen within about that
                  // time even when no bytes arrive.
                  const std::vector<std::uint8_t> bytes =
                      pty.deviceReceives(1, std::chrono::milliseconds(20));
                  pty.deviceSends(bytes);
                  m_echoed += bytes.size();
              }
          }) {}
    // The destructor joins the thread. In the tests, device is declared after pty, so it is
    // destroyed first and the thread never outlives the terminal it reads.
    ~EchoDevice() {
        m_stop = true;
        m_thread.join();
    }
    std::size_t echoed() const { return m_echoed; }

  private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_echoed{0};
    std::thread m_thread;
};

// ZINTRA_COM1 points the applet's COM1: at the pseudo-terminal. Standard input comes from
// terminal.in, and standard output must equal terminal.out byte for byte.
TEST(TerminalExample, PrintsWhatTheEchoingDeviceSendsBack) {
    QTemporaryDir work;
    const QString applet = work.filePath(QStringLiteral("terminal.app"));
    ASSERT_TRUE(buildTerminal(applet));

    PseudoTerminal pty;
    EchoDevice device(pty);
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.insert(QStringLiteral("ZINTRA_COM1"), QString::fromStdString(pty.portPath()));
    const ProcessResult result =
        runZnrun({QStringLiteral("--console"), applet}, fixture("terminal.in"), environment);

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, fixture("terminal.out"));
    // "hello" and "second line", each with CR LF.
    EXPECT_EQ(device.echoed(), 7u + 13u);
}

// ZINTRA_COM1 names a path that does not exist in the empty temporary folder, so the port cannot
// be opened. The applet still exits 0, prints nothing to standard output and writes its message to
// standard error.
TEST(TerminalExample, EndsWithTheMessageWhenThePortCannotBeOpened) {
    QTemporaryDir work;
    const QString applet = work.filePath(QStringLiteral("terminal.app"));
    ASSERT_TRUE(buildTerminal(applet));
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.insert(QStringLiteral("ZINTRA_COM1"),
                       work.filePath(QStringLiteral("no-such-port")));
    const ProcessResult result =
        runZnrun({QStringLiteral("--console"), applet}, fixture("terminal.in"), environment);

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(result.err.contains("Unable to open serial port")) << result.err.toStdString();
}

}  // namespace
}  // namespace zintra::test
