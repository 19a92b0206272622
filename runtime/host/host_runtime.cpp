// The window's part of the runtime.
#include "runtime/host/host_runtime.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>

#include "runtime/host/canvas.h"
#include "runtime/host/host_window.h"
#include "runtime/host/qt_ui_loop.h"
#include "runtime/host/window_frontend.h"

namespace zintra {

// The drawing surface gets the same screen size as the one the runtime core is given.
HostRuntime::HostRuntime(const RuntimeOptions& options, QSize screenSize,
                         const HandlerTable& handlers)
    : RuntimeCore(std::make_unique<QtUiLoop>(), options, {screenSize.width(), screenSize.height()},
                  handlers),
      m_drawing(screenSize) {}

HostRuntime::~HostRuntime() {
    // The applet thread is ended in the body, so it stops while this class's drawing surface and
    // controls still exist.
    endAppletThread();
}

void HostRuntime::attachWindow(HostWindow& window) {
    m_window = &window;
    // In console mode the window is only recorded: the frontend stays the terminal one and no
    // sound plays.
    if (consoleMode()) return;
    setFrontend(std::make_unique<WindowFrontend>(bridge(), window));
    sounds().playEvent("window-new");  // the platform's "OpenProg" sound
}

void HostRuntime::setWindowMaker(std::function<HostWindow&()> maker) {
    m_windowMaker = std::move(maker);
}

HostWindow* HostRuntime::neededWindow() {
    if (m_window || !m_windowMaker) return m_window;
    m_window = &m_windowMaker();
    // A title set before the window existed was kept in m_title and is applied here.
    if (m_title) m_window->setWindowTitle(*m_title);
    return m_window;
}

void HostRuntime::saveScreenshot() {
    // The picture with the controls over it, as the window shows them.
    QImage shot = m_drawing.pictureImage();
    QPainter painter(&shot);
    m_controls.paint(painter);
    // The painter is ended before the image is saved, so the controls are fully painted onto it.
    painter.end();
    shot.save(QString::fromLocal8Bit(options().screenshotPath));
}

void HostRuntime::endModalWindows() {
    if (m_window) m_window->endModalWindows();
}

void HostRuntime::hideWindow() {
    if (m_window) m_window->hide();
}

void HostRuntime::noticeInFront(std::u16string_view text, std::u16string_view caption) {
    if (consoleMode()) {
        RuntimeCore::noticeInFront(text, caption);
        return;
    }
    // The views are captured by reference, so this relies on send waiting for the box to close. In
    // window mode m_window is set, because attachWindow comes before start.
    bridge().send([&] {
        m_window->show();
        m_window->notice(text, caption, BoxIcon::None);
    });
}

void HostRuntime::runMenuCommand(std::uint32_t id) {
    if (consoleMode()) {
        RuntimeCore::runMenuCommand(id);
        return;
    }
    // The id is captured by value.
    bridge().send([this, id] { m_window->command(id); });
}

QWidget* HostRuntime::window() {
    return neededWindow();
}

QWidget* HostRuntime::controlParent() {
    HostWindow* window = neededWindow();
    return window ? window->centralWidget() : nullptr;
}

QMenu* HostRuntime::userMenu() {
    HostWindow* window = neededWindow();
    return window ? &window->userMenu() : nullptr;
}

bool HostRuntime::showMenuBar(bool visible) {
    HostWindow* window = neededWindow();
    if (!window) return false;
    window->menuBar()->setVisible(visible);
    return true;
}

void HostRuntime::command(std::uint32_t wParam) {
    if (HostWindow* window = neededWindow()) window->command(wParam);
}

void HostRuntime::setTitle(std::u16string_view text) {
    const QString title = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    // The title is converted on the calling thread and copied into the posted lambda, since post
    // may run it after text is gone. It is stored in m_title even when there is no window yet.
    bridge().post([this, title] {
        m_title = title;
        if (m_window) m_window->setWindowTitle(title);
    });
}

void HostRuntime::showGraphic() {
    bridge().send([this] {
        // Without a window there is no console window to close and nothing shown to refresh.
        if (!m_window) return;
        m_window->closeConsole();
        m_window->canvas().refresh();
    });
}

void HostRuntime::setWaitCursor(bool on) {
    bridge().send([this, on] {
        // Qt's override cursors stack, so this flag keeps each set matched by exactly one restore;
        // a repeated call with the same value does nothing.
        if (on == m_waitCursorShown) return;
        m_waitCursorShown = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

}  // namespace zintra
