// Typed input in console mode, with znrun as a separate process: characters on standard input
// become key events for getc and event loops, gets still takes whole lines, the end of the input
// ends getc at once but not a wait for timers, and a terminal is in key mode only while the
// applet waits and gets its settings back however the run ends.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/runtime/host/znrun_process.h"

namespace zintra::test {
namespace {

// Prints code and key of every event up to the first key up, as numbers.
constexpr const char* kEventsOfOneKey = R"(main()
{
    int code, k;
    do {
        code = event(1);
        k = (int) key();
        putsl(code + " " + k);
    } while (code != 9);
}
)";

constexpr const char* kFourGetc = R"(main()
{
    int i, k;
    for (i = 0; i < 4; i++) {
        k = (int) getc();
        puts(k + " ");
    }
    putsl("");
}
)";

constexpr const char* kKeyThenLine = R"(main()
{
    int k;
    k = (int) getc();
    putsl("key " + k);
    putsl("line [" + gets("") + "]");
    k = (int) getc();
    putsl("key " + k);
}
)";

// Timers go on after the input has ended: neither a key event nor the end reaches the loop.
constexpr const char* kTimersAfterTheEnd = R"(main()
{
    int ticks, code, k;
    k = (int) getc();
    putsl("getc " + k);
    settimer(3, 20);
    while (ticks < 3) {
        code = event(1);
        if (code == 11)
            ticks++;
        else
            putsl("other " + code);
    }
    putsl("ticks " + ticks);
}
)";

// After a line was asked for, an event loop leaves the typed input alone: the next gets still
// finds the line typed ahead.
constexpr const char* kLinesAroundAnEventLoop = R"(main()
{
    string first;
    int ticks, code;
    first = gets("");
    settimer(3, 20);
    while (ticks < 2) {
        code = event(1);
        if (code == 11)
            ticks++;
        else
            putsl("other " + code);
    }
    putsl("[" + first + "] [" + gets("") + "]");
}
)";

struct PipeCase {
    const char* name;
    const char* source;
    QByteArray input;
    QByteArray output;
};

class ConsoleInput : public testing::TestWithParam<PipeCase> {
  protected:
    QString write(const char* source) { return writeFile(m_dir, "t.zn", source); }
    QTemporaryDir m_dir;
};

TEST_P(ConsoleInput, FromAPipe) {
    const PipeCase& c = GetParam();
    const ProcessResult r = runZnrun({QStringLiteral("--console"), write(c.source)}, c.input,
                                     environmentWithoutDisplay(), 10000);
    ASSERT_TRUE(r.finished) << r.out.constData();
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, c.output);
}

// Key codes are those of the key that types the character (letters upper case, ';' is 0xBA,
// Enter 13), the character event carries the UTF-16 code; key() shows its low 8 bits as a char.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleInput,
    testing::Values(
        PipeCase{"LettersDigitsPunctuationEnter", kFourGetc, "a1;\n", "65 49 -70 13 \n"},
        PipeCase{"CarriageReturnLineEndIsOneEnter", kFourGetc, "Z\r\nxy", "90 13 13 88 \n"},
        PipeCase{"EndOfInputAtOnceAndAgain", kFourGetc, "q", "81 -1 -1 -1 \n"},
        PipeCase{"NothingAtAll", kFourGetc, "", "-1 -1 -1 -1 \n"},
        PipeCase{"LetterEvents", kEventsOfOneKey, "k", "10 75\n1 107\n9 75\n"},
        PipeCase{"EnterEvents", kEventsOfOneKey, "\n", "10 13\n1 13\n9 13\n"},
        PipeCase{"TwoByteUtf8", kEventsOfOneKey, "\xc3\xa9", "10 0\n1 -23\n9 0\n"},
        PipeCase{"ThreeByteUtf8", kEventsOfOneKey, "\xe2\x82\xac", "10 0\n1 -84\n9 0\n"},
        PipeCase{"InvalidByteIsReplacement", kEventsOfOneKey, "\xff", "10 0\n1 -3\n9 0\n"},
        PipeCase{"GetsTakesTheWholeLineAfterAKey", kKeyThenLine, "xAda Lovelace\r\nq",
                 "key 88\nline [Ada Lovelace]\nkey 81\n"},
        PipeCase{"GetsAtTheEndAndGetcAfterIt", kKeyThenLine, "x", "key 88\nline []\nkey -1\n"},
        PipeCase{"TimersAfterTheEnd", kTimersAfterTheEnd, "", "getc -1\nticks 3\n"},
        PipeCase{"EventWaitsAfterALineLeaveTheInput", kLinesAroundAnEventLoop, "one\ntwo\n",
                 "[one] [two]\n"}),
    [](const testing::TestParamInfo<PipeCase>& row) { return std::string(row.param.name); });

