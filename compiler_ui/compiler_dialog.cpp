// The compiler dialog's controls, in the original's dialog-unit layout, and its commands.
#include "compiler_ui/compiler_dialog.h"

#include <system_error>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "compiler/applet_writer.h"
#include "compiler_ui/logo.h"
#include "runtime/host/dialog_units.h"

namespace zintra {
namespace {

constexpr const char* kFileCaption = "Zintra Compiler";
constexpr const char* kAllDocuments = "All Documents (*.*)";
constexpr const char* kApplets = "Zintra Applet (*.app)";

// Object names carry the control ids, so tests and accessibility tools find the controls.
QString controlName(int id) {
    return QStringLiteral("control%1").arg(id);
}

}  // namespace

CompilerDialog::CompilerDialog(DialogServices services) : m_services(std::move(services)) {
    setWindowTitle(kFileCaption);
    buildControls();
    // 151 x 157 dialog units: a small window of its own rather than the whole screen.
    setFixedSize(fromDialogUnits(*this, QRect(0, 0, 151, 157)).size());
}

CompilerDialog::~CompilerDialog() {
    if (m_worker.joinable()) m_worker.join();
}

void CompilerDialog::buildControls() {
    const auto place = [this](QWidget* control, int id, QRect units) {
        control->setObjectName(controlName(id));
        control->setGeometry(fromDialogUnits(*this, units));
    };
    // Every command is refused while a compile runs: the original's dialog could not even see it.
    const auto button = [this, &place](const char* text, int id, QRect units,
                                       std::function<void()> command) {
        auto* control = new QPushButton(QString(text), this);
        control->setAutoDefault(false);
        place(control, id, units);
        connect(control, &QPushButton::clicked, this, [this, command] {
            if (!isBusy()) command();
        });
        return control;
    };

    auto* logo = new QLabel(this);
    logo->setObjectName("logo");
    logo->setPixmap(zintraLogo());
    const QRect logoAt = fromDialogUnits(*this, QRect(7, 7, 20, 20));
    logo->setGeometry(QRect(logoAt.topLeft(), logo->pixmap().deviceIndependentSize().toSize()));

    button("Doc", 1017, {113, 21, 31, 14}, [this] { openDoc(); });

    auto* targetLabel = new QLabel(QString("Target"), this);
    targetLabel->setObjectName("targetLabel");
    targetLabel->setGeometry(fromDialogUnits(*this, {7, 33, 22, 8}).adjusted(0, 0, 20, 4));
    m_target = new QLineEdit(this);
    place(m_target, 1003, {7, 43, 137, 14});
    targetLabel->setBuddy(m_target);

    auto* recentLabel = new QLabel(QString("Recent"), this);
    recentLabel->setObjectName("recentLabel");
    recentLabel->setGeometry(fromDialogUnits(*this, {7, 66, 24, 8}).adjusted(0, 0, 20, 4));
    m_recent = new QComboBox(this);
    m_recent->setEditable(true);
    m_recent->setInsertPolicy(QComboBox::NoInsert);
    place(m_recent, 1004, {44, 64, 100, 14});
    recentLabel->setBuddy(m_recent);
    connect(m_recent, &QComboBox::activated, this, [this](int index) {
        if (!isBusy()) chooseRecent(index);
    });

    button("Browse File", 1012, {39, 85, 50, 14}, [this] { browseFile(); });
    button("Store Path", 1005, {96, 84, 48, 15}, [this] { storePath(); });
    button("Compile", 1000, {39, 102, 50, 14}, [this] {
        startWorker(Command::Compile);
    })->setDefault(true);
    button("Build/Run", 1001, {95, 102, 49, 14}, [this] { startWorker(Command::BuildRun); });
    button("Run Applet", 1018, {95, 119, 50, 14}, [this] { runApplet(); });

    auto* version = new QLineEdit(QString("Version: 1.281"), this);
    version->setReadOnly(true);
    version->setFrame(false);
    version->setFocusPolicy(Qt::ClickFocus);
    place(version, 1016, {40, 136, 48, 14});
    // Fonts here are wider than the original's: the field grows to the left, where there is
    // room, until the whole text shows.
    QRect versionAt = version->geometry();
    const int needed = version->fontMetrics().horizontalAdvance(version->text()) + 8;
    if (needed > versionAt.width()) versionAt.setLeft(versionAt.right() - needed);
    version->setGeometry(versionAt);
    version->setCursorPosition(0);
    button("Exit", 1, {95, 136, 50, 14}, [this] { exitDialog(); });

    m_target->setFocus();
}

QString CompilerDialog::target() const {
    return m_target->text().left(kTargetLength);
}

void CompilerDialog::setTarget(const QString& text) {
    m_target->setText(text);
}

void CompilerDialog::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void CompilerDialog::closeEvent(QCloseEvent* event) {
    if (isBusy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape, and the close request through closeEvent.
void CompilerDialog::reject() {
    if (!isBusy()) QDialog::reject();
}

void CompilerDialog::exitDialog() {
    done(QDialog::Accepted);
}

void CompilerDialog::chooseRecent(int index) {
    if (index >= 0) setTarget(m_recent->itemText(index));
}

void CompilerDialog::storePath() {
    const QString path = target();
    if (path.isEmpty()) return;
    // Appending must not change what the combo box's own edit field shows: the original's list
    // only grew.
    const QString shown = m_recent->currentText();
    m_recent->addItem(path);
    m_recent->setCurrentIndex(-1);
    m_recent->setEditText(shown);
}

void CompilerDialog::browseFile() {
    setTarget(pickFile({kAllDocuments}));
}

void CompilerDialog::runApplet() {
    const QString path = pickFile({kApplets, kAllDocuments});
    if (!path.isEmpty()) m_services.launchRuntime(path);
}

void CompilerDialog::openDoc() {
    for (const std::string& path : m_services.userGuidePaths) {
        const QString file = QString::fromStdString(path);
        if (QFileInfo(file).isFile()) {
            m_services.openUrl(QUrl::fromLocalFile(file));
            return;
        }
    }
}

// The path is read once here; the worker owns its copy, and the compiler object is not touched
// by the dialog until finishWorker has joined the thread.
void CompilerDialog::startWorker(Command command) {
    if (isBusy()) return;
    const std::string path = target().toStdString();
    const std::string appletPath = command == Command::BuildRun ? appletPathFor(path) : "";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_worker = std::thread([this, command, path, appletPath] {
            if (m_services.beforeCompile) m_services.beforeCompile();
            const CompileStatus status = command == Command::Compile
                                             ? m_compiler.compile(path)
                                             : m_compiler.build(path, appletPath);
            QMetaObject::invokeMethod(
                this,
                [this, command, status, appletPath] { finishWorker(command, status, appletPath); },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        QApplication::restoreOverrideCursor();
        showMessage(QString("Unable to start the compiler"), kFileCaption);
    }
}

void CompilerDialog::finishWorker(Command command, CompileStatus status,
                                  const std::string& appletPath) {
    m_worker.join();
    QApplication::restoreOverrideCursor();
    switch (status) {
        case CompileStatus::Success:
            if (command == Command::BuildRun)
                m_services.launchRuntime(QString::fromStdString(appletPath));
            break;
        case CompileStatus::LoadFailed:
            showMessage(QString::fromStdString(m_compiler.loadMessage()), kFileCaption);
            break;
        case CompileStatus::CompileFailed:
            showMessage(QString::fromStdString(m_compiler.errorText()),
                        command == Command::Compile ? "Compile Failed" : "Build Failed");
            break;
        case CompileStatus::WriteFailed:
            break;  // as the original: no message, and no runtime started
    }
}

void CompilerDialog::showMessage(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

// Qt's own picker, so it looks and behaves the same on every desktop (and in tests). The empty
// text stands for Cancel.
QString CompilerDialog::pickFile(const QStringList& filters) {
    QFileDialog picker(this, QString("Open"));
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setNameFilters(filters);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) return {};
    return picker.selectedFiles().first();
}

}  // namespace zintra
