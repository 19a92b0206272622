// The compiler dialog with real widgets and events: its controls, every command, the boxes a
// compile shows, and a compile that keeps the dialog painting while it runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>

#include <memory>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "compiler/applet_writer.h"
#include "compiler_ui/compiler_dialog.h"
#include "tests/compiler_ui/modal_answerer.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

using test::ModalAnswerer;
using test::ShownBox;
using test::waitFor;

// Control ids. The dialog names each widget "control" followed by its id, which is how control()
// finds it.
constexpr int kCompile = 1000;
constexpr int kBuildRun = 1001;
constexpr int kTarget = 1003;
constexpr int kRecent = 1004;
constexpr int kStorePath = 1005;
constexpr int kBrowseFile = 1012;
constexpr int kVersion = 1016;
constexpr int kDoc = 1017;
constexpr int kRunApplet = 1018;
constexpr int kExit = 1;

// A source that compiles without error.
constexpr const char* kGoodSource = "main()\n{\n    puts(\"hi\");\n}\n";
constexpr const char* kBadSource = "main()\n{\n    x = ;\n}\n";

class CompilerDialogTest : public test::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Both services are replaced by recorders, so no runtime starts and no browser opens;
        // tests check the two vectors instead.
        m_services.launchRuntime = [this](const QString& path) { m_launched.push_back(path); };
        m_services.openUrl = [this](const QUrl& url) { m_opened.push_back(url); };
    }

    // Built on first use from the current m_services and shown until exposed. Tests reset m_dialog
    // to get a fresh dialog, for instance after changing m_services.
    CompilerDialog& dialog() {
        if (!m_dialog) {
            m_dialog = std::make_unique<CompilerDialog>(m_services);
            m_dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        }
        return *m_dialog;
    }
    template <class Control>
    Control* control(int id) {
        // findChild returns nullptr when no widget has that name.
        return dialog().findChild<Control*>(QStringLiteral("control%1").arg(id));
    }
    void click(int id) { QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton); }
    // Clicks and waits until the compile it started, and the box after it, are over.
    void command(int id) {
        click(id);
        // If the dialog is still busy when waitFor gives up, this expectation fails but the test
        // carries on.
        EXPECT_TRUE(waitFor([this] { return !dialog().isBusy(); }));
    }
    void setTarget(const QString& text) { control<QLineEdit>(kTarget)->setText(text); }
    QString path(const std::string& name) const {
        return QString::fromStdString((m_dir / name).string());
    }

    DialogServices m_services;
    std::vector<QString> m_launched;
    std::vector<QUrl> m_opened;
    // Records every message box and file picker the dialog opens and answers each one, so no modal
    // waits for a user.
    ModalAnswerer m_modals;
    // Declared last, so it is destroyed first, while the recorders its services write to still
    // exist.
    std::unique_ptr<CompilerDialog> m_dialog;
};

