// The file handle built-ins: files an applet keeps open between calls, named by small handle
// numbers and read and written as ANSI text (the single-byte code page, one byte a character) or
// Unicode text (UTF-16LE behind a byte-order mark).
#include "runtime/lib/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/path_mapping.h"
#include "platform/regular_file.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/file_table.h"
#include "runtime/lib/files.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"

namespace zintra {

namespace {

constexpr std::int32_t kAnsi = kAnsiMode;
constexpr std::int32_t kUnicode = kUnicodeMode;
constexpr std::array<std::uint8_t, 2> kByteOrderMark = {0xFF, 0xFE};

FileTable& fileTable(Machine& m) {
    return Host::of(m).state().files();
}

// A position as the platform reports it: the low 32 bits, -1 when the move fails. The blank
// entry's positions are 0.
std::int32_t moveTo(const FileEntry& entry, off_t offset, int whence) {
    if (entry.fd < 0) return 0;
    const off_t position = ::lseek(entry.fd, offset, whence);
    if (position < 0) return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(position));
}

bool setLength(int fd, off_t length) {
    return ::lseek(fd, length, SEEK_SET) >= 0 && ::ftruncate(fd, length) == 0;
}

bool flushToDisk(int fd) {
    return ::fsync(fd) == 0;
}

// A new Unicode file gets its byte-order mark. An existing one has its first two bytes skipped
// whether or not they are the mark; a missing mark is only told to the debug output.
void startUnicodeFile(Machine& m, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0) {
        writeAll(fd, kByteOrderMark);
        return;
    }
    std::array<std::uint8_t, 2> first{};
    if (readUpTo(fd, first) != first.size() || first != kByteOrderMark)
        m.host().debugOutput("Specified Unicode File has no BOM character at first\n");
}

// ANSI text ends at its first zero byte.
std::u16string ansiText(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return codePageToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<std::size_t>(end - bytes.begin())));
}

// With UTF-8 as the ANSI code page a read returns whole characters. A character cut off at the
// end is left for the next read: the position goes back before it. A read that holds nothing
// but the start of one character reads on to its end, so that reading byte by byte still
// moves on. Returns the bytes to decode; the buffer has room for three more.
std::size_t wholeUtf8Characters(int fd, std::uint8_t* buffer, std::size_t got) {
    std::size_t whole = 0;
    const std::size_t cut =
        cutUtf8Tail(std::string_view(reinterpret_cast<const char*>(buffer), got), &whole);
    if (cut == 0) return got;
    if (cut < got) return ::lseek(fd, -static_cast<off_t>(cut), SEEK_CUR) >= 0 ? got - cut : got;
    return got + readUpTo(fd, std::span(buffer + got, whole - cut));
}

// The value pool cannot give fileread its buffer: the alert ends the runtime, as every
// exhausted allocation does.
void readBufferAlert(Machine& m) {
    m.stop();
    m.host().fatalAlert("Fail to Allocate memory for Read Buffer");
    m.setResultNone();
}

void fileopenHandler(Machine& m) {
    const std::int32_t mode = m.popInt() == 1 ? kUnicode : kAnsi;
    OwnedString path = m.popString();
    FileTable& table = fileTable(m);
    // With 100 files open there is no entry for another: refused before anything is created.
    if (table.full()) {
        m.setResultInt(-1);
        return;
    }
    // The platform tries a second time sharing for reading only; sharing is not enforced here,
    // so that attempt would open exactly as the first and is not made. A null path opens nothing.
    const int fd = openAppletFile(mapPath(path.view()), O_RDWR | O_CREAT);
    if (fd < 0) {
        m.setResultInt(-1);
        return;
    }
    if (mode == kUnicode) startUnicodeFile(m, fd);
    m.setResultInt(table.add(fd, mode));
}

void filecloseHandler(Machine& m) {
    fileTable(m).close(m.popInt());
    m.setResultNone();
}

// count is in bytes in both modes; a count of 0 or less reads nothing.
void filereadHandler(Machine& m) {
    const std::int32_t count = m.popInt();
    const FileEntry& entry = fileTable(m).find(m.popInt());
    if (entry.fd < 0 || count <= 0) {
        m.setResultString(u"");
        return;
    }
    const auto wanted = static_cast<std::size_t>(count);
    // Room for the bytes and a zero character behind them, in either mode, and for the rest of
    // a UTF-8 character.
    auto* buffer = static_cast<std::uint8_t*>(m.valuePool().allocate(wanted + 5));
    if (!buffer) {
        readBufferAlert(m);
        return;
    }
    std::size_t got = readUpTo(entry.fd, std::span(buffer, wanted));
    if (entry.mode == kAnsi && codePageIsUtf8()) got = wholeUtf8Characters(entry.fd, buffer, got);
    const std::span<const std::uint8_t> bytes(buffer, got);
    m.setResultString(entry.mode == kUnicode ? textFromUtf16LeBytes(bytes) : ansiText(bytes));
    m.valuePool().release(buffer);
}

