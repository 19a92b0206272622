// Opening and reading files that must be regular files. A device, a FIFO or a folder given where
// a file's bytes are expected would block the open or never end (/dev/zero), so it is refused
// before a byte is read; the open itself never waits for a FIFO's other end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zintra {

// open(2) with flags (O_CLOEXEC, O_NOCTTY and O_NONBLOCK added), retried when interrupted. The
// descriptor is returned only when it names a regular file, with O_NONBLOCK cleared again;
// otherwise it is closed and -1 is returned with errno set (EISDIR for a folder, EINVAL for any
// other kind of file).
int openRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// Writes every byte, retrying short and interrupted writes; false when the system fails.
bool writeAll(int fd, std::span<const std::uint8_t> bytes);

// A folder opens but cannot be read; NotRegular is every other kind of file that is no regular one.
enum class FileRead { Ok, CannotOpen, Folder, NotRegular, TooLarge, CannotRead };

// The whole file into bytes, refusing anything but a regular file of at most maxBytes bytes. A
// file that grows past maxBytes while it is read is refused as too large as well.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

}  // namespace zintra
