// The file-type association: the eight registry values, and the desktop's files written into a
// data folder of the test's own and read back, by us and by the desktop's own tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include "compiler_ui/desktop_association.h"
#include "compiler_ui/registry_association.h"
#include "platform/code_page.h"
#include "platform/registry_store.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

// Pairs a key under HKEY_CLASSES_ROOT with the default value it must hold once
// writeRegistryAssociation has run.
struct KeyText {
    const char16_t* key;
    const char16_t* text;
};

// The eight keys that both registry tests compare. Each holds a plain string, so defaultValue
// returns it exactly as stored, without its terminator.
constexpr KeyText kExpectedKeys[] = {
    {u"znapp\\Shell\\Open\\Command", u"\\windows\\znrun.exe %1"},
    {u"znsrc\\Shell\\Open\\Command", u"\\zintra\\zncomp.exe %1"},
    {u"znapp\\DefaultIcon", u"\\windows\\znrun.exe,-112"},
    {u"znsrc\\DefaultIcon", u"\\windows\\znrun.exe,-129"},
    {u".app", u"znapp"},
    {u"znapp", u"Zintra Applet"},
    {u".zn", u"znsrc"},
    {u"znsrc", u"Zintra Src"},
};

// The default value of a key under HKEY_CLASSES_ROOT, without its terminator; "?" when the
// value is not a string.
std::u16string defaultValue(RegistryStore& store, std::u16string_view key) {
    std::vector<std::uint8_t> data;
    std::int32_t type = 0;
    const RegistryKeyId id = store.createKey(reg::kClassesRoot, key);
    if (store.queryValue(id, u"", 1024, data, &type) != reg::kSuccess) return u"<none>";
    if (type != reg::kTypeString) return u"?";
    std::u16string text = decodeUtf16Le(data);
    // Only one trailing NUL is dropped. A value stored with a two-byte terminator, as in
    // AnotherProgramsChangesAreSetBack, decodes to a single u'\0' at its end.
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

using RegistryAssociation = test::ScratchFolderTest;

TEST_F(RegistryAssociation, TheEightValuesAfterOneStartAndUnchangedAfterTwo) {
    RegistryStore store((m_dir / "registry.sqlite3").string());
    // The second pass shows the writer can be repeated: calling it again must leave all eight
    // values as the first call set them.
    for (int start = 1; start <= 2; ++start) {
        writeRegistryAssociation(store);
        for (const KeyText& expected : kExpectedKeys)
            EXPECT_EQ(defaultValue(store, expected.key), expected.text) << "start " << start;
    }
}

TEST_F(RegistryAssociation, AnotherProgramsChangesAreSetBack) {
    RegistryStore store((m_dir / "registry.sqlite3").string());
    writeRegistryAssociation(store);
    // "otherapp" in UTF-16LE, followed by two zero bytes as the string's terminator, so
    // defaultValue strips them and returns "otherapp".
    const std::string other = encodeUtf16Le(u"otherapp") + std::string(2, '\0');
    // These keys are spelled with other capitals than in kExpectedKeys. The assertion below, which
    // reads ".app" as "otherapp", shows that the store matches key names regardless of case, so
    // these writes really do overwrite the association.
    for (const char16_t* key : {u".APP", u"znapp\\shell\\open\\command"}) {
        store.setValue(
            store.createKey(reg::kClassesRoot, key), u"", reg::kTypeString,
            std::span(reinterpret_cast<const std::uint8_t*>(other.data()), other.size()));
    }
    ASSERT_EQ(defaultValue(store, u".app"), u"otherapp");
    // The second write must restore both changed values, not only add values that are missing.
    writeRegistryAssociation(store);
    for (const KeyText& expected : kExpectedKeys)
        EXPECT_EQ(defaultValue(store, expected.key), expected.text);
}

TEST_F(RegistryAssociation, AStoreThatCannotOpenIsNoProblem) {
    // A regular file stands where the store's folder would be. The database path below therefore
    // cannot be created, and the store stays closed.
    std::ofstream(m_dir / "not-a-folder") << "x";
    RegistryStore store((m_dir / "not-a-folder" / "registry.sqlite3").string());
    writeRegistryAssociation(store);  // must simply return
    EXPECT_FALSE(store.isOpen());
}

class DesktopAssociation : public test::ScratchFolderTest {
  protected:
    // The data folder handed to writeDesktopAssociation. It lies inside the scratch folder, so
    // nothing outside the test is touched.
    QString dataHome() const { return QString::fromStdString((m_dir / "data").string()); }
    QString read(const QString& relative) const {
        QFile file(dataHome() + '/' + relative);
        // A missing or unreadable file reads as an empty string, so checks on it fail instead of
        // throwing.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The lines of a desktop entry's [Desktop Entry] group as key and value.
    std::map<QString, QString> entry(const QString& name) const {
        std::map<QString, QString> fields;
        for (const QString& line : read("applications/" + name).split('\n')) {
            const qsizetype equals = line.indexOf('=');
            // equals > 0 skips lines without '=' (indexOf gives -1), such as "[Desktop Entry]",
            // and lines that start with '='. A key given twice keeps its last value.
            if (equals > 0) fields[line.left(equals)] = line.mid(equals + 1);
        }
        return fields;
    }
    // Both program paths contain a space, so the Exec lines must quote them.
    const DesktopPrograms m_programs{"/opt/zin tra/bin/zncomp", "/opt/zin tra/bin/znrun"};
};

TEST_F(DesktopAssociation, DesktopEntriesOpenSourcesInTheCompilerAndAppletsInTheRuntime) {
    writeDesktopAssociation(dataHome(), m_programs);
    const struct {
        const char* file;
        const char* exec;
        const char* mimeType;
        const char* icon;
    } cases[] = {
        {"zintra-zncomp.desktop", "\"/opt/zin tra/bin/zncomp\" %f", "text/x-zintra-source;",
         "zintra-zncomp"},
        {"zintra-znrun.desktop", "\"/opt/zin tra/bin/znrun\" %f", "application/x-zintra-applet;",
         "zintra-znrun"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // fields.at throws for a missing key, and gtest reports that as a failure of this test.
        const auto fields = entry(c.file);
        ASSERT_TRUE(read("applications/" + QString(c.file)).startsWith("[Desktop Entry]\n"));
        EXPECT_EQ(fields.at("Type"), "Application");
        EXPECT_EQ(fields.at("Exec"), c.exec);
        EXPECT_EQ(fields.at("MimeType"), c.mimeType);
        EXPECT_EQ(fields.at("Icon"), c.icon);
        // Each entry's Icon name must also have an SVG file under the hicolor scalable apps
        // folder.
        EXPECT_TRUE(
            read(QString("icons/hicolor/scalable/apps/%1.svg").arg(c.icon)).contains("<svg"));
    }
}

// Each row: a program path and the Exec argument that names it, per the desktop entry format.
TEST(DesktopExecArgument, QuotesAndEscapesWhatTheFormatReserves) {
    // Every backslash is doubled in these C++ literals. Read as text, "$" and a double quote each
    // get one backslash inside the quotes. The desktop entry format then escapes string values
    // once more, which doubles that backslash again and turns a literal backslash into four. "%"
    // becomes "%%" because "%" starts field codes such as %f.
    const struct {
        const char* program;
        const char* argument;
    } cases[] = {
        {"/usr/bin/zncomp", "\"/usr/bin/zncomp\""},
        {"/home/a b/zncomp", "\"/home/a b/zncomp\""},
        {"/x$y/zncomp", "\"/x\\\\$y/zncomp\""},
        {"/q\"uote/zncomp", "\"/q\\\\\"uote/zncomp\""},
        {"/back\\slash/zncomp", "\"/back\\\\\\\\slash/zncomp\""},
        {"/100%/zncomp", "\"/100%%/zncomp\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArgument(c.program).toStdString(), c.argument) << c.program;
}

TEST_F(DesktopAssociation, TheMimePackageDescribesBothTypes) {
    writeDesktopAssociation(dataHome(), m_programs);
    QXmlStreamReader xml(read("mime/packages/zintra.xml"));
    struct Type {
        QString comment, glob, parent, icon, magic;
    };
    std::map<QString, Type> types;
    QString current;
    while (!xml.atEnd()) {
        // Only start elements matter. End tags, text and the document start are skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        // current names the mime-type element being read, so each later child's attribute is filed
        // under that type.
        if (name == QLatin1String("mime-type")) current = attributes.value("type").toString();
        if (name == QLatin1String("glob"))
            types[current].glob = attributes.value("pattern").toString();
        if (name == QLatin1String("sub-class-of"))
            types[current].parent = attributes.value("type").toString();
        if (name == QLatin1String("icon"))
            types[current].icon = attributes.value("name").toString();
        if (name == QLatin1String("match"))
            types[current].magic = attributes.value("type").toString() + ":" +
                                   attributes.value("offset").toString() + ":" +
                                   attributes.value("value").toString();
        // readElementText consumes the comment up to its end tag, and the loop goes on after it.
        if (name == QLatin1String("comment")) types[current].comment = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Looked up with operator[], so a type missing from the package yields empty fields and the
    // expectations below fail rather than crash.
    const Type& applet = types["application/x-zintra-applet"];
    EXPECT_EQ(applet.comment, "Zintra Applet");
    EXPECT_EQ(applet.glob, "*.app");
    EXPECT_EQ(applet.magic, "little32:0:1975");
    const Type& source = types["text/x-zintra-source"];
    EXPECT_EQ(source.comment, "Zintra Src");
    EXPECT_EQ(source.glob, "*.zn");
    EXPECT_EQ(source.parent, "text/plain");
    // The icon name of each type must name an SVG file under mimetypes whose root element is svg.
    for (const QString& icon : {applet.icon, source.icon}) {
        QXmlStreamReader svg(read("icons/hicolor/scalable/mimetypes/" + icon + ".svg"));
        ASSERT_TRUE(svg.readNextStartElement()) << icon.toStdString();
        EXPECT_EQ(svg.name(), QLatin1String("svg"));
    }
}

// The desktop's own reading: update-mime-database compiles the package and Qt's MIME database,
// pointed at the test's data folder, recognises both types, an applet also by its content.
TEST_F(DesktopAssociation, TheDesktopRecognisesSourcesAndAppletsByNameAndAppletsByContent) {
    // The cache and globs2 checked below come from this tool, so the test cannot run without it.
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    // Qt's MIME database reads XDG_DATA_HOME, so setting it here points the database at the test's
    // data folder for the compiled types.
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    writeDesktopAssociation(dataHome(), m_programs);
    ASSERT_TRUE(QFile::exists(dataHome() + "/mime/mime.cache"));
    EXPECT_TRUE(read("mime/globs2").contains("text/x-zintra-source:*.zn"));
    EXPECT_TRUE(read("mime/globs2").contains("application/x-zintra-applet:*.app"));

    // The length 21 is given explicitly because the bytes include zeros: four leading bytes plus
    // the 17 characters of "rest of an applet". A string built from a bare const char* would end
    // at the first zero.
    const std::string appletBytes(
        "\xb7\x07\x00\x00"
        "rest of an applet",
        21);
    // The file name has no extension, so only the content match can identify it as an applet.
    std::ofstream(m_dir / "renamed-applet", std::ios::binary) << appletBytes;
    std::ofstream(m_dir / "hello.zn") << "main() { }\n";
    const QMimeDatabase mime;
    const QString folder = QString::fromStdString(m_dir.string());
    EXPECT_EQ(mime.mimeTypeForFile(folder + "/renamed-applet").name(),
              "application/x-zintra-applet");
    const QMimeType source = mime.mimeTypeForFile(folder + "/hello.zn");
    EXPECT_EQ(source.name(), "text/x-zintra-source");
    EXPECT_TRUE(source.inherits("text/plain"));
}

TEST_F(DesktopAssociation, ChangedOrRemovedFilesAreRepairedAndUnchangedOnesLeftAlone) {
    writeDesktopAssociation(dataHome(), m_programs);
    const QString entryPath = dataHome() + "/applications/zintra-zncomp.desktop";
    const QString iconPath = dataHome() + "/icons/hicolor/scalable/apps/zintra-znrun.svg";
    const QString packagePath = dataHome() + "/mime/packages/zintra.xml";
    const QString original = read("applications/zintra-zncomp.desktop");
    {
        QFile entryFile(entryPath);
        ASSERT_TRUE(entryFile.open(QIODevice::WriteOnly));
        entryFile.write("[Desktop Entry]\nExec=someone-else %f\n");
    }
    ASSERT_TRUE(QFile::remove(iconPath));
    const auto before = std::filesystem::last_write_time(packagePath.toStdString());
    // Moving the package's time back an hour lets the final check tell a rewrite apart from a file
    // left alone, even where timestamps are coarse.
    std::filesystem::last_write_time(packagePath.toStdString(), before - std::chrono::hours(1));

    writeDesktopAssociation(dataHome(), m_programs);
    EXPECT_EQ(read("applications/zintra-zncomp.desktop"), original);
    EXPECT_TRUE(QFile::exists(iconPath));
    // The package still has the time set above, so it was not rewritten, while the edited entry
    // and the removed icon were restored.
    EXPECT_EQ(std::filesystem::last_write_time(packagePath.toStdString()),
              before - std::chrono::hours(1));
}

TEST_F(DesktopAssociation, AFolderThatCannotBeWrittenIsNoProblem) {
    // A regular file named "data" sits where the data folder must go, so nothing can be written
    // beneath it.
    std::ofstream(m_dir / "data") << "a file where the folder should be";
    writeDesktopAssociation(dataHome(), m_programs);  // must simply return
    // The writer neither fails the test nor replaces this file with a folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(m_dir / "data"));
}

}  // namespace
}  // namespace zintra
