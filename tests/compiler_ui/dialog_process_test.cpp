// zncomp and zncomp-dialog as the desktop starts them: separate processes with a data folder,
// registry and runtime folder of the test's own.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "compiler_ui/single_instance.h"
#include "platform/code_page.h"
#include "platform/registry_store.h"
#include "tests/compiler_ui/modal_answerer.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

// Programs under test are run from the build tree's bin folder. The trailing slash lets a program
// name be appended directly, as start and the desktop-entry check both do.
const QString kBin = QStringLiteral(ZINTRA_BINARY_DIR "/bin/");

// The fixture gives each test's child processes only the scratch folder for data and registry, and
// a temporary folder for the runtime socket. Its processes therefore cannot reach the user's
// desktop or another test's dialog.
class DialogProcess : public test::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        m_folder = QString::fromStdString(m_dir.string());
        m_environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the dialog open without a real display; tests that need the
        // no-display path remove this variable again before starting.
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The single-instance socket lives under XDG_RUNTIME_DIR, which is why socket() is built
        // from the same folder.
        m_environment.insert("XDG_RUNTIME_DIR", m_runtimeFolder.path());
        m_environment.insert("XDG_DATA_HOME", m_folder + "/data");
        m_environment.insert("ZINTRA_REGISTRY", m_folder + "/registry.sqlite3");
    }
    // Every process started through start is killed and waited for, so a dialog that stays up
    // cannot outlive its test or keep its socket alive into the next one.
    void TearDown() override {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }
    // unique_ptr keeps each QProcess at a fixed address while the vector grows, so references
    // returned to earlier loop iterations stay valid. The environment is copied at the call, so
    // later edits to m_environment affect only later starts.
    QProcess& start(const QString& program, const QStringList& arguments) {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.setProcessEnvironment(m_environment);
        process.start(kBin + program, arguments);
        EXPECT_TRUE(process.waitForStarted());
        return process;
    }
    QString socket() const { return m_runtimeFolder.path() + "/zintra-compiler"; }
    // A dialog is up once its socket answers.
    bool dialogUp() const {
        return test::waitFor([this] {
            // The socket file alone is not enough, since a killed dialog leaves it behind; only a
            // successful hand-over of an empty path shows that a listener answers.
            return QFile::exists(socket()) && SingleInstance(socket()).passToRunning({});
        });
    }

    QString m_folder;
    QTemporaryDir m_runtimeFolder;  // short: a socket's path has room for about 100 bytes
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The association is read as soon as the dialog answers, so it must already be written by the time
// the dialog listens.
TEST_F(DialogProcess, ZncompOpensTheDialogWhichWritesTheAssociationFirst) {
    QProcess& first = start("zncomp", {});
    ASSERT_TRUE(dialogUp());
    EXPECT_EQ(first.state(), QProcess::Running);

    QFile entry(m_folder + "/data/applications/zintra-zncomp.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The Exec line must name the program by its quoted absolute path in the build tree, followed
    // by %f for the opened file.
    EXPECT_TRUE(entry.readAll().contains("Exec=\"" + kBin.toUtf8() + "zncomp\" %f"));
    EXPECT_TRUE(QFile::exists(m_folder + "/data/mime/packages/zintra.xml"));
    RegistryStore store((m_folder + "/registry.sqlite3").toStdString());
    std::vector<std::uint8_t> data;
    ASSERT_EQ(store.queryValue(store.createKey(reg::kClassesRoot, u".zn"), u"", 100, data),
              reg::kSuccess);
    // The default value of .zn is stored as UTF-16LE with its terminating null, hence six units:
    // "znsrc" plus the zero.
    EXPECT_EQ(decodeUtf16Le(data), std::u16string(u"znsrc\0", 6));
}

// Each later start hands over and ends at once with 0; the first stays.
TEST_F(DialogProcess, ASecondStartBringsTheFirstForwardAndEnds) {
    QProcess& first = start("zncomp", {});
    ASSERT_TRUE(dialogUp());
    // Both an empty argument list and a file argument are handed to the same first dialog.
    for (const QStringList& arguments : {QStringList{}, QStringList{"other.zn"}}) {
        QProcess& second = start("zncomp", arguments);
        // The bounded wait makes a second start that hangs, instead of handing over, fail rather
        // than stall the suite.
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(DialogProcess, AStartAfterTheFirstDialogDiedOpensANewOne) {
    QProcess& first = start("zncomp-dialog", {});
    ASSERT_TRUE(dialogUp());
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(socket()));  // left behind by the killed dialog

    QProcess& next = start("zncomp-dialog", {"again.zn"});
    ASSERT_TRUE(dialogUp());
    // A 300 ms wait that does not end shows the new dialog stayed up rather than handing over to
    // the dead socket and exiting.
    EXPECT_FALSE(next.waitForFinished(300));
    EXPECT_EQ(next.state(), QProcess::Running);
}

// Each row: arguments and what zncomp does without any display.
TEST_F(DialogProcess, WithoutADisplayZncompExplainsInsteadOfOpeningTheDialog) {
    // Removing all three variables leaves Qt no platform to open the dialog on.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        m_environment.remove(name);
    const struct {
        QStringList arguments;
        int code;
        bool usageOnOutput;
    } cases[] = {{{}, 0, true}, {{"hello.zn"}, 2, false}};
    for (const auto& c : cases) {
        QProcess& process = start("zncomp", c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), c.code);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(err.contains("no display for the compiler dialog"));
        EXPECT_EQ(out.contains("usage: zncomp"), c.usageOnOutput);
        EXPECT_EQ(err.contains("usage: zncomp"), !c.usageOnOutput);
    }
}

// A code page iconv does not know stops zncomp at start, with a display or without: the dialog
// says why and never comes up, and nothing is written to the association.
TEST_F(DialogProcess, AnUnknownCodePageStopsTheDialogBeforeItOpens) {
    m_environment.insert("ZINTRA_CODEPAGE", "CP-NONE");
    QProcess& withDisplay = start("zncomp", {});
    QByteArray said;
    // Standard error is appended across polls because the message may arrive over several reads.
    ASSERT_TRUE(test::waitFor([&] {
        said += withDisplay.readAllStandardError();
        return said.contains("zncomp: ZINTRA_CODEPAGE=CP-NONE: not a code page iconv knows");
    }));
    // No socket and no desktop entry may exist once the message is out, so the code page is
    // checked before the dialog listens or writes the association.
    EXPECT_FALSE(QFile::exists(socket()));
    EXPECT_FALSE(QFile::exists(m_folder + "/data/applications/zintra-zncomp.desktop"));

    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        m_environment.remove(name);
    QProcess& withoutDisplay = start("zncomp", {});
    ASSERT_TRUE(withoutDisplay.waitForFinished(10000));
    // Without a display, the unknown code page ends zncomp with code 1, distinct from the 2 given
    // for a missing display with a file.
    EXPECT_EQ(withoutDisplay.exitCode(), 1);
    EXPECT_TRUE(withoutDisplay.readAllStandardError().contains(
        "zncomp: ZINTRA_CODEPAGE=CP-NONE: not a code page iconv knows"));
}

// The command-line program must not pull in the window library.
TEST_F(DialogProcess, ZncompLinksNoQtLibrary) {
    // ldd lists the shared libraries zncomp loads; any name containing Qt fails the test and
    // prints the whole list.
    QProcess ldd;
    ldd.start("ldd", {kBin + "zncomp"});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    // Requiring libc first keeps an empty or failed ldd output from passing the Qt check.
    EXPECT_TRUE(libraries.contains("libc.so"));
    EXPECT_FALSE(libraries.contains("Qt")) << libraries.toStdString();
}

TEST_F(DialogProcess, TheScreenshotOptionSavesTheDialogAsPng) {
    const QString file = m_folder + "/dialog.png";
    // A screenshot run ends by itself, so the test waits for it to finish rather than using
    // dialogUp, with a longer limit to allow for rendering.
    QProcess& process = start("zncomp-dialog", {"--screenshot", file, "examples/hello.zn"});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    // Sizes above 150 pixels show that a whole dialog was drawn, not an empty image.
    EXPECT_GT(image.width(), 150);
    EXPECT_GT(image.height(), 150);
    EXPECT_FALSE(QFile::exists(socket()));  // a screenshot is no running dialog
}

using SingleInstanceTest = test::ScratchFolderTest;

// With no listener, passToRunning returns false. Once first listens, each path must arrive exactly
// once and unchanged, including the empty one and one with spaces and non-ASCII letters.
TEST_F(SingleInstanceTest, ALaterStartHandsItsPathToTheFirstAndNoneWithoutOne) {
    const QTemporaryDir folder;  // short: a socket's path has room for about 100 bytes
    const QString name = folder.path() + "/socket";
    EXPECT_FALSE(SingleInstance(name).passToRunning("nobody.zn"));
    SingleInstance first(name);
    std::vector<QString> received;
    ASSERT_TRUE(first.listen([&received](const QString& path) { received.push_back(path); }));
    for (const QString& path : {QString("later.zn"), QString(), QString("/a b/\u00e9t\u00e9.zn")}) {
        received.clear();
        EXPECT_TRUE(SingleInstance(name).passToRunning(path));
        // The listener callback fills received from the event loop, so waitFor's event processing
        // is what delivers each path.
        EXPECT_TRUE(test::waitFor([&received] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<QString>{path});
    }
}

}  // namespace
}  // namespace zintra