TEST_F(CompilerDialogTest, HasTheControlsWithTheirIdsTextsAndKinds) {
    const struct {
        const char* name;
        const char* kind;
        const char* text;
    } controls[] = {
        {"control1017", "QPushButton", "Doc"},
        {"targetLabel", "QLabel", "Target"},
        {"control1003", "QLineEdit", ""},
        {"recentLabel", "QLabel", "Recent"},
        {"control1004", "QComboBox", ""},
        {"control1012", "QPushButton", "Browse File"},
        {"control1005", "QPushButton", "Store Path"},
        {"control1000", "QPushButton", "Compile"},
        {"control1001", "QPushButton", "Build/Run"},
        {"control1018", "QPushButton", "Run Applet"},
        {"control1016", "QLineEdit", "Version: 1.281"},
        {"control1", "QPushButton", "Exit"},
    };
    for (const auto& c : controls) {
        QWidget* widget = dialog().findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        // className gives the exact class, so a subclass of the expected widget would fail this
        // check.
        EXPECT_STREQ(widget->metaObject()->className(), c.kind) << c.name;
        EXPECT_TRUE(widget->isVisible()) << c.name;
        QString text;
        if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget)) text = combo->currentText();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }
    // The logo must be 150 by 40 in device-independent pixels, whatever the screen's scaling.
    EXPECT_EQ(dialog().findChild<QLabel*>("logo")->pixmap().deviceIndependentSize(),
              QSizeF(150, 40));
    EXPECT_TRUE(control<QPushButton>(kCompile)->isDefault());
    EXPECT_TRUE(control<QLineEdit>(kVersion)->isReadOnly());
    EXPECT_TRUE(control<QComboBox>(kRecent)->isEditable());
    EXPECT_EQ(control<QComboBox>(kRecent)->count(), 0);
    EXPECT_EQ(dialog().windowTitle(), "Zintra Compiler");
    // A window of its own, not the whole screen, and every control inside it.
    const QRect screen = dialog().screen()->availableGeometry();
    EXPECT_LT(dialog().width(), screen.width());
    EXPECT_LT(dialog().height(), screen.height());
    // Only direct children are checked, and each must lie wholly inside the dialog's rect.
    for (const QWidget* child : dialog().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(dialog().rect().contains(child->geometry()))
            << child->objectName().toStdString();
}

