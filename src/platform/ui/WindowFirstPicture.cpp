/*
 * Gives an X11 window that has not mapped yet a server-side background pixmap holding a grab of
 * its widgets, so the window's first frame on screen is its own content. place checks the window's
 * depth and visual, uploads the grab and sets it as the background. It then leaves a
 * WindowFirstPicture, parented to the widget, that filters both the widget and its QWindow. The
 * first exposure redraws the pixmap with a fresh grab and then releases it. A WinIdChange releases
 * it without touching the old window, and both cases end in deleteLater.
 */
#include "platform/ui/WindowFirstPicture.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWindow>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// xcb replies are malloc'd, so they are released with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window's visual, when its pixels are laid out as a QImage::Format_RGB32 scan line
// (32 bits a pixel, red, green and blue in the low three bytes, least significant byte first).
bool takesRgb32(xcb_connection_t* c, xcb_window_t window, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    bool thirtyTwoBits = false;
    // The pixmap format entry for this depth decides the result: depth 24 stored at 32 bits a
    // pixel with 32-bit scan-line padding passes, while a packed 24-bit layout does not.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) thirtyTwoBits = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!thirtyTwoBits) return false;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes) return false;
    // The window's visual is looked up under each screen's allowed depths that equal the given
    // depth; a visual not found there gives false.
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
                           v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
        }
    return false;
}

// The window's widgets as the window's X pixels, when they match its size.
QImage pictureOf(QWidget* window, const xcb_get_geometry_reply_t& geometry) {
    QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A grab whose size differs from the X window's, for example 1600 by 1200 for a window of 800
    // by 600, gives a null image, and the caller gives up.
    if (picture.width() != geometry.width || picture.height() != geometry.height) return {};
    return picture;
}

void upload(xcb_connection_t* c, xcb_pixmap_t pixmap, const QImage& picture) {
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // In bands that fit one request (a put-image request has a 24-byte header).
    const auto line = static_cast<std::uint32_t>(picture.bytesPerLine());
    // For example, a maximum request length of 65535 four-byte units leaves 262116 bytes; at 800
    // pixels a line is 3200 bytes, so 81 rows go in each request. At least one row is sent even
    // when a line exceeds the room.
    const std::uint32_t room = xcb_get_maximum_request_length(c) * 4 - 24;
    const int band = static_cast<int>(std::max<std::uint32_t>(1, room / line));
    for (int y = 0; y < picture.height(); y += band) {
        const int rows = std::min(band, picture.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(picture.width()),
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, 24,
                      line * static_cast<std::uint32_t>(rows), picture.constScanLine(y));
    }
    xcb_free_gc(c, gc);
}

}  // namespace

bool WindowFirstPicture::available() { return connection() != nullptr; }

void WindowFirstPicture::place(QWidget* window) {
    xcb_connection_t* c = connection();
    // Only a top-level widget whose window is not yet visible is taken, since the background has
    // to be in place before the map.
    if (!c || !window || !window->isWindow() || (window->windowHandle() && window->windowHandle()->isVisible())) return;
    const auto id = static_cast<xcb_window_t>(window->winId());   // makes the X window, not yet mapped
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry || geometry->depth != 24 || !takesRgb32(c, id, geometry->depth)) return;
    const QImage picture = pictureOf(window, *geometry);
    if (picture.isNull()) return;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, geometry->depth, pixmap, id, geometry->width, geometry->height);
    upload(c, pixmap, picture);
    // Until release sets it back to none, the server paints this pixmap wherever the window is
    // exposed.
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_flush(c);
    // Parented to the widget, so it is destroyed with it, and its destructor releases the pixmap.
    auto* first = new WindowFirstPicture(window, id, pixmap);
    window->installEventFilter(first);
    // windowHandle exists here because winId made the native window; Expose arrives on the
    // QWindow, WinIdChange on the widget.
    window->windowHandle()->installEventFilter(first);
}

void WindowFirstPicture::redraw(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!m_pixmap || !c) return;
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_windowId), nullptr));
    const QImage picture = geometry ? pictureOf(window, *geometry) : QImage();
    if (picture.isNull()) return;
    upload(c, m_pixmap, picture);
    xcb_clear_area(c, 0, m_windowId, 0, 0, 0, 0);   // the server paints the new background now
}

WindowFirstPicture::WindowFirstPicture(QWidget* window, std::uint32_t windowId, std::uint32_t pixmap)
    : QObject(window), m_windowId(windowId), m_pixmap(pixmap) {}

WindowFirstPicture::~WindowFirstPicture() { release(true); }

bool WindowFirstPicture::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(parent());
    if (!window || !m_pixmap) return false;
    if (watched == window && event->type() == QEvent::WinIdChange) {
        // A new X window (or none): the old one and its background are gone.
        release(false);
        // deleteLater rather than delete, because the object is still inside its own eventFilter
        // call.
        deleteLater();
    } else if (watched == window->windowHandle() && event->type() == QEvent::Expose &&
               window->windowHandle()->isExposed()) {
        // On screen: what was put into the window since it was shown is drawn now, and the
        // window's later exposures are the program's to paint.
        redraw(window);
        release(true);
        deleteLater();
    }
    return false;
}

void WindowFirstPicture::release(bool windowAlive) {
    if (!m_pixmap) return;
    if (xcb_connection_t* c = connection()) {
        const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
        // Only a window that still exists gets its background reset; the pixmap is freed either
        // way and zeroed, so a second release does nothing.
        if (windowAlive) xcb_change_window_attributes(c, m_windowId, XCB_CW_BACK_PIXMAP, &none);
        xcb_free_pixmap(c, m_pixmap);
        xcb_flush(c);
    }
    m_pixmap = 0;
}