// Exactly count bytes are written: the encoded text, cut at count, then zero bytes up to count.
// The zeros stand for the text's terminator and never for memory beyond the text.
void filewriteHandler(Machine& m) {
    const std::int32_t count = m.popInt();
    OwnedString text = m.popString();
    const FileEntry& entry = fileTable(m).find(m.popInt());
    m.setResultNone();
    if (entry.fd < 0 || count <= 0) return;
    const std::string bytes =
        entry.mode == kUnicode ? encodeUtf16Le(text.view()) : utf16ToCodePage(text.view());
    writePadded(entry.fd, bytesOf(bytes), static_cast<std::size_t>(count));
}

void filegetlenHandler(Machine& m) {
    const FileEntry& entry = fileTable(m).find(m.popInt());
    struct stat st {};
    if (entry.fd < 0 || ::fstat(entry.fd, &st) != 0) {
        m.setResultInt(0);
        return;
    }
    m.setResultInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_size)));
}

// The position stays at the new length. A negative length fails the move and nothing is cut
// (the platform would cut the file where the position stands, which no applet means).
void filesetlenHandler(Machine& m) {
    const std::int32_t length = m.popInt();
    const FileEntry& entry = fileTable(m).find(m.popInt());
    m.setResultNone();
    if (entry.fd >= 0) setLength(entry.fd, length);
}

void fileflushHandler(Machine& m) {
    const FileEntry& entry = fileTable(m).find(m.popInt());
    m.setResultNone();
    if (entry.fd >= 0) flushToDisk(entry.fd);
}

void fileposHandler(Machine& m) {
    m.setResultInt(moveTo(fileTable(m).find(m.popInt()), 0, SEEK_CUR));
}

// origin is the platform's move method: 0 from the start, 1 from the position, 2 from the end.
void fileseekHandler(Machine& m) {
    const std::int32_t origin = m.popInt();
    const std::int32_t offset = m.popInt();
    const FileEntry& entry = fileTable(m).find(m.popInt());
    if (entry.fd < 0) {
        m.setResultInt(0);
        return;
    }
    // Any other origin is no move method: the move fails.
    if (origin < 0 || origin > 2) {
        m.setResultInt(-1);
        return;
    }
    static constexpr std::array<int, 3> kWhence = {SEEK_SET, SEEK_CUR, SEEK_END};
    m.setResultInt(moveTo(entry, offset, kWhence[static_cast<std::size_t>(origin)]));
}

void fileseekendHandler(Machine& m) {
    m.setResultInt(moveTo(fileTable(m).find(m.popInt()), 0, SEEK_END));
}

// Only the mode changes: no byte-order mark is written or looked for.
void filemodesetHandler(Machine& m) {
    const std::int32_t mode = m.popInt();
    fileTable(m).find(m.popInt()).mode = mode != 0 ? kUnicode : kAnsi;
    m.setResultNone();
}

void filemodegetHandler(Machine& m) {
    m.setResultInt(fileTable(m).find(m.popInt()).mode);
}

}  // namespace

void registerFileHandleBuiltins(HandlerTable& table) {
    bindHandlers(table, {{builtinIndex("fileopen"), &fileopenHandler},
                         {builtinIndex("fileclose"), &filecloseHandler},
                         {builtinIndex("fileread"), &filereadHandler},
                         {builtinIndex("filewrite"), &filewriteHandler},
                         {builtinIndex("filegetlen"), &filegetlenHandler},
                         {builtinIndex("filesetlen"), &filesetlenHandler},
                         {builtinIndex("fileflush"), &fileflushHandler},
                         {builtinIndex("filepos"), &fileposHandler},
                         {builtinIndex("fileseek"), &fileseekHandler},
                         {builtinIndex("fileseekend"), &fileseekendHandler},
                         {builtinIndex("filemodeset"), &filemodesetHandler},
                         {builtinIndex("filemodeget"), &filemodegetHandler}});
}

}  // namespace zintra
