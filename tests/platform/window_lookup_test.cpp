// SPDX-License-Identifier: GPL-3.0-or-later
// The window lookup on a real X server: a private Xvfb started by the test, windows of another program
// (xmessage) and windows made here through a connection of our own, mapped or not.

#include "platform/WindowLookup.h"

#include "platform_widgets/XServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

using WindowLookup::Result;

namespace WindowLookup {
// Runs the lookup against a real X server holding a fixed set of windows and compares the results
// with expected ones. The suite's setup starts the server, creates windows over its own
// connection, starts xmessage and polls for its window; the fixture's tests share this state. A
// setup problem is kept as text and reported by each of them. Tests outside the fixture cover an
// unreachable display and the choice of platform by environment variables. The function here lets
// gtest print a Result by name and has to be in that type's namespace to be found.
void PrintTo(Result r, std::ostream* os) {
    *os << (r == Result::Found ? "Found" : r == Result::NotFound ? "NotFound" : "Unavailable");
}
} // namespace WindowLookup

namespace {

struct Property {
    const char* atom; // "_NET_WM_NAME" (UTF8_STRING) or "WM_NAME" (STRING, Latin-1)
    QByteArray value;
};

// Windows of our own on the test's X server.
class Windows {
public:
    explicit Windows(const QByteArray& display)
        : m_c(xcb_connect(display.constData(), nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Windows() { xcb_disconnect(m_c); }
    bool ok() const { return xcb_connection_has_error(m_c) == 0; }

    // A parent of 0 stands for the root window, which makes a top-level window. Requests may still
    // be queued on return, so call sync before another connection looks for the window.
    xcb_window_t create(xcb_window_t parent, std::initializer_list<Property> props, bool mapped = false) {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent ? parent : m_root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const Property& p : props) {
            const bool utf8 = qstrcmp(p.atom, "_NET_WM_NAME") == 0;
            const xcb_atom_t type = utf8 ? atom("UTF8_STRING") : xcb_atom_t(XCB_ATOM_STRING);
            const xcb_atom_t name =
                qstrcmp(p.atom, "WM_NAME") == 0 ? xcb_atom_t(XCB_ATOM_WM_NAME) : atom(p.atom);
            // Format 8 makes the length a count of bytes: 6 for Latin1Name.
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, name, type, 8, uint32_t(p.value.size()),
                                p.value.constData());
        }
        if (mapped) {
            xcb_map_window(m_c, w);
        }
        return w;
    }
    // Sets by hand the property that a window manager puts on its client windows, as the test
    // starts no window manager.
    void markManaged(xcb_window_t w) {
        const uint32_t state[2] = {1, 0}; // NormalState, no icon
        const xcb_atom_t wmState = atom("WM_STATE");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, state);
    }
    // The server handles a connection's requests in order, so the reply to this one proves that
    // the earlier ones are done. The reply is allocated by xcb and has to be freed.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    // Creates the atom if it does not exist yet (the 0 argument), at the cost of a round trip;
    // gives XCB_ATOM_NONE when no reply comes.
    xcb_atom_t atom(const char* name) {
        auto* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
};

// The literal is split because \xdfe would be read as one hexadecimal escape.
const QByteArray Latin1Name = QByteArray("Gr\xfc\xdf"
                                         "e ");              // "Grüße " in WM_NAME's Latin-1
const QByteArray Utf8Name = QByteArray("Quorizer \xc3\xa9"); // "Quorizer é"

class WindowLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new XServer;
        QString why;
        if (!server->start(&why)) {
            failure = why;
            return;
        }
        windows = new Windows(server->display());
        if (!windows->ok()) {
            failure = QStringLiteral("cannot connect to the test's X server");
            return;
        }
        // Unmapped windows: a program's hidden window is still a window.
        windows->create(0, {{"_NET_WM_NAME", Utf8Name}});
        windows->create(0, {{"WM_NAME", Latin1Name}});
        // _NET_WM_NAME is the title where both are set.
        windows->create(0, {{"_NET_WM_NAME", "Modern"}, {"WM_NAME", "Legacy "}});
        // A window manager's frame: the frame has no title, its client has, inside a further wrapper.
        const xcb_window_t frame = windows->create(0, {}, true);
        const xcb_window_t wrapper = windows->create(frame, {}, true);
        // WM_STATE marks which window below the frame is the client; the title sits two levels
        // under the top-level frame.
        windows->markManaged(windows->create(wrapper, {{"_NET_WM_NAME", "Framed "}}, true));
        // An inner window of a program is no top-level window, whatever it is called.
        const xcb_window_t app = windows->create(0, {{"_NET_WM_NAME", "Application"}}, true);
        // Nested in a top-level window like the wrapper, but without WM_STATE nothing marks it as
        // a client.
        windows->create(app, {{"_NET_WM_NAME", "Inner "}}, true);
        windows->sync();

