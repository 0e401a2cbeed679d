// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowLookup.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace WindowLookup {

namespace {

// Owns one X connection. xcb_connect reports failure through the state of the returned object, so
// ok() asks for that state and the destructor also releases a failed connection. An empty name is
// passed as null, which makes xcb use DISPLAY.
struct Connection {
    explicit Connection(const QByteArray& displayName)
        : c(xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return c != nullptr && xcb_connection_has_error(c) == 0; }
    xcb_connection_t* c;
};

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves freeing them to the caller. A null reply, as after
// an error, becomes an empty pointer, which callers must test.
template <typename Reply> ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// Waits for the answer, so each call costs a round trip. The 0 lets the server create an atom that
// does not exist yet; XCB_ATOM_NONE means that the request failed.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    const auto reply = own(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Frames of a window manager hold the client window a level or two below the root child.
constexpr int MaxDepth = 3;

// Depth 0 is a screen's root window, 1 a child of the root.
struct Candidate {
    xcb_window_t window;
    int depth;
};

// The requests sent for one window. The property cookies are set only for depths above 0 and the
// tree cookie only below MaxDepth, so replies must be fetched under the same conditions.
struct Pending {
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t state;
    xcb_query_tree_cookie_t tree;
};

} // namespace

// Searches the window trees of all screens level by level. The requests for a whole level are sent
// before the first reply is read, so the waiting grows with the number of levels rather than with
// the number of windows.
Result FindTopLevelWindow(const QString& caption, const QByteArray& displayName) {
    Connection conn(displayName);
    if (!conn.ok()) {
        return Result::Unavailable;
    }
    xcb_connection_t* c = conn.c;
    const xcb_atom_t netWmName = internAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8String = internAtom(c, "UTF8_STRING");
    const xcb_atom_t wmState = internAtom(c, "WM_STATE");
    const QByteArray wanted = caption.toUtf8();
    // Read one unit more than the caption needs, so that a longer title can never look equal.
    const uint32_t length = uint32_t(wanted.size() / 4 + 2);

    std::vector<Candidate> level;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it)) {
        level.push_back({it.data->root, 0});
    }

    while (!level.empty()) {
        std::vector<Pending> pending(level.size());
        for (size_t i = 0; i < level.size(); ++i) {
            const Candidate& w = level[i];
            if (w.depth > 0) {
                pending[i].netName = xcb_get_property(c, 0, w.window, netWmName, utf8String, 0, length);
                pending[i].name =
                    xcb_get_property(c, 0, w.window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, length);
                // A length of 0 fetches no data; the reply's type alone tells whether the property
                // exists.
                pending[i].state = xcb_get_property(c, 0, w.window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
            }
            if (w.depth < MaxDepth) {
                pending[i].tree = xcb_query_tree(c, w.window);
            }
        }

        bool found = false;
        std::vector<Candidate> next;
        // The loop runs on after a match, so that the replies to all requests of this level are
        // collected.
        for (size_t i = 0; i < level.size(); ++i) {
            const Candidate& w = level[i];
            if (w.depth > 0) {
                const auto netName = own(xcb_get_property_reply(c, pending[i].netName, nullptr));
                const auto name = own(xcb_get_property_reply(c, pending[i].name, nullptr));
                const auto state = own(xcb_get_property_reply(c, pending[i].state, nullptr));
                // Below the root's children only client windows (those the window manager marks with
                // WM_STATE) are top-level windows; inner windows of a program are not.
                const bool topLevel = w.depth == 1 || (state && state->type != XCB_ATOM_NONE);
                const xcb_get_property_reply_t* title = nullptr;
                // The UTF-8 title is preferred. When it is missing or has another type, WM_NAME is
                // used, provided it holds 8-bit data.
                if (netName && netName->type == utf8String && netName->format == 8) {
                    title = netName.get();
                } else if (name && name->type != XCB_ATOM_NONE && name->format == 8) {
                    title = name.get();
                }
                // Bytes left over mean that the title is longer than the part fetched, so it
                // cannot be the caption.
                if (topLevel && title != nullptr && title->bytes_after == 0) {
                    const auto* data = static_cast<const char*>(xcb_get_property_value(title));
                    const int size = xcb_get_property_value_length(title);
                    const QString text = title->type == utf8String ? QString::fromUtf8(data, size)
                                                                   : QString::fromLatin1(data, size);
                    found = found || text == caption;
                }
            }
            if (w.depth < MaxDepth) {
                const auto tree = own(xcb_query_tree_reply(c, pending[i].tree, nullptr));
                // A window can vanish between the two requests that concern it; its reply is then
                // null and its children are passed over.
                if (tree) {
                    const xcb_window_t* children = xcb_query_tree_children(tree.get());
                    const int count = xcb_query_tree_children_length(tree.get());
                    for (int k = 0; k < count; ++k) {
                        next.push_back({children[k], w.depth + 1});
                    }
                }
            }
        }
        if (found) {
            return Result::Found;
        }
        level = std::move(next);
    }
    return Result::NotFound;
}

// The most direct evidence comes first: the platform of a running GUI application, then the one
// requested by QT_QPA_PLATFORM, then the session's environment.
bool CanListWindows() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        return QGuiApplication::platformName() == QLatin1String("xcb");
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        // Only the first entry counts, without its options: "xcb:a;wayland" gives "xcb", while
        // "wayland;xcb" gives false.
        return platform.section(u';', 0, 0).section(u':', 0, 0) == QLatin1String("xcb");
    }
    // A Wayland session often sets DISPLAY too, for XWayland, where native Wayland windows do not
    // appear in the X tree. DISPLAY alone is therefore not enough.
    return !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// False also covers the cases where windows cannot be listed or the display cannot be reached, so
// it does not prove that the window is absent.
bool TopLevelWindowExists(const QString& caption) {
    return CanListWindows() && FindTopLevelWindow(caption) == Result::Found;
}

} // namespace WindowLookup
