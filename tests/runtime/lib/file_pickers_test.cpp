// The file pickers: the filter translation on its own, the path handed back to the applet, and
// the real dialog on the offscreen platform driven by key presses (choose, cancel, refuse).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/code_page.h"
#include "platform/path_mapping.h"
#include "runtime/lib/file_pickers.h"

namespace zintra {

void PrintTo(const PickerFilter& f, std::ostream* out) {
    *out << '{' << utf16ToUtf8(f.description) << " | " << utf16ToUtf8(f.pattern) << '}';
}

namespace test {
namespace {

namespace fs = std::filesystem;

struct FilterCase {
    std::u16string appletFilter;
    std::vector<PickerFilter> offered;
};

const PickerFilter kAll = {u"All Documents (*.*)", u"*.*"};

TEST(PickerFilters, TranslatesTheAppletsText) {
    const std::u16string d250(250, u'd');
    const FilterCase cases[] = {
        {u"", {kAll}},
        {u"a|*b", {kAll}},  // four characters: no filter
        {u"Text (*.txt)|*.txt", {{u"Text (*.txt)", u"*.txt"}, kAll}},
        {u"A|*.a|B|*.b;*.c", {{u"A", u"*.a"}, {u"B", u"*.b;*.c"}, kAll}},
        // An empty part ends the platform's list, so a closing '|' hides the fixed pair.
        {u"Text|*.txt|", {{u"Text", u"*.txt"}}},
        {u"|*.txt|x", {}},
        // A description without its pattern takes the next part as its pattern.
        {u"Odd|*.o|Lonely", {{u"Odd", u"*.o"}, {u"Lonely", u"All Documents (*.*)"}}},
        // 250 + 4 characters and a '|' fill 255 of the 256: the fixed pair is cut off.
        {d250 + u"|*.x", {{d250, u"*.x"}}},
        {std::u16string(300, u'x'), {}},
        {u"Text|*.txt", {{u"Text", u"*.txt"}, kAll}},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(pickerFilters(c.appletFilter), c.offered) << utf16ToUtf8(c.appletFilter);
}

TEST(PickerFilters, QtNameFilters) {
    struct Case {
        PickerFilter filter;
        QString qt;
    };
    const Case cases[] = {
        {{u"Text (*.txt)", u"*.txt"}, "Text (*.txt) (*.txt)"},
        {kAll, "All Documents (*.*) (*)"},
        {{u"Pictures", u"*.bmp;*.png"}, "Pictures (*.bmp *.png)"},
        {{u"X", u" *.a ; *.b ;"}, "X (*.a *.b)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtNameFilter(c.filter), c.qt);
}

class RootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zintra-pick-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "root" / "sub");
        fs::create_directories(m_folder / "outside");
        for (const char* name : {"root/a.txt", "root/sub/b.txt", "outside/c.txt"})
            std::ofstream(m_folder / name) << name;
    }
    void TearDown() override {
        ::unsetenv("ZINTRA_ROOT");
        fs::remove_all(m_folder);
    }
    fs::path m_folder;
};

TEST_F(RootTest, ChosenPathsComeBackAsTheAppletNamesThem) {
    ::unsetenv("ZINTRA_ROOT");
    EXPECT_EQ(appletPathOf("/home/u/a.txt"), u"\\home\\u\\a.txt");

    ::setenv("ZINTRA_ROOT", (m_folder / "root").c_str(), 1);
    EXPECT_EQ(appletPathOf((m_folder / "root/a.txt").string()), u"\\a.txt");
    EXPECT_EQ(appletPathOf((m_folder / "root/sub/b.txt").string()), u"\\sub\\b.txt");
    // Every answer maps back to the file that was chosen, inside the root or not.
    for (const char* name : {"root/a.txt", "root/sub/b.txt", "outside/c.txt"}) {
        const fs::path chosen = m_folder / name;
        const std::string mapped = mapPath(appletPathOf(chosen.string()));
        EXPECT_TRUE(fs::exists(mapped) && fs::equivalent(mapped, chosen))
            << name << " -> " << mapped;
    }
    const std::u16string outside = appletPathOf((m_folder / "outside/c.txt").string());
    EXPECT_NE(outside.front(), u'\\') << "outside the root the path is relative";
}

// Runs the steps one after the other, each on the modal window it waits for. An action runs
// from a call of its own, so that a window it opens (its own event loop) does not hold up
// the script's timer.
class ModalScript {
  public:
    struct Step {
        std::function<bool(QWidget*)> isDue;
        std::function<void(QWidget*)> act;
    };
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(20);
    }
    bool finished() const { return m_next == m_steps.size(); }

