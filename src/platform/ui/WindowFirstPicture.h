#pragma once
// An X11 window shows nothing of its own between its map and the program's first paint: the
// server leaves whatever was there (black on a bare server), for up to a second while the
// OpenGL composition starts. place() draws the window's widgets into a picture before the
// window maps and gives that picture to the X server as the window's background, which the
// server puts on screen with the map itself (UIWindow maps at the end of the turn that made it
// visible, so the picture holds the screens that turn put in). When the window is first
// exposed the picture is drawn again with what has changed meanwhile and the background is
// let go; the program's first paint then replaces the picture. On other
// platforms, or an X server whose pixel layout differs from the picture's, it does nothing.
// Main thread only.
#include <QObject>

#include <cstdint>

class QWidget;

class WindowFirstPicture : public QObject {
    Q_OBJECT
public:
    // Whether windows here go on screen the moment they map, before the program paints (X11).
    static bool available();
    // For a top-level widget whose native window has not mapped yet: before it is shown, or
    // from its show event (the native window maps just after).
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
