// The window surface, the off-screen picture and the lock between the two threads.
#include "runtime/lib/drawing_surface.h"

#include <QColor>
#include <QPainter>

namespace zintra {

namespace {

QImage whiteImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace

std::uint32_t colourValue(int red, int green, int blue) {
    return (static_cast<std::uint32_t>(red) & 0xFF) |
           ((static_cast<std::uint32_t>(green) & 0xFF) << 8) |
           ((static_cast<std::uint32_t>(blue) & 0xFF) << 16);
}

QColor qtColour(std::uint32_t colourValue) {
    return QColor(static_cast<int>(colourValue & 0xFF), static_cast<int>((colourValue >> 8) & 0xFF),
                  static_cast<int>((colourValue >> 16) & 0xFF));
}

DrawingSurface::DrawingSurface(QSize screenSize) : m_size(screenSize) {}

// Called with the lock held. Until then both images are white, which the readers report
// without making them.
void DrawingSurface::makeImages() {
    if (!m_window.isNull()) return;
    m_window = whiteImage(m_size);
    m_picture = whiteImage(m_size);
}

void DrawingSurface::draw(const std::function<void(QPainter&)>& paint) {
    std::lock_guard lock(m_mutex);
    makeImages();
    for (QImage* image : {&m_window, &m_picture}) {
        QPainter painter(image);
        paint(painter);
    }
    changed();
}

void DrawingSurface::setPixel(int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height()) return;
    std::lock_guard lock(m_mutex);
    makeImages();
    m_window.setPixel(x, y, colour);
    m_picture.setPixel(x, y, colour);
    changed();
}

std::uint32_t DrawingSurface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height()) return 0xFFFFFFFF;
    QRgb rgb;
    {
        std::lock_guard lock(m_mutex);
        rgb = m_window.isNull() ? qRgb(255, 255, 255) : m_window.pixel(x, y);
    }
    return colourValue(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void DrawingSurface::setChangeListener(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
    m_changePending = false;
}

// Called with the lock held. The listener only posts to the UI thread, so it never waits for
// the lock itself.
void DrawingSurface::changed() {
    if (m_changePending || !m_listener) return;
    m_changePending = true;
    m_listener();
}

void DrawingSurface::systemRepaint() {
    std::lock_guard lock(m_mutex);
    if (m_window.isNull()) return;  // nothing drawn: white either way
    if (m_keepScreen)
        m_window = m_picture;  // shares the data; the next drawing detaches it
    else
        m_window.fill(Qt::white);
}

void DrawingSurface::paintWindow(QPainter& painter, const QRect& area) {
    std::lock_guard lock(m_mutex);
    m_changePending = false;
    if (m_window.isNull())
        painter.fillRect(area, Qt::white);
    else
        painter.drawImage(area, m_window, area);
}

QImage DrawingSurface::windowImage() const {
    std::lock_guard lock(m_mutex);
    return m_window.isNull() ? whiteImage(m_size) : m_window.copy();
}

QImage DrawingSurface::pictureImage() const {
    std::lock_guard lock(m_mutex);
    return m_picture.isNull() ? whiteImage(m_size) : m_picture.copy();
}

}  // namespace zintra
