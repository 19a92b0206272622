// Reading and rewriting the xbel bookmark file with Qt's XML stream classes.
#include "runtime/lib/recent_documents.h"

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/path_mapping.h"
#include "runtime/engine/machine.h"

namespace zintra {

namespace {

// Namespace URIs of the bookmark and MIME elements inside each entry's metadata.
const QString kBookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks";
const QString kMimeNamespace = "http://www.freedesktop.org/standards/shared-mime-info";

void writeOurBookmark(QXmlStreamWriter& out, const QString& href, const QString& mimeType) {
    // One UTC timestamp with milliseconds serves as added, modified and visited, so an entry that
    // replaces an older one starts afresh.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    out.writeStartElement("bookmark");
    out.writeAttribute("href", href);
    out.writeAttribute("added", now);
    out.writeAttribute("modified", now);
    out.writeAttribute("visited", now);
    out.writeStartElement("info");
    out.writeStartElement("metadata");
    out.writeAttribute("owner", "http://freedesktop.org");
    out.writeEmptyElement(kMimeNamespace, "mime-type");
    out.writeAttribute("type", mimeType);
    out.writeStartElement(kBookmarkNamespace, "applications");
    out.writeEmptyElement(kBookmarkNamespace, "application");
    out.writeAttribute("name", "znrun");
    out.writeAttribute("exec", "'znrun %f'");
    out.writeAttribute("modified", now);
    out.writeAttribute("count", "1");
    out.writeEndElement();  // applications
    out.writeEndElement();  // metadata
    out.writeEndElement();  // info
    out.writeEndElement();  // bookmark
}

// Copies the existing list token by token, leaving out an older bookmark of the same file, and
// puts ours last inside the root element. False when the old list is not well-formed XML.
bool copyWithOurs(QXmlStreamReader& in, QXmlStreamWriter& out, const QString& href,
                  const QString& mimeType) {
    // depth counts open elements; it is 1 directly inside the root element, so a bookmark starting
    // at depth 1 is a child of the root.
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            // An older entry for the same href is skipped whole, children and end tag included, so
            // depth is left unchanged; continue also keeps the token from being copied.
            if (depth == 1 && in.name() == u"bookmark" && in.attributes().value("href") == href) {
                in.skipCurrentElement();
                continue;
            }
            ++depth;
        } else if (in.isEndElement()) {
            // Depth back at 0 means the root's end tag: our bookmark is written before
            // writeCurrentToken copies that tag, which makes it the root's last child.
            if (--depth == 0) writeOurBookmark(out, href, mimeType);
        } else if (in.isStartDocument() || in.isEndDocument()) {
            // addRecentDocument has already called writeStartDocument, and writeEndDocument closes
            // the document.
            continue;  // the writer writes its own declaration
        }
        out.writeCurrentToken(in);
    }
    // A parse error also makes atEnd true and ends the loop, so hasError tells a broken list apart
    // from a normal end.
    return !in.hasError();
}

void writeNewList(QXmlStreamWriter& out, const QString& href, const QString& mimeType) {
    out.writeStartElement("xbel");
    out.writeAttribute("version", "1.0");
    out.writeNamespace(kBookmarkNamespace, "bookmark");
    out.writeNamespace(kMimeNamespace, "mime");
    writeOurBookmark(out, href, mimeType);
    out.writeEndElement();
}

}  // namespace

// Each variable counts only when it is set and not empty; with neither, the base is ".", giving
// ./.local/share/recently-used.xbel.
std::string recentDocumentsPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return std::string(dataHome) + "/recently-used.xbel";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/recently-used.xbel";
}

bool addRecentDocument(const std::string& path) {
    const QFileInfo document(QString::fromStdString(path));
    // The absolute path as a fully encoded file URL; copyWithOurs compares this exact text with
    // the existing hrefs, so the same file written in another encoding would not match.
    const QString href =
        QUrl::fromLocalFile(document.absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QString mimeType = QMimeDatabase().mimeTypeForFile(document).name();
    const QString listPath = QString::fromStdString(recentDocumentsPath());
    // Creates the list's folder when it is missing; a failure there shows up as a failed open
    // below.
    QDir().mkpath(QFileInfo(listPath).absolutePath());

    // QSaveFile writes to a temporary file and puts it in place of listPath only on commit, so the
    // old list can still be read through the separate QFile below while the new one is being
    // written.
    QSaveFile list(listPath);
    if (!list.open(QIODevice::WriteOnly)) return false;
    QXmlStreamWriter out(&list);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    QFile old(listPath);
    if (old.exists()) {
        // Returning here destroys the QSaveFile without a commit, which discards the temporary
        // file and leaves the old list as it was.
        if (!old.open(QIODevice::ReadOnly)) return false;
        QXmlStreamReader in(&old);
        if (!copyWithOurs(in, out, href, mimeType)) {
            // The old list is not well-formed: the partial new file is dropped and the old one
            // stays in place.
            list.cancelWriting();
            return false;
        }
    } else {
        writeNewList(out, href, mimeType);
    }
    out.writeEndDocument();
    // Commits only when the writer reported no error.
    return !out.hasError() && list.commit();
}

namespace {

void recentdocHandler(Machine& machine) {
    const OwnedString path = machine.popString();
    // A null or empty path does nothing; any other is passed through mapPath, and whether the list
    // was updated is not reported to the applet.
    if (!path.isNull() && !path.view().empty()) addRecentDocument(mapPath(path.view()));
    machine.setResultNone();
}

}  // namespace

void registerRecentDocumentBuiltins(HandlerTable& table) {
    bindHandlers(table, {{builtinIndex("recentdoc"), &recentdocHandler}});
}

}  // namespace zintra
