#pragma once
// An X11 window shows nothing of its own between its map and the program's first paint: the
// server leaves whatever was there (black on a bare server), for up to a second while the
// OpenGL composition starts. place() draws the window's widgets into a picture before the
// window maps and gives that picture to the X server as the window's background, which the
// server puts on screen with the map itself. When the window is first exposed the picture is
// drawn again with what has been put into the window meanwhile (the launch screen) and the
// background is let go; the program's first paint then replaces the picture. On other
// platforms, or an X server whose pixel layout differs from the picture's, it does nothing.
// Main thread only.
#include <QObject>

#include <cstdint>

class QWidget;

class WindowFirstPicture : public QObject {
    Q_OBJECT
public:
    // For a top-level widget that is not on screen yet, just before it is shown.
    static void place(QWidget* window);

    ~WindowFirstPicture() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFirstPicture(QWidget* window, std::uint32_t windowId, std::uint32_t pixmap);
    // windowAlive false: the X window is already gone (the widget has a new one or none).
    void release(bool windowAlive);
    // Draws the window's widgets again into the picture on screen.
    void redraw(QWidget* window);

    std::uint32_t m_windowId = 0;
    std::uint32_t m_pixmap = 0;
};
