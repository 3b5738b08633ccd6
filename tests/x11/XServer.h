#pragma once
// The test program's own connection to the X server it runs on (xvfb-run, no window manager),
// and what the server shows on its screen.
#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace xserver {

// Qt's connection; null when not on X11.
inline xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits until the server has handled every request sent so far (without running Qt's loop).
inline void sync(xcb_connection_t* c) {
    xcb_flush(c);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// What a person sees in the area of the screen, as RGB32 (null when it cannot be read).
inline QImage onScreen(xcb_connection_t* c, const QRect& area) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* image = xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(area.x()),
                                                    static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                                                    static_cast<uint16_t>(area.height()), ~0u),
                                      nullptr);
    if (!image) return {};
    QImage shown;
    if (image->depth == 24 && xcb_get_image_data_length(image) == area.width() * area.height() * 4) {
        shown = QImage(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(shown.scanLine(y), xcb_get_image_data(image) + y * area.width() * 4, area.width() * 4);
    }
    std::free(image);
    return shown;
}

// The pixel a person sees at (x, y) of the screen, as 0xRRGGBB.
inline quint32 onScreen(xcb_connection_t* c, int x, int y) {
    const QImage pixel = onScreen(c, QRect(x, y, 1, 1));
    return pixel.isNull() ? 0xDEAD : pixel.pixel(0, 0) & 0xFFFFFF;
}

}  // namespace xserver
