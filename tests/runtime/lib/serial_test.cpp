// The serial port built-ins on a real pseudo-terminal pair: built-ins are called one applet at a
// time on machines that share one host, so the port and its reader live on between calls as
// they do between the calls of one applet.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "runtime/lib/line_format.h"
#include "runtime/lib/serial.h"
#include "tests/runtime/lib/pseudo_terminal.h"
#include "tests/runtime/lib/value_builtins_harness.h"

namespace zintra::test {
namespace {

using namespace std::chrono_literals;

constexpr Datum kNone = NoValue{};

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

Datum charOf(std::uint8_t byte) {
    return static_cast<std::int8_t>(byte);
}

class SerialSession {
  public:
    // The built-in's results, called `times` times in one applet.
    std::vector<Datum> calls(std::string_view name, const std::vector<Datum>& arguments,
                             int times) {
        AppletAssembler applet;
        for (int k = 0; k < times; ++k) {
            applet.addGlobal(ValueType::Int);
            for (const Datum& argument : arguments)
                pushConstant(applet, argument);
            applet.op(Op::CallBI, builtinRow(name)).op(Op::SetG, k).op(Op::Pop);
        }
        applet.op(Op::Halt);
        EXPECT_EQ(m_run.run(applet), RunOutcome::Halted) << name;
        std::vector<Datum> results;
        for (int k = 0; k < times; ++k)
            results.push_back(m_run.global(static_cast<std::size_t>(k)));
        return results;
    }
    Datum call(std::string_view name, const std::vector<Datum>& arguments = {}) {
        return calls(name, arguments, 1).front();
    }

    // Takes bytes as an applet polls for them, until count have come or the limit has passed.
    std::vector<Datum> receive(std::size_t count, std::chrono::milliseconds limit = 5s) {
        std::vector<Datum> bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (call("serdata") == Datum{1})
                bytes.push_back(call("serrecv"));
            else
                std::this_thread::sleep_for(1ms);
        }
        return bytes;
    }
    void waitForData(std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (call("serdata") != Datum{1} && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }

    RecordingHost& host() { return m_run.host; }

  private:
    LibraryRun m_run;
};

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("ZINTRA_COM1", m_pty.portPath().c_str(), 1); }
    void TearDown() override {
        ::unsetenv("ZINTRA_COM1");
        ::unsetenv("ZINTRA_COM2");
    }

    Datum open(std::string format = "8N1N", std::int32_t baud = 9600) {
        return m_session.call("seropen", {baud, toU16(format), std::int32_t{0}});
    }
    static std::u16string toU16(const std::string& text) { return {text.begin(), text.end()}; }

    // A device that sends every byte it can, as a counting pattern that includes 0.
    static std::vector<std::uint8_t> pattern(std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<std::uint8_t>(i % 251);
        return bytes;
    }
    // Waits until the port has handed everything to the reader, and the reader has stored it.
    void waitUntilReaderDrained() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (m_pty.portInputQueued() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(200ms);
    }

    PseudoTerminal m_pty;
    SerialSession m_session;
};

struct TransferCase {
    const char* name;
    const char* format;
    std::vector<std::uint8_t> bytes;
};

class SerialTransfer : public SerialPortTest, public testing::WithParamInterface<TransferCase> {};

// Raw mode: no byte is translated (CR, LF), taken as a signal (Ctrl-C), an end of file (Ctrl-D)
// or, without XON/XOFF, as flow control; 0 and the bytes above 127 pass as they are.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SerialTransfer,
    testing::Values(TransferCase{"Text", "8N1N", {'h', 'e', 'l', 'l', 'o', '\r', '\n'}},
                    TransferCase{
                        "ControlBytes", "8N1N", {0x03, 0x04, 0x11, 0x13, 0x1A, 0x7F, '\r', 0x1C}},
                    TransferCase{"ZeroAndHighBytes", "8N1N", {0x00, 0xFF, 0x80, 0x00, 0xFE, 0x00}},
                    TransferCase{"SeveralHundred", "8E1N", std::vector<std::uint8_t>(600, 0x55)}),
    caseName<TransferCase>);

TEST_P(SerialTransfer, BytesGoBothWaysInOrder) {
    const TransferCase& c = GetParam();
    ASSERT_EQ(open(c.format), Datum{1});

    for (std::uint8_t byte : c.bytes)
        EXPECT_EQ(m_session.call("sersend", {charOf(byte)}), kNone);
    EXPECT_EQ(m_pty.deviceReceives(c.bytes.size()), c.bytes);

    m_pty.deviceSends(c.bytes);
    std::vector<Datum> expected;
    for (std::uint8_t byte : c.bytes)
        expected.push_back(charOf(byte));
    EXPECT_EQ(m_session.receive(c.bytes.size()), expected);
    EXPECT_EQ(m_session.call("serdata"), Datum{0});
    EXPECT_TRUE(m_session.host().frontNotices.empty());
}

