// Build/Run through the real launcher: znrun starts as a process of its own on the new applet.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "compiler_ui/compiler_dialog.h"
#include "compiler_ui/runtime_launcher.h"
#include "platform/code_page.h"
#include "platform/registry_store.h"
#include "tests/compiler_ui/modal_answerer.h"
#include "tests/support/scratch_folder_test.h"

namespace zintra {
namespace {

using RuntimeLaunch = test::ScratchFolderTest;

// The applet leaves a registry value behind, which this test reads from the same database.
TEST_F(RuntimeLaunch, BuildRunStartsZnrunDetachedOnTheApplet) {
    const std::string registry = (m_dir / "registry.sqlite3").string();
    // The registry path is set with overwrite in this process's environment before the dialog
    // exists, so the test and anything started afterwards see the scratch database.
    setenv("ZINTRA_REGISTRY", registry.c_str(), 1);
    const std::string source =
        write("launched.zn", "main()\n{\n    regwstr(1, \"ZintraLaunch\", \"ran\", \"yes\");\n}\n");
    test::ModalAnswerer modals;
    DialogServices services;
    // The launcher gets znrun from the build tree and one extra argument, --console.
    services.launchRuntime = RuntimeLauncher{QStringLiteral(ZINTRA_BINARY_DIR "/bin/znrun"),
                                             {QStringLiteral("--console")}};
    CompilerDialog dialog(services);
    dialog.show();
    dialog.findChild<QLineEdit*>("control1003")->setText(QString::fromStdString(source));
    QTest::mouseClick(dialog.findChild<QPushButton*>("control1001"), Qt::LeftButton);

    std::u16string value;
    const bool ran = test::waitFor(
        [&] {
            // The store is opened afresh on each poll, so each check reads whatever znrun has
            // written so far. The limit is 20 seconds because compiling and starting a process
            // come first.
            RegistryStore store(registry);
            std::vector<std::uint8_t> data;
            const RegistryKeyId key = store.createKey(reg::kCurrentUser, u"ZintraLaunch");
            if (store.queryValue(key, u"ran", 200, data) != reg::kSuccess) return false;
            value = decodeUtf16Le(data);
            return true;
        },
        20000);
    EXPECT_TRUE(ran);
    // The value keeps its terminating null, so four UTF-16 units are expected.
    EXPECT_EQ(value, std::u16string(u"yes\0", 4));
    // An empty list means no message box appeared during compile or launch.
    EXPECT_TRUE(modals.boxes.empty());
}

TEST_F(RuntimeLaunch, AProgramThatCannotStartIsOnlyAFalseResult) {
    // The path names a file in the scratch folder that was never created, so starting it fails;
    // the call must just return false.
    const RuntimeLauncher missing{QString::fromStdString((m_dir / "no-znrun").string()), {}};
    EXPECT_FALSE(missing(QStringLiteral("x.app")));
}

}  // namespace
}  // namespace zintra
