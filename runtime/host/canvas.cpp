// The client area's images and its paint.
#include "runtime/host/canvas.h"

#include <QPaintEvent>
#include <QPainter>

namespace zintra {

namespace {

QImage whiteImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace

Canvas::Canvas(QSize screenSize, QWidget* parent)
    : QWidget(parent), m_surface(whiteImage(screenSize)), m_picture(whiteImage(screenSize)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::setSystemPaintHandler(std::function<void()> handler) {
    m_systemPaint = std::move(handler);
}

void Canvas::refresh() {
    m_ownRepaint = true;
    update();
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    painter.drawImage(event->rect(), m_surface, event->rect());
    if (!m_ownRepaint && m_systemPaint) m_systemPaint();
    m_ownRepaint = false;
}

}  // namespace zintra