TEST_F(SerialPortTest, AByteZeroIsDeliveredWhileSerdataSaysOne) {
    ASSERT_EQ(open(), Datum{1});
    m_pty.deviceSends({0x00});
    m_session.waitForData();
    EXPECT_EQ(m_session.call("serdata"), Datum{1});
    EXPECT_EQ(m_session.call("serrecv"), charOf(0));
    EXPECT_EQ(m_session.call("serdata"), Datum{0});
}

TEST_F(SerialPortTest, AFullRingKeepsTheFirst1023BytesAndDropsTheRest) {
    ASSERT_EQ(open(), Datum{1});
    const std::vector<std::uint8_t> sent = pattern(1500);
    m_pty.deviceSends(sent);
    waitUntilReaderDrained();

    EXPECT_EQ(m_session.call("serdata"), Datum{1});
    const std::vector<Datum> taken = m_session.calls("serrecv", {}, 1025);
    for (std::size_t i = 0; i < 1023; ++i)
        ASSERT_EQ(taken[i], charOf(sent[i])) << "byte " << i;
    EXPECT_EQ(taken[1023], charOf(0)) << "the ring held more than 1023 bytes";
    EXPECT_EQ(taken[1024], charOf(0));
    EXPECT_EQ(m_session.call("serdata"), Datum{0});

    // Room again: new bytes are stored, the dropped ones do not come back.
    m_pty.deviceSends({'z'});
    EXPECT_EQ(m_session.receive(1), std::vector<Datum>{charOf('z')});
    EXPECT_EQ(m_session.call("serdata"), Datum{0});
}

TEST_F(SerialPortTest, BytesNotTakenAreGoneAfterCloseAndReopen) {
    ASSERT_EQ(open(), Datum{1});
    m_pty.deviceSends({'a', 'b', 'c'});
    waitUntilReaderDrained();
    EXPECT_EQ(m_session.call("serdata"), Datum{1});
    EXPECT_EQ(m_session.call("serclose"), kNone);
    EXPECT_EQ(m_session.call("serdata"), Datum{0});
    EXPECT_EQ(m_session.call("serrecv"), charOf(0));

    ASSERT_EQ(open(), Datum{1});
    EXPECT_EQ(m_session.call("serdata"), Datum{0});
    m_pty.deviceSends({'d'});
    EXPECT_EQ(m_session.receive(1), std::vector<Datum>{charOf('d')});
}

TEST_F(SerialPortTest, OpeningAgainClosesTheOpenPortFirst) {
    PseudoTerminal second;
    ::setenv("ZINTRA_COM2", second.portPath().c_str(), 1);
    ASSERT_EQ(open(), Datum{1});
    m_pty.deviceSends({'o', 'l', 'd'});
    waitUntilReaderDrained();

    ASSERT_EQ(m_session.call("seropenex", {u"COM2:", std::int32_t{9600}, u"8N1N", std::int32_t{0}}),
              Datum{1});
    EXPECT_EQ(m_session.call("serdata"), Datum{0});
    m_pty.deviceSends({'x'});
    second.deviceSends({'n'});
    EXPECT_EQ(m_session.receive(2, 500ms), std::vector<Datum>{charOf('n')});
    m_session.call("sersend", {charOf('s')});
    EXPECT_EQ(second.deviceReceives(1), std::vector<std::uint8_t>{'s'});
    EXPECT_TRUE(m_pty.deviceReceives(1, 100ms).empty());
}

struct PortNameCase {
    const char* name;
    std::u16string port;   // seropenex's argument
    const char* variable;  // the one pointing at the pseudo-terminal
};

class SerialPortName : public SerialPortTest, public testing::WithParamInterface<PortNameCase> {};

INSTANTIATE_TEST_SUITE_P(Ports, SerialPortName,
                         testing::Values(PortNameCase{"EmptyIsCom1", u"", "ZINTRA_COM1"},
                                         PortNameCase{"Com2", u"COM2:", "ZINTRA_COM2"},
                                         PortNameCase{"OnlyTheFirstFiveCharacters", u"COM2:xyz",
                                                      "ZINTRA_COM2"},
                                         PortNameCase{"LowerCase", u"com2:", "ZINTRA_COM2"}),
                         caseName<PortNameCase>);

TEST_P(SerialPortName, SeropenexOpensTheNamedPort) {
    ::unsetenv("ZINTRA_COM1");
    ::setenv(GetParam().variable, m_pty.portPath().c_str(), 1);
    ASSERT_EQ(m_session.call("seropenex",
                             {GetParam().port, std::int32_t{9600}, u"8N1N", std::int32_t{7}}),
              Datum{1});
    m_pty.deviceSends({'k'});
    EXPECT_EQ(m_session.receive(1), std::vector<Datum>{charOf('k')});
}