// Each row: what Target names, the command, and what the user then sees.
TEST_F(CompilerDialogTest, CompileAndBuildShowAtMostOneBoxWithTheRightCaption) {
    // Because blocked.app is a folder, building blocked.zn cannot write its applet. The last row
    // expects that to end quietly, with no box and no launch.
    std::filesystem::create_directories(m_dir / "blocked.app");  // a build cannot write there
    const struct {
        const char* name;
        const char* file;  // written with text into the scratch folder; nullptr: Target as is
        const char* text;
        int command;
        const char* caption;  // nullptr: no box
        const char* boxText;  // the box's text, or the start of it for compile errors
        bool launches;
    } cases[] = {
        {"empty Target, Compile", nullptr, "", kCompile, "Zintra Compiler", "Unable to open file",
         false},
        {"empty Target, Build/Run", nullptr, "", kBuildRun, "Zintra Compiler",
         "Unable to open file", false},
        {"missing file", nullptr, "missing.zn", kCompile, "Zintra Compiler", "Unable to open file",
         false},
        {"a folder", nullptr, ".", kBuildRun, "Zintra Compiler", "Unable to read file", false},
        {"syntax error, Compile", "bad.zn", kBadSource, kCompile, "Compile Failed", "Error:(3) ",
         false},
        {"syntax error, Build/Run", "bad.zn", kBadSource, kBuildRun, "Build Failed", "Error:(3) ",
         false},
        {"no main", "nomain.zn", "helper()\n{\n}\n", kCompile, "Compile Failed",
         "Error:(-1) file contains no 'main' function", false},
        {"good source, Compile", "good.zn", kGoodSource, kCompile, nullptr, nullptr, false},
        {"good source, Build/Run", "good.zn", kGoodSource, kBuildRun, nullptr, nullptr, true},
        {"applet cannot be written", "blocked.zn", kGoodSource, kBuildRun, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_modals.boxes.clear();
        m_launched.clear();
        // Clearing the records and earlier applets keeps each row's checks about that row alone.
        std::filesystem::remove(m_dir / "good.app");
        std::filesystem::remove(m_dir / "bad.app");
        // With no file given, non-empty text is a path in the scratch folder ("." is the folder
        // itself), and empty text leaves Target empty.
        const QString target = c.file ? QString::fromStdString(write(c.file, c.text))
                                      : (*c.text ? path(c.text) : QString());
        setTarget(target);
        command(c.command);
        if (c.caption) {
            // A compile shows one box or none, never a second one after it.
            ASSERT_EQ(m_modals.boxes.size(), 1u);
            EXPECT_EQ(m_modals.boxes[0].caption, c.caption);
            EXPECT_TRUE(m_modals.boxes[0].text.startsWith(c.boxText))
                << m_modals.boxes[0].text.toStdString();
            EXPECT_TRUE(m_modals.boxes[0].okOnly);
        } else {
            EXPECT_TRUE(m_modals.boxes.empty());
        }
        const std::string applet = appletPathFor(target.toStdString());
        if (c.launches) {
            ASSERT_EQ(m_launched.size(), 1u);
            EXPECT_EQ(m_launched[0].toStdString(), applet);
            EXPECT_TRUE(std::filesystem::is_regular_file(applet));
        } else {
            EXPECT_TRUE(m_launched.empty());
        }
        // Compile never writes an applet, and no failure leaves one behind.
        if (c.command == kCompile || c.caption) {
            EXPECT_FALSE(std::filesystem::exists(applet));
        }
    }
}

TEST_F(CompilerDialogTest, OneBoxForASyntaxErrorAndNoneOnceItIsFixed) {
    const std::string source = write("fix.zn", kBadSource);
    setTarget(QString::fromStdString(source));
    command(kCompile);
    ASSERT_EQ(m_modals.boxes.size(), 1u);
    EXPECT_EQ(m_modals.boxes[0].caption, "Compile Failed");
    write("fix.zn", kGoodSource);
    command(kCompile);
    // Still one box: the fixed source compiles without showing any.
    EXPECT_EQ(m_modals.boxes.size(), 1u);
}

TEST_F(CompilerDialogTest, StorePathAppendsNonEmptyTargetsAndRecentPutsOneBack) {
    auto* recent = control<QComboBox>(kRecent);
    setTarget("");
    click(kStorePath);
    // An empty Target is not stored.
    EXPECT_EQ(recent->count(), 0);

    setTarget("first.zn");
    click(kStorePath);
    click(kStorePath);
    setTarget("second.zn");
    click(kStorePath);
    // Storing the same Target twice keeps both copies, so Recent does not drop duplicates.
    ASSERT_EQ(recent->count(), 3);
    EXPECT_EQ(recent->itemText(0), "first.zn");
    EXPECT_EQ(recent->itemText(1), "first.zn");
    EXPECT_EQ(recent->itemText(2), "second.zn");
    EXPECT_EQ(recent->currentText(), "");  // storing does not choose

    // Choosing an item in the drop-down list, as a user does.
    recent->showPopup();
    QAbstractItemView* list = recent->view();
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    // Clicks the centre of the first row in the open list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(dialog().target(), "first.zn");
    setTarget("typed.zn");
    recent->setFocus();
    // Down moves Recent's current item, and Target follows whatever the combo box now shows.
    QTest::keyClick(recent, Qt::Key_Down);
    EXPECT_EQ(dialog().target(), recent->currentText());
    EXPECT_NE(dialog().target(), "typed.zn");
}

TEST_F(CompilerDialogTest, ALongTargetIsUsedAsItsFirst258Characters) {
    // A real source whose path is exactly 258 characters long, then 42 more typed after it.
    std::filesystem::path folder = m_dir;
    // Adds 100-character folders until at least 138 characters are used, so the file name below
    // can be sized to fit exactly.
    while (folder.string().size() < 258 - 120)
        folder /= std::string(100, 'd');
    std::filesystem::create_directories(folder);
    // The name fills what remains: 258 minus the folder, one separator and ".zn". With a
    // 160-character folder it has 94 'n's, and 160 + 1 + 94 + 3 = 258.
    std::string name = std::string(258 - folder.string().size() - 1 - 3, 'n') + ".zn";
    const std::filesystem::path source = folder / name;
    ASSERT_EQ(source.string().size(), 258u);
    std::ofstream(source) << kGoodSource;
    const QString typed = QString::fromStdString(source.string()) + QString(42, 'x');
    ASSERT_EQ(typed.size(), 300);

    setTarget(typed);
    // Target keeps only the first 258 characters. These name the real source, so the compile finds
    // it and shows no box.
    EXPECT_EQ(dialog().target(), typed.left(258));
    command(kCompile);
    EXPECT_TRUE(m_modals.boxes.empty());
    click(kStorePath);
    // Store Path stores the shortened text as well.
    EXPECT_EQ(control<QComboBox>(kRecent)->itemText(0), typed.left(258));
}

// Each row: the answer given to the picker, and the Target it leaves.
TEST_F(CompilerDialogTest, BrowseFileSetsTargetToThePickedPathOrEmptiesItOnCancel) {
    const QString source = QString::fromStdString(write("picked.zn", kGoodSource));
    const struct {
        QString answer;
        QString target;
    } cases[] = {{source, source}, {QString(), QString()}};
    for (const auto& c : cases) {
        setTarget("before.zn");
        // The next picker gets this answer, and an empty string answers as Cancel.
        m_modals.answerPicker(c.answer);
        click(kBrowseFile);
        EXPECT_EQ(dialog().target(), c.target);
    }
    ASSERT_EQ(m_modals.pickers.size(), 2u);
    EXPECT_EQ(m_modals.pickers[0].title, "Open");
    EXPECT_EQ(m_modals.pickers[0].filters, QStringList{"All Documents (*.*)"});
    // Only an existing file can be picked.
    EXPECT_EQ(m_modals.pickers[0].mode, QFileDialog::ExistingFile);
}

TEST_F(CompilerDialogTest, RunAppletStartsTheRuntimeOnThePickedAppletAndNothingOnCancel) {
    // The content is not an applet; Run Applet only passes the picked path on to launchRuntime.
    const QString applet = QString::fromStdString(write("picked.app", "applet"));
    m_modals.answerPicker(QString());
    click(kRunApplet);
    EXPECT_TRUE(m_launched.empty());
    m_modals.answerPicker(applet);
    click(kRunApplet);
    // One launch, for the second answer only.
    EXPECT_EQ(m_launched, std::vector<QString>{applet});
    ASSERT_EQ(m_modals.pickers.size(), 2u);
    EXPECT_EQ(m_modals.pickers[0].title, "Open");
    EXPECT_EQ(m_modals.pickers[0].filters,
              (QStringList{"Zintra Applet (*.app)", "All Documents (*.*)"}));
    EXPECT_TRUE(m_modals.boxes.empty());
}

// Each row: the guide's possible places (written or not) and which one Doc opens.
TEST_F(CompilerDialogTest, DocOpensTheFirstGuideThatExistsAndSaysNothingOtherwise) {
    const std::string first = write("first.html", "<html></html>");
    const std::string second = write("second.html", "<html></html>");
    const std::string missing = (m_dir / "missing.html").string();
    const struct {
        std::vector<std::string> places;
        std::string opened;  // empty: nothing
    } cases[] = {{{missing, second}, second}, {{first, second}, first}, {{missing}, ""}, {{}, ""}};
    for (const auto& c : cases) {
        // Set before the reset, so the next dialog() builds its dialog with these places.
        m_services.userGuidePaths = c.places;
        m_dialog.reset();
        m_opened.clear();
        click(kDoc);
        if (c.opened.empty()) {
            EXPECT_TRUE(m_opened.empty());
        } else {
            EXPECT_EQ(m_opened,
                      std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(c.opened))});
        }
    }
    EXPECT_TRUE(m_modals.boxes.empty());
}

