// cmake --install into a fresh prefix: the programs, the desktop entries naming them, the MIME
// package and the icons, and the desktop's caches made for that prefix.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

using Install = test::ScratchFolderTest;

// cmake installs the build tree into a prefix under the scratch folder with a two-minute limit,
// and its error output is printed if it fails.
TEST_F(Install, PutsEveryPartOfTheDesktopAssociationUnderThePrefix) {
    const QString prefix = QString::fromStdString((m_dir / "prefix").string());
    QProcess install;
    install.start(ZINTRA_CMAKE, {"--install", ZINTRA_BINARY_DIR, "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const char* expected[] = {
        "bin/zncomp",
        "bin/zncomp-dialog",
        "bin/znrun",
        "libexec/zintra/znrun-qt",
        "share/applications/zintra-zncomp.desktop",
        "share/applications/zintra-znrun.desktop",
        "share/mime/packages/zintra.xml",
        "share/icons/hicolor/scalable/apps/zintra-zncomp.svg",
        "share/icons/hicolor/scalable/apps/zintra-znrun.svg",
        "share/icons/hicolor/scalable/mimetypes/application-x-zintra-applet.svg",
        "share/icons/hicolor/scalable/mimetypes/text-x-zintra-source.svg",
    };
    for (const char* file : expected)
        EXPECT_TRUE(QFile::exists(prefix + '/' + file)) << file;
    // Only the four programs must be executable; the desktop entries, MIME package and icons need
    // only exist.
    for (const char* program :
         {"bin/zncomp", "bin/zncomp-dialog", "bin/znrun", "libexec/zintra/znrun-qt"})
        EXPECT_TRUE(QFileInfo(prefix + '/' + program).isExecutable()) << program;

    const struct {
        const char* entry;
        const char* program;
    } entries[] = {{"zintra-zncomp", "zncomp"}, {"zintra-znrun", "znrun"}};
    for (const auto& e : entries) {
        QFile file(prefix + "/share/applications/" + e.entry + ".desktop");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << e.entry;
        // The newlines on both sides match the whole Exec line, so an entry that still points into
        // the build tree or lacks the quotes fails.
        EXPECT_TRUE(file.readAll().contains(
            ("\nExec=\"" + prefix + "/bin/" + e.program + "\" %f\n").toUtf8()))
            << e.entry;
    }
    // mime.cache is produced only when update-mime-database is on PATH, so it is required only
    // then.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(QFile::exists(prefix + "/share/mime/mime.cache"));
    }
}

}  // namespace
}  // namespace zintra
