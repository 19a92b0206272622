// zncomp-dialog: the compiler dialog's program. zncomp hands itself over to it when no command
// is given, so the command-line modes never load the window library.
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>

#include "compiler_ui/compiler_dialog.h"
#include "compiler_ui/desktop_association.h"
#include "compiler_ui/logo.h"
#include "compiler_ui/program_paths.h"
#include "compiler_ui/registry_association.h"
#include "compiler_ui/runtime_launcher.h"
#include "compiler_ui/single_instance.h"
#include "platform/code_page.h"
#include "platform/registry_store.h"

namespace zintra {
namespace {

DialogServices desktopServices() {
    DialogServices services;
    services.launchRuntime = RuntimeLauncher{QString::fromStdString(runtimeProgram()), {}};
    services.userGuidePaths = userGuideCandidates();
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return services;
}

// The association is written before the dialog exists, at every start, so it repairs itself.
void writeAssociation() {
    RegistryStore store(RegistryStore::defaultPath());
    writeRegistryAssociation(store);
    writeDesktopAssociation(desktopDataHome(), {QString::fromStdString(compilerProgram()),
                                                QString::fromStdString(runtimeProgram())});
}

// For the user's guide: the dialog as it first appears, without touching the association or
// another dialog.
int saveScreenshot(const QString& file, const QString& target) {
    CompilerDialog dialog(desktopServices());
    dialog.setTarget(target);
    dialog.show();
    QApplication::processEvents();
    return dialog.grab().save(file, "PNG") ? 0 : 1;
}

// A code page iconv does not know would read every 8-bit source wrongly: refuse at start, before
// the association is written or another dialog is asked to take over. The dialog is started from
// the desktop, where nobody reads standard error, so the reason is shown in a box as well.
int refuseCodePage(const std::string& problem) {
    std::fprintf(stderr, "zncomp: %s\n", problem.c_str());
    QMessageBox::critical(nullptr, QStringLiteral("zncomp"), QString::fromStdString(problem));
    return 1;
}

int run(const QStringList& args) {
    if (args.size() >= 2 && args[0] == QLatin1String("--screenshot"))
        return saveScreenshot(args[1], args.value(2));
    if (const std::string problem = codePageProblem(); !problem.empty())
        return refuseCodePage(problem);
    const QString target = args.value(0);

    SingleInstance instance(SingleInstance::defaultName());
    if (instance.passToRunning(target)) return 0;
    writeAssociation();

    CompilerDialog dialog(desktopServices());
    dialog.setTarget(target);
    instance.listen([&dialog](const QString& path) {
        if (!path.isEmpty()) dialog.setTarget(path);
        dialog.bringToFront();
    });
    // Exit, Escape and the close button all end here, with exit code 0.
    QObject::connect(&dialog, &QDialog::finished, [] { QCoreApplication::exit(0); });
    dialog.show();
    return QApplication::exec();
}

}  // namespace
}  // namespace zintra

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zncomp"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zintra-zncomp"));
    QApplication::setWindowIcon(zintra::zintraIcon());
    return zintra::run(QApplication::arguments().mid(1));
}
