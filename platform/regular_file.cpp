// Regular files only.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zintra {

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

int openRegularFile(const std::string& path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = why;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0 && errno == EISDIR) return FileRead::Folder;
    if (fd < 0) return errno == EINVAL ? FileRead::NotRegular : FileRead::CannotOpen;
    struct stat st {};
    FileRead result = FileRead::Ok;
    if (::fstat(fd, &st) != 0) {
        result = FileRead::CannotRead;
    } else if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        result = FileRead::TooLarge;
    } else {
        // Straight into the string, sized from the file: a file that does not change while it
        // is read takes one read and no growing copies. The one byte more shows the end as a
        // short read; a file that grows meanwhile is read on, up to maxBytes.
        std::size_t size = 0;
        bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes) + 1);
        for (;;) {
            if (size == bytes.size()) bytes.resize(std::min(2 * size, maxBytes + 1));
            const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = FileRead::CannotRead;
                break;
            }
            if (n == 0) break;
            size += static_cast<std::size_t>(n);
            if (size > maxBytes) {
                result = FileRead::TooLarge;
                break;
            }
        }
        bytes.resize(size);
    }
    ::close(fd);
    if (result != FileRead::Ok) bytes.clear();
    return result;
}

}  // namespace zintra
