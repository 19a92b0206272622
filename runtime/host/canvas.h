// The host window's client area: the window surface an applet draws on and the off-screen
// picture, both of screen size. Painting only copies the window surface to the screen.
#pragma once

#include <functional>

#include <QImage>
#include <QWidget>

namespace zintra {

class Canvas : public QWidget {
  public:
    explicit Canvas(QSize screenSize, QWidget* parent = nullptr);

    QImage& surface() { return m_surface; }
    QImage& picture() { return m_picture; }

    // Called for every repaint the system asks for (expose, uncover, resize); repaints that
    // follow our own drawing (refresh) are not reported.
    void setSystemPaintHandler(std::function<void()> handler);
    // Shows what was drawn into the window surface.
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage m_surface;
    QImage m_picture;
    std::function<void()> m_systemPaint;
    bool m_ownRepaint = false;
};

}  // namespace zintra