// Each row: one way out. All of them end the dialog (its program then exits with 0).
TEST_F(CompilerDialogTest, ExitEscapeAndTheCloseButtonEndTheDialog) {
    const std::vector<std::function<void()>> ways = {
        [this] { click(kExit); },
        [this] { QTest::keyClick(control<QLineEdit>(kTarget), Qt::Key_Escape); },
        [this] { dialog().close(); },
    };
    // Each way runs on a fresh dialog, built when dialog() is next called after the reset.
    for (std::size_t i = 0; i < ways.size(); ++i) {
        m_dialog.reset();
        int finished = 0;
        // Connected to the new dialog, so a count of 1 shows that finished was emitted exactly
        // once.
        QObject::connect(&dialog(), &QDialog::finished, [&finished] { ++finished; });
        ways[i]();
        EXPECT_EQ(finished, 1) << "way " << i;
        EXPECT_FALSE(dialog().isVisible()) << "way " << i;
    }
}

TEST_F(CompilerDialogTest, EnterInTargetCompiles) {
    setTarget(QString::fromStdString(write("enter.zn", kBadSource)));
    // Return in Target triggers the default button, Compile.
    QTest::keyClick(control<QLineEdit>(kTarget), Qt::Key_Return);
    // The key press does not go through command(), so this waits for both the end of the compile
    // and its box.
    EXPECT_TRUE(waitFor([this] { return !dialog().isBusy() && !m_modals.boxes.empty(); }));
    ASSERT_EQ(m_modals.boxes.size(), 1u);
    EXPECT_EQ(m_modals.boxes[0].caption, "Compile Failed");
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets every event, paints included, go on to the dialog.
        return false;
    }
};

