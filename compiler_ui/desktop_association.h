// The file-type association as the Linux desktop reads it: a shared MIME-info package for
// applets and sources, a desktop entry for each program, and their icons, all under one data
// folder ($XDG_DATA_HOME for the dialog, the install prefix's share/ for an install).
#pragma once

#include <QString>

namespace zintra {

struct DesktopPrograms {
    QString compiler;  // opens sources
    QString runtime;   // opens applets
};

// $XDG_DATA_HOME, or ~/.local/share when it is not set.
QString desktopDataHome();

// A program path as one argument of a desktop entry's Exec line.
QString desktopExecArgument(const QString& program);

// Writes each file whose content differs from ours (so a changed or removed file is repaired),
// then refreshes the desktop's caches with update-mime-database and update-desktop-database
// when they are installed and something changed or a cache is missing. Nothing is reported.
void writeDesktopAssociation(const QString& dataHome, const DesktopPrograms& programs);

}  // namespace zintra
