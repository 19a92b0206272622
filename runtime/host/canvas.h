// The host window's client area. It shows the drawing surface's window image, at most once per
// frame however often the applet draws, and turns the repaints the system asks for (expose,
// uncover) into the surface's system repaint.
#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace zintra {

class DrawingSurface;

class Canvas : public QWidget {
  public:
    // The surface must outlive the canvas. The canvas has exactly the surface's size.
    explicit Canvas(DrawingSurface& surface, QWidget* parent = nullptr);
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Called after every system repaint; repaints that only show our own drawing are not
    // reported.
    void setSystemPaintHandler(std::function<void()> handler);
    // Shows what was drawn into the window surface.
    void refresh();
    // A window that covered the canvas has gone: a system repaint, even where the windowing
    // system kept the pixels.
    void uncovered();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void scheduleFrame();

    DrawingSurface& m_surface;
    std::function<void()> m_systemPaint;
    bool m_ownRepaint = false;
    bool m_uncovered = false;
    QTimer m_frameTimer;
    QElapsedTimer m_sinceFrame;
};

}  // namespace zintra
