// The two screen-size images an applet draws on: the window surface (what the host window shows,
// what getpixel reads) and the off-screen picture (everything drawn, for repaints). The applet
// thread draws into both; the UI thread copies the window surface to the screen and refills it
// when the system asks for a repaint. One short lock guards the images: a drawing call holds it
// for its two figures, a paint for one image copy, so neither waits for the other's whole work.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include <QImage>
#include <QSize>
#include <QString>

#include "runtime/lib/drawing_state.h"

class QPainter;
class QRect;

namespace zintra {

class DrawingSurface {
  public:
    explicit DrawingSurface(QSize screenSize);
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    QSize size() const { return m_size; }

    // Applet thread. Runs paint once on a painter of the window surface, then once on a painter
    // of the off-screen picture, so the same figure lands in both.
    void draw(const std::function<void(QPainter&)>& paint);
    // One pixel in both images; a point outside them changes nothing.
    void setPixel(int x, int y, QRgb colour);
    // The window surface's pixel as 0x00BBGGRR; a point outside the window reads 0xFFFFFFFF.
    std::uint32_t pixel(int x, int y) const;

    // When set, a system repaint restores the off-screen picture; when clear, it leaves white.
    void setKeepScreen(bool on) { m_keepScreen = on; }
    bool keepScreen() const { return m_keepScreen; }

    // UI thread. Called once after something was drawn since the last paint (not once per
    // figure): the window then schedules one screen update. Set it before the window shows.
    void setChangeListener(std::function<void()> listener);
    // A repaint the system asks for: the window surface becomes the picture or white.
    void systemRepaint();
    // Copies the window surface's area onto the screen's painter.
    void paintWindow(QPainter& painter, const QRect& area);

    // The graphics library's pen, brush, colours and font; the applet thread's only, so the
    // image lock does not guard it.
    DrawingState& state() { return m_state; }

    // Copies for reading on any thread (tests, --screenshot).
    QImage windowImage() const;
    QImage pictureImage() const;

  private:
    void makeImages();
    void changed();

    QSize m_size;
    mutable std::mutex m_mutex;  // guards both images, the listener and m_changePending
    // Both null (read as white) until the first drawing, so that a run which never draws never
    // allocates or fills them.
    QImage m_window;
    QImage m_picture;
    std::function<void()> m_listener;
    bool m_changePending = false;  // drawn since the last paint, listener already told
    std::atomic<bool> m_keepScreen{true};
    DrawingState m_state;
};

// 0x00BBGGRR, the platform's colour value, from three components that keep their low 8 bits.
std::uint32_t colourValue(int red, int green, int blue);
QColor qtColour(std::uint32_t colourValue);

}  // namespace zintra
