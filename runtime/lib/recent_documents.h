// The desktop's list of recently used documents: the freedesktop bookmark file
// $XDG_DATA_HOME/recently-used.xbel that file choosers and other programs read.
#pragma once

#include <string>

#include "runtime/engine/builtin_call.h"

namespace zintra {

// Adds the file (or moves it to the newest place, when it is there already) as used by znrun.
// The file is rewritten whole through a new file renamed over the old one, so that a reader
// never sees half of it; every other program's entry is kept as it was. False when the list
// could not be read or written; a list that is not XML is left alone.
bool addRecentDocument(const std::string& path);

// $XDG_DATA_HOME/recently-used.xbel, ~/.local/share when XDG_DATA_HOME is unset.
std::string recentDocumentsPath();

// recentdoc. A library of its own, apart from the system built-ins, because the bookmark file
// is read and written with the toolkit's XML and MIME types.
void registerRecentDocumentBuiltins(HandlerTable& table);

}  // namespace zintra
