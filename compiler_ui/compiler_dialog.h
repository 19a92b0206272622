// The compiler dialog: Target, Recent, the commands, and one compile at a time on a worker
// thread while the dialog keeps painting.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "compiler/compiler.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zintra {

// What the dialog reaches outside itself; tests replace these.
struct DialogServices {
    // LaunchRuntime: starts the runtime on an applet, without waiting and without a report.
    std::function<void(const QString& appletPath)> launchRuntime;
    // Doc opens the first of these files that exists.
    std::vector<std::string> userGuidePaths;
    std::function<void(const QUrl&)> openUrl;
    // Runs on the worker thread before each compile, when set: tests hold a compile there to
    // see the dialog while it runs.
    std::function<void()> beforeCompile;
};

class CompilerDialog : public QDialog {
  public:
    // A Target path uses at most this many characters, as the original's 260-character buffer
    // read with a limit of 259 did.
    static constexpr int kTargetLength = 258;

    explicit CompilerDialog(DialogServices services);
    ~CompilerDialog() override;

    // The Target text as the commands use it.
    QString target() const;
    void setTarget(const QString& text);
    // True while a compile runs; the dialog then takes no command.
    bool isBusy() const { return m_worker.joinable(); }
    // Shows the dialog in front of the other windows (a second start asked for it).
    void bringToFront();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    enum class Command { Compile, BuildRun };

    void buildControls();
    void chooseRecent(int index);
    void storePath();
    void browseFile();
    void runApplet();
    void openDoc();
    void exitDialog();
    void startWorker(Command command);
    void finishWorker(Command command, CompileStatus status, const std::string& appletPath);
    void showMessage(const QString& text, const QString& caption);
    QString pickFile(const QStringList& filters);

    DialogServices m_services;
    Compiler m_compiler;
    std::thread m_worker;
    QLineEdit* m_target = nullptr;
    QComboBox* m_recent = nullptr;
};

}  // namespace zintra
