// The applet writer: the only part of the compiler that knows the applet file's layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/applet_format.h"

namespace zintra {

struct CompileTables;

// Header, then code, float table, string table and global records, end to end.
std::vector<std::uint8_t> encodeApplet(const CompileTables& tables, const SystemTime& buildTime);

enum class AppletWrite {
    Written,
    NotRegularFile,  // the target exists and is a link, a device, a FIFO or a folder
    SourceFile,      // the target is the source file itself (under any name)
    Failed,          // the file could not be created or fully written
};

// Replaces a regular file of that name, but only with a complete applet, and nothing else: what
// is not a regular file, or is the file at sourcePath, is left alone and refused. On failure the
// old file is left as it was.
AppletWrite writeAppletFile(const std::string& path, std::span<const std::uint8_t> applet,
                            const std::string& sourcePath = {});

// The source path up to and including the first '.' of its file name, followed by "app"; or
// the whole path followed by ".app" when the file name has no point.
std::string appletPathFor(const std::string& sourcePath);

}  // namespace zintra
