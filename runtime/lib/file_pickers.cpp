// The file pickers OpenFileDlg and SaveFileDlg, and the translation of an applet's filter text
// into the pairs the picker offers.
#include "runtime/lib/file_pickers.h"

#include <filesystem>

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "platform/code_page.h"
#include "platform/path_mapping.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/gui_host.h"
#include "runtime/lib/host.h"

namespace zintra {

namespace {

// The fixed pair, written as the platform's literal with its closing empty part.
constexpr std::u16string_view kAllDocuments = u"All Documents (*.*)|*.*||";
// The platform's filter buffer holds 256 characters, the terminator among them.
constexpr std::size_t kFilterBufferLength = 256;
// A shorter filter text cannot hold a description, a '|' and a pattern such as "*.x".
constexpr std::size_t kShortestFilter = 5;

QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void pickFile(Machine& m, PickerKind kind) {
    const OwnedString filter = m.popString();
    const std::vector<PickerFilter> filters = pickerFilters(filter.view());
    Host& host = Host::of(m);
    std::u16string chosen;
    if (host.consoleMode()) {
        // No one sees a dialog in console mode: the path is read as gets reads a line, with
        // the picker's title as the prompt; the end of the input is a cancel.
        chosen = host.readLine(kind == PickerKind::Open ? u"Open" : u"Save");
    } else {
        // A shutdown ends the dialog as a cancel, and a closed bridge answers "" at once.
        GuiHost& gui = GuiHost::of(m);
        host.send([&] { chosen = runFilePicker(gui.window(), kind, filters); });
        if (!chosen.empty()) chosen = appletPathOf(utf16ToUtf8(chosen));
    }
    m.setResultString(chosen);
}

void OpenFileDlgHandler(Machine& m) {
    pickFile(m, PickerKind::Open);
}

void SaveFileDlgHandler(Machine& m) {
    pickFile(m, PickerKind::Save);
}

}  // namespace

std::vector<PickerFilter> pickerFilters(std::u16string_view appletFilter) {
    std::u16string joined;
    if (appletFilter.size() >= kShortestFilter) {
        joined = appletFilter;
        joined += u'|';
    }
    joined += kAllDocuments;
    if (joined.size() > kFilterBufferLength - 1) joined.resize(kFilterBufferLength - 1);

    const std::u16string_view text = joined;
    std::vector<std::u16string_view> parts;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t bar = std::min(text.find(u'|', start), text.size());
        if (bar == start) break;
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<PickerFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back({std::u16string(parts[i]), std::u16string(parts[i + 1])});
    return filters;
}

QString qtNameFilter(const PickerFilter& filter) {
    QStringList patterns;
    for (const QString& part : toQString(filter.pattern).split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        patterns << (pattern == u"*.*" ? QStringLiteral("*") : pattern);
    }
    return toQString(filter.description) + QStringLiteral(" (") + patterns.join(QChar(u' ')) +
           QChar(u')');
}

std::u16string appletPathOf(const std::string& chosen) {
    namespace fs = std::filesystem;
    // The device root, where the path mapping places a path starting with '\'.
    std::string rootText = mapPath(std::string_view("/"));
    while (rootText.size() > 1 && rootText.back() == '/')
        rootText.pop_back();
    const fs::path root = fs::absolute(rootText).lexically_normal();
    const fs::path path = fs::path(chosen).lexically_normal();
    std::string applet = path.string();
    if (root != "/") {
        const fs::path inside = path.lexically_relative(root);
        const bool underRoot = !inside.empty() && *inside.begin() != "..";
        applet = underRoot ? "/" + inside.string()
                           : path.lexically_relative(fs::current_path()).string();
    }
    for (char& c : applet)
        if (c == '/') c = '\\';
    return utf8ToUtf16(applet);
}

std::u16string runFilePicker(QWidget* owner, PickerKind kind,
                             const std::vector<PickerFilter>& filters) {
    QFileDialog dialog(owner,
                       kind == PickerKind::Open ? QStringLiteral("Open") : QStringLiteral("Save"));
    // The descriptions are shown as the applet wrote them; Qt's pattern part stays hidden.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(kind == PickerKind::Open ? QFileDialog::AcceptOpen
                                                  : QFileDialog::AcceptSave);
    // Both pickers accept only an existing file, as the platform's two are asked to.
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList names;
    for (const PickerFilter& filter : filters)
        names << qtNameFilter(filter);
    if (!names.isEmpty()) dialog.setNameFilters(names);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    return files.first().toStdU16String();
}

void registerFilePickerBuiltins(HandlerTable& table) {
    bindHandlers(table, {{builtinIndex("OpenFileDlg"), &OpenFileDlgHandler},
                         {builtinIndex("SaveFileDlg"), &SaveFileDlgHandler}});
}

}  // namespace zintra
