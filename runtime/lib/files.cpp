// The file built-ins by path: copy, move, delete, folders, create or probe a file, its size and
// attributes, and whole-file text. Each call closes whatever it opened before it returns.
#include "runtime/lib/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/path_mapping.h"
#include "platform/regular_file.h"
#include "runtime/engine/machine.h"

namespace zintra {

namespace {

constexpr std::uint32_t kAttributeReadOnly = 0x1;
constexpr std::uint32_t kAttributeHidden = 0x2;
constexpr std::uint32_t kAttributeSystem = 0x4;
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeArchive = 0x20;
constexpr std::uint32_t kAttributeNormal = 0x80;
constexpr std::uint32_t kAttributeCompressed = 0x800;
constexpr std::uint32_t kNoSuchFile = 0xFFFFFFFF;

constexpr std::size_t kCopyChunk = 64 * 1024;

bool userInGroup(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// One read(2) without the interruptions; -1 on failure, 0 at the end of the file.
ssize_t readOnce(int fd, std::span<std::uint8_t> buffer) {
    ssize_t n;
    do {
        n = ::read(fd, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    return n;
}

bool closeFile(int fd) {
    return ::close(fd) == 0;
}

// A file name starting with '.' is hidden; "." and ".." name folders by position, not by name.
bool isHiddenName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.size() > 1 && name.front() == '.' && name != "..";
}

std::uint32_t attributeWord(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return kNoSuchFile;
    std::uint32_t word = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
    if (isReadOnly(path, st)) word |= kAttributeReadOnly;
    if (isHiddenName(path)) word |= kAttributeHidden;
    return word;
}

bool copyBytes(int in, int out) {
    std::vector<std::uint8_t> buffer(kCopyChunk);
    for (;;) {
        const ssize_t n = readOnce(in, buffer);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(out, std::span(buffer).first(static_cast<std::size_t>(n)))) return false;
    }
}

bool copyFileData(const std::string& from, const std::string& to, bool failIfExists) {
    const int in = openAppletFile(from, O_RDONLY);
    if (in < 0) return false;
    struct stat source {};
    struct stat target {};
    // Copying a file onto itself would empty it before the first byte is read.
    if (::fstat(in, &source) != 0 ||
        (::stat(to.c_str(), &target) == 0 && target.st_dev == source.st_dev &&
         target.st_ino == source.st_ino)) {
        closeFile(in);
        return false;
    }
    // A new copy takes the source's permissions, so a read-only file gives a read-only copy.
    const int out = openAppletFile(to, O_WRONLY | O_CREAT | (failIfExists ? O_EXCL : O_TRUNC),
                                   source.st_mode & 0777);
    bool copied = out >= 0 && copyBytes(in, out);
    if (out >= 0) copied = closeFile(out) && copied;
    closeFile(in);
    // A copy cut short (a full disk, above all) is no copy: left behind, it would also make the
    // retry fail because the destination exists. What was opened here has been truncated or made
    // here, so it holds nothing worth keeping.
    if (out >= 0 && !copied) ::unlink(to.c_str());
    return copied;
}

// Only a file crosses file systems, as a copy and a delete; a failed delete takes the copy back
// so that the move leaves things as they were.
bool moveAcrossFileSystems(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!copyFileData(from, to, true)) return false;
    if (::unlink(from.c_str()) == 0) return true;
    ::unlink(to.c_str());
    return false;
}

// The platform's move never replaces an existing destination.
bool moveFileData(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EXDEV) return moveAcrossFileSystems(from, to);
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: test, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// As on the platform, a read-only file is not deleted; a symbolic link is deleted as itself.
bool deleteFileEntry(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (!S_ISLNK(st.st_mode) && isReadOnly(path, st)) return false;
    return ::unlink(path.c_str()) == 0;
}

// A null path is told only to the debug output; the applet gets the no-value result.
void nullPath(Machine& m, std::string_view line) {
    m.host().debugOutput(line);
    m.setResultNone();
}

void CopyFileHandler(Machine& m) {
    const std::int32_t failIfExists = m.popInt();
    OwnedString source = m.popString();
    OwnedString dest = m.popString();
    if (dest.isNull()) {
        nullPath(m, "CopyFile() NULL dest file name\n");
        return;
    }
    if (source.isNull()) {
        nullPath(m, "CopyFile() NULL src file name\n");
        return;
    }
    const bool copied = copyFileData(mapPath(source.view()), mapPath(dest.view()), failIfExists);
    m.setResultInt(copied ? 1 : 0);
}

void MoveFileHandler(Machine& m) {
    OwnedString source = m.popString();
    OwnedString dest = m.popString();
    if (dest.isNull()) {
        nullPath(m, "MoveFile() NULL dest file name\n");
        return;
    }
    if (source.isNull()) {
        nullPath(m, "MoveFile() NULL src file name\n");
        return;
    }
    m.setResultInt(moveFileData(mapPath(source.view()), mapPath(dest.view())) ? 1 : 0);
}

void CreateDirectoryHandler(Machine& m) {
    OwnedString path = m.popString();
    if (path.isNull()) {
        nullPath(m, "CreateDirectory() NULL directory path\n");
        return;
    }
    m.setResultInt(::mkdir(mapPath(path.view()).c_str(), 0777) == 0 ? 1 : 0);
}

void RemoveDirectoryHandler(Machine& m) {
    OwnedString path = m.popString();
    if (path.isNull()) {
        nullPath(m, "RemoveDirectory() NULL directory path\n");
        return;
    }
    m.setResultInt(::rmdir(mapPath(path.view()).c_str()) == 0 ? 1 : 0);
}

void DeleteFileHandler(Machine& m) {
    OwnedString path = m.popString();
    if (path.isNull()) {
        nullPath(m, "DeleteFile() NULL path\n");
        return;
    }
    m.setResultInt(deleteFileEntry(mapPath(path.view())) ? 1 : 0);
}

// The text is read into a zero-filled buffer from the value pool, so that a count the pool
// cannot hold ends the applet as any other string would. A null path opens nothing: -1.
void ReadFileHandler(Machine& m) {
    const std::int32_t count = m.popInt();
    OwnedString path = m.popString();
    const int fd = openAppletFile(mapPath(path.view()), O_RDONLY);
    if (fd < 0) {
        m.setResultInt(-1);
        return;
    }
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    auto* buffer = static_cast<std::uint8_t*>(m.valuePool().allocate(wanted + 2));
    if (!buffer) {
        closeFile(fd);
        m.outOfMemory();
        m.setResultNone();
        return;
    }
    const std::size_t got = readUpTo(fd, std::span(buffer, wanted));
    closeFile(fd);
    m.setResultString(textFromUtf16LeBytes(std::span(buffer, got)));
    m.valuePool().release(buffer);
}

// The file is neither truncated nor given a byte-order mark: the text overwrites its first bytes.
void WriteFileHandler(Machine& m) {
    const std::int32_t creation = m.popInt();
    OwnedString text = m.popString();
    OwnedString path = m.popString();
    const std::optional<int> flags = creationFlags(creation);
    const int fd = flags ? openAppletFile(mapPath(path.view()), O_WRONLY | *flags) : -1;
    if (fd < 0) {
        m.setResultInt(-1);
        return;
    }
    const std::string bytes = encodeUtf16Le(text.view());
    bool written = writeAll(fd, bytesOf(bytes));
    written = closeFile(fd) && written;
    m.setResultInt(written ? 1 : 0);
}

void GetFileAttrHandler(Machine& m) {
    OwnedString path = m.popString();
    if (path.isNull()) {
        m.runtimeError("function getfileattr: missing file path");
        m.setResultNone();
        return;
    }
    m.setResultInt(fileAttributeCode(attributeWord(mapPath(path.view()))));
}

void CreateFileHandler(Machine& m) {
    const std::int32_t creation = m.popInt();
    OwnedString path = m.popString();
    if (path.isNull()) {
        nullPath(m, "CreateFile() NULL FileName\n");
        return;
    }
    const std::optional<int> flags = creationFlags(creation);
    const int fd = flags ? openAppletFile(mapPath(path.view()), O_RDWR | *flags) : -1;
    if (fd >= 0) closeFile(fd);
    m.setResultInt(fd >= 0 ? 1 : -1);
}

// The size needs no access to the file's bytes, only to its name; a folder is not a file.
void GetFileSizeHandler(Machine& m) {
    OwnedString path = m.popString();
    if (path.isNull()) {
        nullPath(m, "GetFileSize() NULL FileName\n");
        return;
    }
    struct stat st {};
    if (::stat(mapPath(path.view()).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        m.setResultInt(-1);
        return;
    }
    m.setResultInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_size)));
}

}  // namespace

