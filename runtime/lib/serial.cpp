// The serial port built-ins: one port per run, opened with a baud rate and a line format, bytes
// sent one at a time and received through the port's ring, which the applet polls.
#include "runtime/lib/serial.h"

#include <cstdlib>

#include "runtime/engine/machine.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"
#include "runtime/lib/line_format.h"
#include "runtime/lib/serial_port.h"

namespace zintra {

namespace {

constexpr std::u16string_view kDefaultPort = u"COM1:";

SerialPort& serialPort(Machine& m) {
    return Host::of(m).state().serialPort();
}

bool isLetter(char16_t c, char16_t upper) {
    return c == upper || c == upper + (u'a' - u'A');
}

// Both openers end here. The failure boxes come after the host window is made visible, so that
// they are not hidden behind another program.
void openPort(Machine& m, std::u16string_view port, int baud, std::u16string_view format) {
    Host& host = Host::of(m);
    const std::optional<std::string> device = serialDevicePath(port);
    SerialPort& serial = host.state().serialPort();
    const SerialOpen opened =
        device ? serial.open(*device, baud, parseLineFormat(format)) : SerialOpen::DeviceFailed;
    switch (opened) {
        case SerialOpen::Opened:
            m.setResultInt(1);
            return;
        case SerialOpen::DeviceFailed:
            host.noticeInFront(u"Unable to open serial port", u"Zintra Error");
            break;
        case SerialOpen::ReaderFailed:
            host.noticeInFront(u"Unable to create read thread", u"Zintra Serial Error");
            break;
    }
    m.setResultInt(0);
}

// The last argument of both openers has no effect.
void seropenHandler(Machine& m) {
    m.popInt();
    OwnedString format = m.popString();
    const std::int32_t baud = m.popInt();
    openPort(m, kDefaultPort, baud, format.view());
}

void seropenexHandler(Machine& m) {
    m.popInt();
    OwnedString format = m.popString();
    const std::int32_t baud = m.popInt();
    OwnedString port = m.popString();
    const std::u16string_view name = port.view().empty() ? kDefaultPort : port.view();
    openPort(m, name, baud, format.view());
}

void sercloseHandler(Machine& m) {
    serialPort(m).close();
    m.setResultNone();
}

void sersendHandler(Machine& m) {
    serialPort(m).send(static_cast<std::uint8_t>(m.popChar()));
    m.setResultNone();
}

void serrecvHandler(Machine& m) {
    m.setResultChar(static_cast<std::int8_t>(serialPort(m).take().value_or(0)));
}

void serdataHandler(Machine& m) {
    m.setResultInt(serialPort(m).hasData() ? 1 : 0);
}

}  // namespace

std::optional<std::string> serialDevicePath(std::u16string_view port) {
    if (port.size() < 5 || !isLetter(port[0], u'C') || !isLetter(port[1], u'O') ||
        !isLetter(port[2], u'M') || port[3] < u'0' || port[3] > u'9' || port[4] != u':')
        return std::nullopt;
    const int number = port[3] - u'0';
    const std::string variable = "ZINTRA_COM" + std::to_string(number);
    if (const char* device = std::getenv(variable.c_str()); device && *device) return device;
    if (number == 0) return std::nullopt;
    return "/dev/ttyS" + std::to_string(number - 1);
}

void registerSerialBuiltins(HandlerTable& table) {
    bindHandlers(table, {{builtinIndex("seropen"), &seropenHandler},
                         {builtinIndex("serclose"), &sercloseHandler},
                         {builtinIndex("sersend"), &sersendHandler},
                         {builtinIndex("serrecv"), &serrecvHandler},
                         {builtinIndex("serdata"), &serdataHandler},
                         {builtinIndex("seropenex"), &seropenexHandler}});
}

}  // namespace zintra
