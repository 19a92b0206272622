// The applet writer: the only part of the compiler that knows the applet file's layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/applet_format.h"
#include "core/line_table.h"

namespace zintra {

struct CompileTables;

// Header, then code, float table, string table and global records, end to end.
std::vector<std::uint8_t> encodeApplet(const CompileTables& tables, const SystemTime& buildTime);

// The compile's line table for these applet bytes: its lines and functions, the globals, and the
// applet's hash.
LineTable lineTableFor(const CompileTables& tables, std::span<const std::uint8_t> applet);

// Replaces any file of that name, but only with a complete applet. False when it cannot be
// created or fully written; the old file is then left as it was.
bool writeAppletFile(const std::string& path, std::span<const std::uint8_t> applet);
// The line table goes beside the applet the same way.
bool writeLineTableFile(const std::string& appletPath, const LineTable& table);

// The source path up to and including the first '.' of its file name, followed by "app"; or
// the whole path followed by ".app" when the file name has no point.
std::string appletPathFor(const std::string& sourcePath);

}  // namespace zintra