TEST(SerialDevicePath, FollowsTheVariableElseTheSystemsPortNumbering) {
    ::setenv("ZINTRA_COM2", "/dev/ttyUSB0", 1);
    ::setenv("ZINTRA_COM3", "", 1);
    ::unsetenv("ZINTRA_COM4");
    ::unsetenv("ZINTRA_COM0");
    const std::vector<std::pair<std::u16string, std::optional<std::string>>> cases = {
        {u"COM2:", "/dev/ttyUSB0"}, {u"com2:rest", "/dev/ttyUSB0"}, {u"COM3:", "/dev/ttyS2"},
        {u"COM4:", "/dev/ttyS3"},   {u"COM9:", "/dev/ttyS8"},       {u"COM0:", std::nullopt},
        {u"COM4", std::nullopt},    {u"LPT1:", std::nullopt},       {u"COMX:", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& [port, device] : cases)
        EXPECT_EQ(serialDevicePath(port), device) << std::string(port.begin(), port.end());
    ::unsetenv("ZINTRA_COM2");
    ::unsetenv("ZINTRA_COM3");
}

TEST(SerialFailure, AMissingDeviceGivesZeroAndTheMessage) {
    ::setenv("ZINTRA_COM1", "/nonexistent/serial-port", 1);
    SerialSession session;
    EXPECT_EQ(session.call("seropen", {std::int32_t{9600}, u"8N1N", std::int32_t{0}}), Datum{0});
    EXPECT_EQ(session.call("seropenex", {u"LPT1:", std::int32_t{9600}, u"8N1N", std::int32_t{0}}),
              Datum{0});
    EXPECT_EQ(session.host().frontNotices,
              (std::vector<std::string>{"Zintra Error: Unable to open serial port",
                                        "Zintra Error: Unable to open serial port"}));
    ::unsetenv("ZINTRA_COM1");
}

TEST(SerialFailure, WithoutAPortTheOtherBuiltinsDoNothing) {
    SerialSession session;
    EXPECT_EQ(session.call("sersend", {charOf('a')}), kNone);
    EXPECT_EQ(session.call("serdata"), Datum{0});
    EXPECT_EQ(session.call("serrecv"), charOf(0));
    EXPECT_EQ(session.call("serclose"), kNone);
    EXPECT_TRUE(session.host().frontNotices.empty());
}

struct FormatCase {
    const char* name;
    const char* format;
    tcflag_t size;
    bool parity, odd, twoStopBits, xonXoff, rtsCts;
};

// Before the open the port is at 5 data bits, odd parity, two stop bits, XON/XOFF and hardware
// flow control, line editing and echo on: settings no format row gives.
termios presetSettings(termios settings) {
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    settings.c_cflag |= CS5 | PARENB | PARODD | CSTOPB | CRTSCTS;
    settings.c_iflag |= IXON | IXOFF | INPCK | ICRNL;
    settings.c_lflag |= ICANON | ECHO | ISIG;
    settings.c_oflag |= OPOST;
    return settings;
}

class SerialLineFormat : public SerialPortTest, public testing::WithParamInterface<FormatCase> {
  protected:
    static void expectFlowAndStopBits(const termios& s, const FormatCase& c) {
        EXPECT_EQ((s.c_iflag & INPCK) != 0, c.parity);
        EXPECT_EQ((s.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ((s.c_iflag & IXON) != 0, c.xonXoff);
        EXPECT_EQ((s.c_iflag & IXOFF) != 0, c.xonXoff);
        EXPECT_EQ((s.c_cflag & CRTSCTS) != 0, c.rtsCts);
    }
    static void expectRaw(const termios& s) {
        EXPECT_EQ(s.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(s.c_oflag & OPOST, 0u);
        EXPECT_EQ(s.c_iflag & ICRNL, 0u);
        EXPECT_EQ(s.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    }
};

// Lower case letters count as upper case; a letter the table does not know, or a missing one,
// keeps the port's setting (the preset); letters after the fourth are ignored.
INSTANTIATE_TEST_SUITE_P(
    Formats, SerialLineFormat,
    testing::Values(FormatCase{"Plain8N1N", "8N1N", CS8, false, false, false, false, false},
                    FormatCase{"Even7E2X", "7E2X", CS7, true, false, true, true, false},
                    FormatCase{"LowerCase6o1c", "6o1c", CS6, true, true, false, false, true},
                    FormatCase{"RtsControl8n2r", "8n2r", CS8, false, false, true, false, false},
                    FormatCase{"UnknownLettersKeepAll", "5Q3Z", CS5, true, true, true, true, true},
                    FormatCase{"UnknownParityOnly", "7?1N", CS7, true, true, false, false, false},
                    FormatCase{"ShortFormat", "8N", CS8, false, false, true, true, true},
                    FormatCase{"ExtraLettersIgnored", "8N1NX", CS8, false, false, false, false,
                               false}),
    caseName<FormatCase>);

// Every setting, on the settings record the port would get.
TEST_P(SerialLineFormat, GivesTheTerminalSettings) {
    const FormatCase& c = GetParam();
    termios s = presetSettings(m_pty.portSettings());
    applyLineFormat(parseLineFormat(toU16(c.format)), s);
    EXPECT_EQ(s.c_cflag & CSIZE, c.size);
    EXPECT_EQ((s.c_cflag & PARENB) != 0, c.parity);
    if (c.parity) {
        EXPECT_EQ((s.c_cflag & PARODD) != 0, c.odd);
    }
    expectFlowAndStopBits(s, c);
    expectRaw(s);
}

// The settings as the opened port reports them. A pseudo-terminal always reports 8 data bits
// and no parity, whatever was set, so those two are checked on the record above only.
TEST_P(SerialLineFormat, ReachTheOpenedPort) {
    const FormatCase& c = GetParam();
    m_pty.setPortSettings(presetSettings(m_pty.portSettings()));
    ASSERT_EQ(open(c.format), Datum{1});
    const termios s = m_pty.portSettings();
    expectFlowAndStopBits(s, c);
    expectRaw(s);
}

TEST_F(SerialPortTest, TheOpenPortIsExclusive) {
    EXPECT_FALSE(m_pty.portExclusive());
    ASSERT_EQ(open(), Datum{1});
    EXPECT_TRUE(m_pty.portExclusive());
}

struct BaudCase {
    std::int32_t baud;
    int speed;  // what the port reads back; the preset 4800 when the rate is refused
    speed_t code;
};

class SerialBaudRate : public SerialPortTest, public testing::WithParamInterface<BaudCase> {};

INSTANTIATE_TEST_SUITE_P(Rates, SerialBaudRate,
                         testing::Values(BaudCase{9600, 9600, B9600},
                                         BaudCase{115200, 115200, B115200},
                                         BaudCase{300, 300, B300}, BaudCase{31250, 31250, 0},
                                         BaudCase{0, 4800, B4800}, BaudCase{-9600, 4800, B4800}));

TEST_P(SerialBaudRate, SetsBothSpeeds) {
    termios preset = m_pty.portSettings();
    cfsetspeed(&preset, B4800);
    m_pty.setPortSettings(preset);
    ASSERT_EQ(open("8N1N", GetParam().baud), Datum{1});
    EXPECT_EQ(outputSpeed(m_pty.slave()), GetParam().speed);
    // A standard rate keeps its own code, so programs that read it the classic way see it.
    if (GetParam().code != 0) {
        const termios settings = m_pty.portSettings();
        EXPECT_EQ(cfgetospeed(&settings), GetParam().code);
        EXPECT_EQ(cfgetispeed(&settings), GetParam().code);
    }
}

// With the reader blocked in its wait, closing must wake it rather than wait for a byte or a
// time-out; a reader that missed the wake-up would hang the close, and this test with it.
TEST_F(SerialPortTest, CloseWakesTheWaitingReaderAtOnce) {
    ASSERT_EQ(open(), Datum{1});
    std::this_thread::sleep_for(100ms);
    auto closing = std::async(std::launch::async, [this] { return m_session.call("serclose"); });
    ASSERT_EQ(closing.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(closing.get(), kNone);
}

std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

// The run's end (the host and its library state going away) ends the reader and closes the
// port and the wake-up descriptor.
TEST(SerialEnd, TheRunsEndClosesThePortAndEndsTheReader) {
    PseudoTerminal pty;
    ::setenv("ZINTRA_COM1", pty.portPath().c_str(), 1);
    const std::size_t descriptorsBefore = openDescriptors();
    auto ending = std::async(std::launch::async, [] {
        auto session = std::make_unique<SerialSession>();
        EXPECT_EQ(session->call("seropen", {std::int32_t{9600}, u"8N1N", std::int32_t{0}}),
                  Datum{1});
        std::this_thread::sleep_for(50ms);
        session.reset();
    });
    ASSERT_EQ(ending.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    ::unsetenv("ZINTRA_COM1");
}

double processorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The reader waits in poll; one that polled in a loop would use most of a core over the second.
TEST_F(SerialPortTest, AnIdleOpenPortUsesNoProcessor) {
    ASSERT_EQ(open(), Datum{1});
    const double before = processorSeconds();
    std::this_thread::sleep_for(1s);
    const double used = processorSeconds() - before;
    EXPECT_LT(used, 0.1) << "seconds of processor time while idle";
    RecordProperty("idle_cpu_microseconds", static_cast<int>(used * 1e6));
}

}  // namespace
}  // namespace zintra::test
