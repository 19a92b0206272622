// The file built-ins by path (CopyFile ... GetFileSize, without the two pickers), and the POSIX
// helpers that the file handle built-ins share with them.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/engine/builtin_call.h"

namespace zintra {

// The platform's attribute word mapped to what GetFileAttr returns: one of the seven single bits
// gives its code 1..7, 0xFFFFFFFF (no such file) gives -1, any other word comes back unchanged.
std::int32_t fileAttributeCode(std::uint32_t word);

// The open flags of an applet's creation code: 1 new, 2 always new, 3 existing, 4 existing or
// new, 5 existing and truncated. Any other code has none: the open fails.
std::optional<int> creationFlags(std::int32_t code);

// The read-only attribute: the file's permission bits deny the user's class (owner, group,
// other) writing, or the system refuses the user writing it.
bool isReadOnly(const std::string& path, const struct stat& st);

// open(2) as the platform opens an applet's file: only a regular file is opened (a folder, a
// device or a FIFO is refused, and the open never waits for a FIFO's other end), and a read-only
// file is not opened for writing even by a user the system would let write it. Returns the
// descriptor or -1.
int openAppletFile(const std::string& path, int flags, mode_t mode = 0666);

// Reads until the buffer is full or the file ends; returns the bytes read.
std::size_t readUpTo(int fd, std::span<std::uint8_t> buffer);
// Writes count bytes: the first ones from bytes, zero bytes after them when bytes runs short.
bool writePadded(int fd, std::span<const std::uint8_t> bytes, std::size_t count);

// The bytes of an encoded text, as the write helpers take them.
std::span<const std::uint8_t> bytesOf(std::string_view bytes);

// Bytes read as UTF-16 little-endian characters, ending at the first zero character. An odd last
// byte becomes a character with a zero high byte, as it does in a zero-filled read buffer.
std::u16string textFromUtf16LeBytes(std::span<const std::uint8_t> bytes);

void registerFileBuiltins(HandlerTable& table);

}  // namespace zintra
