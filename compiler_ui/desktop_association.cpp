// The desktop files come from the program's resources, the same files an install copies; only
// the desktop entries' program paths are filled in here.
#include "compiler_ui/desktop_association.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace zintra {
namespace {

struct DesktopFile {
    const char* resource;
    const char* destination;  // below the data folder
};

constexpr DesktopFile kDesktopFiles[] = {
    {":/desktop/zintra.xml", "mime/packages/zintra.xml"},
    {":/desktop/zintra-zncomp.desktop.in", "applications/zintra-zncomp.desktop"},
    {":/desktop/zintra-znrun.desktop.in", "applications/zintra-znrun.desktop"},
    {":/desktop/icons/zintra-zncomp.svg", "icons/hicolor/scalable/apps/zintra-zncomp.svg"},
    {":/desktop/icons/zintra-znrun.svg", "icons/hicolor/scalable/apps/zintra-znrun.svg"},
    {":/desktop/icons/application-x-zintra-applet.svg",
     "icons/hicolor/scalable/mimetypes/application-x-zintra-applet.svg"},
    {":/desktop/icons/text-x-zintra-source.svg",
     "icons/hicolor/scalable/mimetypes/text-x-zintra-source.svg"},
};

struct CacheTool {
    const char* program;
    const char* folder;  // the tool's argument, below the data folder
    const char* cache;   // what it writes there
};

constexpr CacheTool kCacheTools[] = {
    {"update-mime-database", "mime", "mime/mime.cache"},
    {"update-desktop-database", "applications", "applications/mimeinfo.cache"},
};

QByteArray filledContent(const char* resource, const DesktopPrograms& programs) {
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray content = file.readAll();
    content.replace("@ZNCOMP_EXEC@", desktopExecArgument(programs.compiler).toUtf8());
    content.replace("@ZNRUN_EXEC@", desktopExecArgument(programs.runtime).toUtf8());
    return content;
}

// True when the file had to be written.
bool writeIfDifferent(const QString& path, const QByteArray& content) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content) return false;
    current.close();
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    return file.commit();
}

void runCacheTool(const CacheTool& tool, const QString& dataHome) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
    if (program.isEmpty()) return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {dataHome + '/' + QLatin1String(tool.folder)});
    // Both tools finish in well under a second; the limit only keeps a hung one from holding
    // the dialog back.
    if (!process.waitForFinished(10000)) process.kill();
    process.waitForFinished(1000);
}

}  // namespace

QString desktopDataHome() {
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    if (!set.isEmpty()) return set;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// Quoted always, which the desktop entry format allows for any argument; inside the quotes
// '"', '`', '$' and '\' take a backslash, then every '\' of the value is doubled once more as
// the format's string escaping asks, and '%' is written as "%%" so it is not a field code.
QString desktopExecArgument(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted.replace('\\', QStringLiteral("\\\\"));
    quoted.replace('%', QStringLiteral("%%"));
    return '"' + quoted + '"';
}

void writeDesktopAssociation(const QString& dataHome, const DesktopPrograms& programs) {
    bool changed = false;
    for (const DesktopFile& file : kDesktopFiles) {
        const QByteArray content = filledContent(file.resource, programs);
        if (content.isEmpty()) continue;
        changed |= writeIfDifferent(dataHome + '/' + QLatin1String(file.destination), content);
    }
    for (const CacheTool& tool : kCacheTools) {
        if (changed || !QFileInfo::exists(dataHome + '/' + QLatin1String(tool.cache)))
            runCacheTool(tool, dataHome);
    }
}

}  // namespace zintra
