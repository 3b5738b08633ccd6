// The program itself on a real X server, started on documents it cannot write in: a person
// who started it from the desktop has no terminal, so it says why in a window of its own and
// exits non-zero once that is closed.
#include "x11/XServer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Interns the atom by name, asking the server to create it if it does not exist yet; gives
// XCB_ATOM_NONE when no reply comes back.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Reads at most 1024 32-bit units from the start of the property without deleting it; the length
// is in bytes, so one CARDINAL comes back as 4 bytes, and there is an empty array when no reply
// arrives.
QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr);
    QByteArray value;
    if (reply) value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// A top-level window of the process that is on the screen.
std::optional<xcb_window_t> shownWindowOf(xcb_connection_t* c, qint64 pid) {
    // Only direct children of the root are searched, because with no window manager nothing
    // reparents a top-level window.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return std::nullopt;
    std::optional<xcb_window_t> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // The loop stops at the first matching window.
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        const QByteArray owner = property(c, children[i], atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
        // _NET_WM_PID holds one 32-bit CARDINAL, so anything other than 4 bytes, including a
        // missing property, skips the window.
        if (owner.size() != 4 || *reinterpret_cast<const quint32*>(owner.constData()) != quint32(pid)) continue;
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        // A mapped window of the process that is not viewable is passed over, and the search goes
        // on.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) found = children[i];
        std::free(attributes);
    }
    std::free(tree);
    return found;
}

// What a window manager sends when a person closes the window.
void askToClose(xcb_connection_t* c, xcb_window_t w) {
    // Zero-filled, so the sequence number and unused data words are 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent with no propagation and an empty event mask, so the X server delivers it to the client
    // that created the window.
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // Flushed here so the request reaches the server before the test starts waiting for the exit.
    xcb_flush(c);
}

TEST(StartFailureWindow, UnwritableDocumentsAreExplainedInAWindowAndTheProgramExitsNonZero) {
    xcb_connection_t* c = xserver::connection();
    if (!c) GTEST_SKIP() << "not on X11 (QT_QPA_PLATFORM=" << qgetenv("QT_QPA_PLATFORM").toStdString() << ")";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QFile regular(scratch.filePath("a-file"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    // This path lies under a regular file, so no directory can be created there.
    const QString documents = scratch.filePath("a-file/documents");   // no one can make it

    QProcess program;
    program.start(QStringLiteral(TROVU_APP_BINARY), {"--documents", documents, "--city-list", "127.0.0.1:9"});
    ASSERT_TRUE(program.waitForStarted(30000));
    std::optional<xcb_window_t> window;
    QDeadlineTimer deadline(60000);
    while (!window && !program.waitForFinished(50) && !deadline.hasExpired()) window = shownWindowOf(c, program.processId());
    // Killing the program first lets its standard error be read in full for the failure message.
    if (!window) {
        program.kill();
        program.waitForFinished(10000);
    }
    QString err = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(window) << "no window; the program said: " << err.toStdString();
    EXPECT_EQ(property(c, *window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING")), "Trovu");
    EXPECT_EQ(program.state(), QProcess::Running);   // until the person closes the window

    askToClose(c, *window);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    // Standard error is read again because the program may still have written to it after the
    // window closed.
    err += QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains(documents)) << err.toStdString();
}

}  // namespace