  private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!finished() && modal && m_steps[m_next].isDue(modal)) {
            const auto act = m_steps[m_next++].act;
            QTimer::singleShot(0, modal, [act, modal] { act(modal); });
        }
        // A script that went wrong must not leave the test waiting forever.
        if (++m_ticks > 500 && modal) modal->close();
    }
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_ticks = 0;
    QTimer m_timer;
};

bool isFileDialog(QWidget* modal) {
    return qobject_cast<QFileDialog*>(modal) != nullptr;
}

bool isMessageBox(QWidget* modal) {
    return qobject_cast<QMessageBox*>(modal) != nullptr;
}

class PickerDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zintra-dialog-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "a.txt") << "a";
        std::ofstream(m_folder / "b.dat") << "b";
        m_owner = std::make_unique<QWidget>();
        m_owner->show();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Types the text into the dialog's file name box and presses Enter.
    static void enterFileName(QWidget* dialog, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // Set, not typed: typing opens the completer's popup, which would take the Enter.
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static QStringList offeredFilters(QWidget* dialog) {
        QStringList items;
        if (auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        return items;
    }

    fs::path m_folder;
    std::unique_ptr<QWidget> m_owner;
};

TEST_F(PickerDialogTest, OpenChoosesAFile) {
    QString title;
    QStringList filters;
    bool ownedByTheWindow = false;
    const QString path = QString::fromStdString((m_folder / "a.txt").string());
    ModalScript script({{isFileDialog, [&](QWidget* modal) {
                             title = modal->windowTitle();
                             filters = offeredFilters(modal);
                             ownedByTheWindow = modal->parentWidget() == m_owner.get();
                             enterFileName(modal, path);
                         }}});
    const std::u16string chosen =
        runFilePicker(m_owner.get(), PickerKind::Open, pickerFilters(u"Text (*.txt)|*.txt"));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(chosen, path.toStdU16String());
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(filters, QStringList({"Text (*.txt)", "All Documents (*.*)"}));
    EXPECT_TRUE(ownedByTheWindow);
}

TEST_F(PickerDialogTest, CancelGivesTheEmptyString) {
    QStringList filters;
    ModalScript script({{isFileDialog, [&](QWidget* modal) {
                             filters = offeredFilters(modal);
                             QTest::keyClick(modal, Qt::Key_Escape);
                         }}});
    EXPECT_EQ(runFilePicker(m_owner.get(), PickerKind::Open, pickerFilters(u"")), u"");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(filters, QStringList({"All Documents (*.*)"}));
}

TEST_F(PickerDialogTest, SaveAcceptsAnExistingFileWithoutAsking) {
    QString title;
    const QString path = QString::fromStdString((m_folder / "b.dat").string());
    ModalScript script({{isFileDialog, [&](QWidget* modal) {
                             title = modal->windowTitle();
                             enterFileName(modal, path);
                         }}});
    const std::u16string chosen =
        runFilePicker(m_owner.get(), PickerKind::Save, pickerFilters(u"Data|*.dat"));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(title, "Save");
    EXPECT_EQ(chosen, path.toStdU16String());
}

TEST_F(PickerDialogTest, BothPickersRefuseAFileThatDoesNotExist) {
    for (PickerKind kind : {PickerKind::Open, PickerKind::Save}) {
        bool refused = false;
        const QString missing = QString::fromStdString((m_folder / "missing.txt").string());
        ModalScript script({
            {isFileDialog, [&](QWidget* modal) { enterFileName(modal, missing); }},
            {isMessageBox,
             [&](QWidget* modal) {
                 refused = true;
                 QTest::keyClick(modal, Qt::Key_Escape);
             }},
            {isFileDialog, [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }},
        });
        EXPECT_EQ(runFilePicker(m_owner.get(), kind, pickerFilters(u"")), u"");
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(refused);
        EXPECT_FALSE(fs::exists(m_folder / "missing.txt"));
    }
}

}  // namespace
}  // namespace test
}  // namespace zintra
