// The client area's paint and its frame pacing.
#include "runtime/host/canvas.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>

#include "runtime/lib/drawing_surface.h"

namespace zintra {

namespace {

// About sixty screen updates a second at most, whatever the applet draws in between.
constexpr qint64 kFrameMilliseconds = 16;

}  // namespace

Canvas::Canvas(DrawingSurface& surface, QWidget* parent) : QWidget(parent), m_surface(surface) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(surface.size());
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { refresh(); });
    m_sinceFrame.start();
    // Runs on the applet thread, at most once between two paints: only a post.
    m_surface.setChangeListener([this] {
        QMetaObject::invokeMethod(this, [this] { scheduleFrame(); }, Qt::QueuedConnection);
    });
}

Canvas::~Canvas() {
    m_surface.setChangeListener(nullptr);
}

void Canvas::setSystemPaintHandler(std::function<void()> handler) {
    m_systemPaint = std::move(handler);
}

void Canvas::refresh() {
    m_ownRepaint = true;
    update();
}

void Canvas::uncovered() {
    m_uncovered = true;
    update();
}

void Canvas::scheduleFrame() {
    if (m_frameTimer.isActive()) return;
    m_frameTimer.start(static_cast<int>(
        std::max<qint64>(0, kFrameMilliseconds - m_sinceFrame.elapsed())));
}

void Canvas::paintEvent(QPaintEvent* event) {
    const bool system = m_uncovered || !m_ownRepaint;
    m_ownRepaint = false;
    m_uncovered = false;
    if (system) m_surface.systemRepaint();
    QPainter painter(this);
    m_surface.paintWindow(painter, event->rect());
    m_sinceFrame.restart();
    if (system && m_systemPaint) m_systemPaint();
}

}  // namespace zintra