std::int32_t fileAttributeCode(std::uint32_t word) {
    switch (word) {
        case kAttributeArchive:
            return 1;
        case kAttributeCompressed:
            return 2;
        case kAttributeDirectory:
            return 3;
        case kAttributeHidden:
            return 4;
        case kAttributeNormal:
            return 5;
        case kAttributeReadOnly:
            return 6;
        case kAttributeSystem:
            return 7;
        case kNoSuchFile:
            return -1;
        default:
            return static_cast<std::int32_t>(word);
    }
}

std::optional<int> creationFlags(std::int32_t code) {
    switch (code) {
        case 1:
            return O_CREAT | O_EXCL;
        case 2:
            return O_CREAT | O_TRUNC;
        case 3:
            return 0;
        case 4:
            return O_CREAT;
        case 5:
            return O_TRUNC;
        default:
            return std::nullopt;
    }
}

// The permission bits decide even for a user the system lets write anything (root), so that a
// file marked read-only stays read-only for every applet, as the platform's flag does.
bool isReadOnly(const std::string& path, const struct stat& st) {
    mode_t writeBit = S_IWOTH;
    if (st.st_uid == ::geteuid())
        writeBit = S_IWUSR;
    else if (userInGroup(st.st_gid))
        writeBit = S_IWGRP;
    if ((st.st_mode & writeBit) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

int openAppletFile(const std::string& path, int flags, mode_t mode) {
    struct stat st {};
    if ((flags & O_ACCMODE) != O_RDONLY && ::stat(path.c_str(), &st) == 0 && isReadOnly(path, st))
        return -1;
    return openRegularFile(path, flags, mode);
}

std::size_t readUpTo(int fd, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = readOnce(fd, buffer.subspan(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool writePadded(int fd, std::span<const std::uint8_t> bytes, std::size_t count) {
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    const std::size_t head = std::min(count, bytes.size());
    if (!writeAll(fd, bytes.first(head))) return false;
    for (std::size_t left = count - head; left > 0;) {
        const std::size_t n = std::min(left, kZeros.size());
        if (!writeAll(fd, std::span(kZeros).first(n))) return false;
        left -= n;
    }
    return true;
}

std::span<const std::uint8_t> bytesOf(std::string_view bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::u16string textFromUtf16LeBytes(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const unsigned high = i + 1 < bytes.size() ? bytes[i + 1] : 0u;
        const auto c = static_cast<char16_t>(bytes[i] | (high << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

void registerFileBuiltins(HandlerTable& table) {
    bindHandlers(table, {{builtinIndex("CopyFile"), &CopyFileHandler},
                         {builtinIndex("MoveFile"), &MoveFileHandler},
                         {builtinIndex("CreateDirectory"), &CreateDirectoryHandler},
                         {builtinIndex("RemoveDirectory"), &RemoveDirectoryHandler},
                         {builtinIndex("ReadFile"), &ReadFileHandler},
                         {builtinIndex("WriteFile"), &WriteFileHandler},
                         {builtinIndex("GetFileAttr"), &GetFileAttrHandler},
                         {builtinIndex("DeleteFile"), &DeleteFileHandler},
                         {builtinIndex("CreateFile"), &CreateFileHandler},
                         {builtinIndex("GetFileSize"), &GetFileSizeHandler}});
}

}  // namespace zintra