// A pseudo-terminal as znrun's standard input, output and error.
class Terminal {
  public:
    Terminal() {
        EXPECT_EQ(openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(tcgetattr(m_slave, &m_before), 0);
    }
    ~Terminal() {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        close(m_master);
        close(m_slave);
    }

    void start(const QString& source) {
        const std::string program = znrunPath().toStdString();
        const std::string path = source.toStdString();
        m_child = fork();
        if (m_child == 0) {
            setsid();
            ioctl(m_slave, TIOCSCTTY, 0);
            dup2(m_slave, 0);
            dup2(m_slave, 1);
            dup2(m_slave, 2);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            execl(program.c_str(), program.c_str(), "--console", path.c_str(), nullptr);
            _exit(127);
        }
    }

    // Polls the terminal's settings until fn holds or ten seconds have passed.
    template <typename F>
    bool settingsBecome(F fn) {
        for (int i = 0; i < 1000; ++i) {
            termios now{};
            tcgetattr(m_slave, &now);
            if (fn(now)) return true;
            readOutput(10);
        }
        return false;
    }
    static bool keyMode(const termios& t) {
        return (t.c_lflag & (ICANON | ECHO)) == 0 && (t.c_lflag & ISIG) != 0;
    }
    void type(const char* text) { ASSERT_GT(::write(m_master, text, strlen(text)), 0); }
    // Reads the child's output until it has ended; returns its exit status (-1: still running).
    int wait() {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            readOutput(10);
            if (waitpid(m_child, &status, WNOHANG) == m_child) {
                m_child = -1;
                readOutput(10);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    void signal(int number) { kill(m_child, number); }
    bool settingsRestored() {
        termios after{};
        tcgetattr(m_slave, &after);
        return after.c_lflag == m_before.c_lflag && after.c_iflag == m_before.c_iflag &&
               after.c_oflag == m_before.c_oflag && after.c_cc[VMIN] == m_before.c_cc[VMIN] &&
               after.c_cc[VTIME] == m_before.c_cc[VTIME];
    }
    const std::string& output() const { return m_output; }

  private:
    void readOutput(int milliseconds) {
        pollfd fd{m_master, POLLIN, 0};
        while (poll(&fd, 1, milliseconds) > 0) {
            char chunk[512];
            const ssize_t n = read(m_master, chunk, sizeof chunk);
            if (n <= 0) return;
            m_output.append(chunk, static_cast<std::size_t>(n));
            milliseconds = 0;
        }
    }

    int m_master = -1;
    int m_slave = -1;
    pid_t m_child = -1;
    termios m_before{};
    std::string m_output;
};

struct TerminalCase {
    const char* name;
    const char* source;
    const char* typed;  // after key mode is seen; nullptr: SIGTERM instead
    int exitCode;
    const char* printed;
};

class ConsoleTerminal : public testing::TestWithParam<TerminalCase> {
  protected:
    QTemporaryDir m_dir;
};

TEST_P(ConsoleTerminal, KeyModeWhileWaitingAndSettingsBackAfterwards) {
    const TerminalCase& c = GetParam();
    const QString path = writeFile(m_dir, "t.zn", c.source);

    Terminal terminal;
    terminal.start(path);
    ASSERT_TRUE(terminal.settingsBecome(&Terminal::keyMode)) << terminal.output();
    if (c.typed)
        terminal.type(c.typed);
    else
        terminal.signal(SIGTERM);
    EXPECT_EQ(terminal.wait(), c.exitCode) << terminal.output();
    EXPECT_TRUE(terminal.settingsRestored());
    EXPECT_NE(terminal.output().find(c.printed), std::string::npos) << terminal.output();
}

constexpr const char* kGetcThenError = R"(main()
{
    int a[2], i, k;
    k = (int) getc();
    putsl("key " + k);
    i = 7;
    a[i] = 1;
}
)";

// Between two waits the terminal is back in line mode: what gets reads is echoed as usual.
constexpr const char* kGetcGetsGetc = R"(main()
{
    int k;
    k = (int) getc();
    putsl("key " + k);
    putsl("line [" + gets("> ") + "]");
    k = (int) getc();
    putsl("key " + k);
}
)";

INSTANTIATE_TEST_SUITE_P(
    Ends, ConsoleTerminal,
    testing::Values(TerminalCase{"NormalEnd", kFourGetc, "ab\r\x1b", 0, "65 66 13 27 "},
                    TerminalCase{"RuntimeError", kGetcThenError, "w", 2, "key 87"},
                    TerminalCase{"Signal", kFourGetc, nullptr, 128 + SIGTERM, ""}),
    [](const testing::TestParamInfo<TerminalCase>& row) { return std::string(row.param.name); });

TEST(ConsoleTerminalModes, LineModeForGetsBetweenTwoKeyWaits) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "t.zn", kGetcGetsGetc);

    Terminal terminal;
    terminal.start(path);
    ASSERT_TRUE(terminal.settingsBecome(&Terminal::keyMode));
    terminal.type("a");
    ASSERT_TRUE(terminal.settingsBecome([](const termios& t) { return !Terminal::keyMode(t); }));
    terminal.type("typed line\n");
    ASSERT_TRUE(terminal.settingsBecome(&Terminal::keyMode)) << terminal.output();
    terminal.type("b");
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_TRUE(terminal.settingsRestored());
    // The line was echoed by the terminal (line mode), the keys were not.
    EXPECT_NE(terminal.output().find("typed line"), std::string::npos) << terminal.output();
    EXPECT_NE(terminal.output().find("line [typed line]"), std::string::npos);
    EXPECT_NE(terminal.output().find("key 66"), std::string::npos);
    EXPECT_EQ(terminal.output().find("ab"), std::string::npos);
}

}  // namespace
}  // namespace zintra::test