        // A window of another program, titled like the program's main window.
        xmessage = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server->display()));
        xmessage->setProcessEnvironment(env);
        xmessage->start(QStringLiteral("xmessage"),
                        {QStringLiteral("-title"), QStringLiteral("Quorizer "), QStringLiteral("hello")});
        QDeadlineTimer deadline(60000);
        // The window appears some time after the process starts, so the lookup is repeated with
        // pauses of 20 ms for up to a minute. Running out of time sets no failure; the row for
        // this title in FindsTitlesExactly then reports it.
        while (WindowLookup::FindTopLevelWindow(QStringLiteral("Quorizer "), server->display()) !=
                   Result::Found &&
               xmessage->state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
    }
    static void TearDownTestSuite() {
        // Clients go before the server they are connected to. After a failed setup some pointers
        // are still null, which delete accepts.
        if (xmessage != nullptr) {
            xmessage->kill();
            xmessage->waitForFinished(10000);
        }
        delete xmessage;
        delete windows;
        delete server;
        xmessage = nullptr;
        windows = nullptr;
        server = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test uses pointers left
        // null by a broken setup.
        if (!failure.isEmpty()) {
            FAIL() << failure.toStdString();
        }
    }

    static inline XServer* server = nullptr;
    static inline Windows* windows = nullptr;
    static inline QProcess* xmessage = nullptr;
    static inline QString failure;
};

TEST_F(WindowLookupTest, FindsTitlesExactly) {
    // A caption matches only as a whole: "Quorizer " with one blank at its end is found, with
    // none, two or a further one in front it is not.
    const struct {
        QString caption;
        Result expected;
    } table[] = {
        {QStringLiteral("Quorizer "), Result::Found}, // xmessage's window, through WM_NAME
        {QStringLiteral("Quorizer"), Result::NotFound},
        {QStringLiteral("Quorizer  "), Result::NotFound},
        {QStringLiteral("quorizer "), Result::NotFound},
        {QStringLiteral(" Quorizer "), Result::NotFound},
        {QString::fromUtf8(Utf8Name), Result::Found},     // unmapped, _NET_WM_NAME in UTF-8
        {QString::fromLatin1(Latin1Name), Result::Found}, // unmapped, WM_NAME in Latin-1
        {QStringLiteral("Modern"), Result::Found},
        {QStringLiteral("Legacy "), Result::NotFound}, // hidden behind its _NET_WM_NAME
        {QStringLiteral("Framed "), Result::Found},    // a managed client inside a frame
        {QStringLiteral("Inner "), Result::NotFound},  // a program's inner window
        {QStringLiteral("Application"), Result::Found},
        {QString(), Result::NotFound}, // untitled windows match nothing
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.expected, WindowLookup::FindTopLevelWindow(row.caption, server->display()))
            << '"' << row.caption.toStdString() << '"';
    }
}

TEST_F(WindowLookupTest, TheProgramsTestLooksOnlyWhereItsPlatformIsX11) {
    // TopLevelWindowExists is given no display, so the server and the platform have to reach it
    // through the environment.
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", server->display());
    const struct {
        const char* platform;
        bool exists;
    } table[] = {{"xcb", true}, {"offscreen", false}};
    for (const auto& row : table) {
        qputenv("QT_QPA_PLATFORM", row.platform);
        EXPECT_EQ(row.exists, WindowLookup::TopLevelWindowExists(QStringLiteral("Quorizer ")))
            << row.platform;
        EXPECT_FALSE(WindowLookup::TopLevelWindowExists(QStringLiteral("Quorizer"))) << row.platform;
    }
    qputenv("DISPLAY", savedDisplay);
    qputenv("QT_QPA_PLATFORM", savedPlatform);
}

TEST(WindowLookupNoServerTest, AnUnreachableDisplayIsUnavailable) {
    // Looks for a display number without a socket file: if X4711 exists, 4712 is tried next.
    int free = 4711;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free))) {
        ++free;
    }
    // Unavailable is kept apart from NotFound, which is the answer when the server was searched
    // without a match.
    EXPECT_EQ(Result::Unavailable,
              WindowLookup::FindTopLevelWindow(QStringLiteral("Quorizer "), ':' + QByteArray::number(free)));
}

// Without a running application the platform is told by the environment, as Qt would choose it.
TEST(WindowLookupPlatformTest, CanListWindowsFollowsThePlatformChoice) {
    // An empty entry means that the variable is unset. A named platform decides by itself, so
    // offscreen gives false even with DISPLAY set; without one, DISPLAY is enough unless
    // WAYLAND_DISPLAY is set too.
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool expected;
    } table[] = {{"xcb", "", "", true},
                 {"xcb:nomitshm", ":5", "", true},
                 {"offscreen", ":5", "", false},
                 {"wayland;xcb", ":5", "wayland-0", false},
                 {"", ":5", "", true},
                 {"", ":5", "wayland-0", false},
                 {"", "", "", false}};
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = qgetenv(names[i]);
    }
    for (const auto& row : table) {
        const char* values[] = {row.platform, row.display, row.wayland};
        for (int i = 0; i < 3; ++i) {
            *values[i] ? qputenv(names[i], values[i]) : qunsetenv(names[i]);
        }
        EXPECT_EQ(row.expected, WindowLookup::CanListWindows())
            << row.platform << " / " << row.display << " / " << row.wayland;
    }
    for (int i = 0; i < 3; ++i) {
        // qgetenv gives a null array for an unset variable, so such a variable is unset again
        // rather than left set but empty.
        saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
    }
}

} // namespace