// The compile is held on its worker thread until the test lets it go, so the test sees the
// dialog during the compile for as long as it likes.
TEST_F(CompilerDialogTest, WhileACompileRunsTheDialogPaintsShowsTheBusyCursorAndTakesNoCommand) {
    const std::string source = write("slow.zn", kBadSource);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Runs on the worker before compiling and blocks it until release is set, so the dialog stays
    // busy through the checks below.
    m_services.beforeCompile = [released] { released.wait(); };
    setTarget(QString::fromStdString(source));
    auto* recent = control<QComboBox>(kRecent);
    PaintCounter counter;
    dialog().installEventFilter(&counter);

    click(kCompile);
    // No early return from here on: the worker waits for the release below.
    EXPECT_TRUE(dialog().isBusy());
    const QCursor* cursor = QApplication::overrideCursor();
    // The busy cursor is an application-wide override cursor.
    EXPECT_TRUE(cursor && cursor->shape() == Qt::WaitCursor);
    counter.paints = 0;
    dialog().update();
    // A paint arriving within two seconds shows the event loop keeps running while the worker is
    // held.
    EXPECT_TRUE(waitFor([&counter] { return counter.paints > 0; }, 2000));
    // Every command during the compile must be ignored. Store Path adds nothing, a second Compile
    // and Build/Run start nothing, and none of Escape, close or Exit ends the dialog.
    click(kStorePath);
    click(kCompile);
    click(kBuildRun);
    QTest::keyClick(control<QLineEdit>(kTarget), Qt::Key_Escape);
    dialog().close();
    click(kExit);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_TRUE(dialog().isBusy());
    EXPECT_EQ(recent->count(), 0);

    // Lets the worker go on; without this the compile never ends.
    release.set_value();
    ASSERT_TRUE(waitFor([this] { return !dialog().isBusy(); }));
    // The override cursor is gone once the compile is over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(m_modals.boxes.size(), 1u);  // the second Compile and the Build/Run were refused
    EXPECT_EQ(m_modals.boxes[0].caption, "Compile Failed");
    EXPECT_TRUE(dialog().isVisible());
    // The counter is a local, and the dialog outlives it in the fixture, so the filter must come
    // off before the counter is destroyed.
    dialog().removeEventFilter(&counter);
}

TEST_F(CompilerDialogTest, RecentIsEmptyInEveryNewDialog) {
    setTarget("kept.zn");
    click(kStorePath);
    EXPECT_EQ(control<QComboBox>(kRecent)->count(), 1);
    m_dialog.reset();
    // Recent is not kept across dialogs, so the new one starts empty.
    EXPECT_EQ(control<QComboBox>(kRecent)->count(), 0);
}

}  // namespace
}  // namespace zintra
