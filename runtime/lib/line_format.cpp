// The line format's letters and their terminal settings.
#include "runtime/lib/line_format.h"

namespace zintra {

namespace {

std::optional<int> dataBitsOf(char16_t letter) {
    if (letter == u'6' || letter == u'7' || letter == u'8') return letter - u'0';
    return std::nullopt;
}

std::optional<Parity> parityOf(char16_t letter) {
    switch (letter) {
        case u'N':
        case u'n':
            return Parity::None;
        case u'O':
        case u'o':
            return Parity::Odd;
        case u'E':
        case u'e':
            return Parity::Even;
        default:
            return std::nullopt;
    }
}

std::optional<int> stopBitsOf(char16_t letter) {
    if (letter == u'1' || letter == u'2') return letter - u'0';
    return std::nullopt;
}

std::optional<FlowControl> flowOf(char16_t letter) {
    switch (letter) {
        case u'N':
        case u'n':
            return FlowControl::None;
        case u'X':
        case u'x':
            return FlowControl::XonXoff;
        case u'C':
        case u'c':
            return FlowControl::Cts;
        case u'R':
        case u'r':
            return FlowControl::Rts;
        default:
            return std::nullopt;
    }
}

char16_t letterAt(std::u16string_view format, std::size_t i) {
    return i < format.size() ? format[i] : u'\0';
}

tcflag_t characterSize(int dataBits) {
    if (dataBits == 6) return CS6;
    if (dataBits == 7) return CS7;
    return CS8;
}

// What cfmakeraw does, except for the bits the letters own (character size, parity, input
// parity checking, XON/XOFF), which keep their value unless a letter sets them.
void makeRaw(termios& settings) {
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // The device's carrier must not decide whether bytes can be read or the port stays open.
    settings.c_cflag |= CREAD | CLOCAL;
    // A read after poll returns what has arrived, at least one byte, without waiting for more.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

void setFlag(tcflag_t& flags, tcflag_t bits, bool on) {
    if (on)
        flags |= bits;
    else
        flags &= ~bits;
}

}  // namespace

LineFormat parseLineFormat(std::u16string_view format) {
    return {dataBitsOf(letterAt(format, 0)), parityOf(letterAt(format, 1)),
            stopBitsOf(letterAt(format, 2)), flowOf(letterAt(format, 3))};
}

void applyLineFormat(const LineFormat& format, termios& settings) {
    makeRaw(settings);
    if (format.dataBits) {
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        settings.c_cflag |= characterSize(*format.dataBits);
    }
    if (format.parity) {
        const bool checked = *format.parity != Parity::None;
        setFlag(settings.c_cflag, PARENB, checked);
        setFlag(settings.c_cflag, PARODD, *format.parity == Parity::Odd);
        setFlag(settings.c_iflag, INPCK, checked);
    }
    if (format.stopBits) setFlag(settings.c_cflag, CSTOPB, *format.stopBits == 2);
    if (format.flow) {
        setFlag(settings.c_iflag, IXON | IXOFF, *format.flow == FlowControl::XonXoff);
        // Linux has one switch for both hardware directions: with it the port also drops RTS
        // when its own input fills. R needs no setting: RTS is raised at every open anyway.
        setFlag(settings.c_cflag, CRTSCTS, *format.flow == FlowControl::Cts);
    }
}

}  // namespace zintra
