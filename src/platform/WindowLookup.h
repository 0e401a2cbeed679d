// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finds top-level windows of any program by their title. On X11 every child of the root window counts,
// hidden (unmapped) ones included, and so do the client windows that a window manager's frames hold.
// A window's title is its _NET_WM_NAME (UTF-8), else its WM_NAME.

#include <QByteArray>
#include <QString>

namespace WindowLookup {

enum class Result { Found, NotFound, Unavailable };

// Looks on the X display named displayName (empty: $DISPLAY). Unavailable when it cannot be reached.
Result FindTopLevelWindow(const QString& caption, const QByteArray& displayName = {});

// True when the program's desktop platform is X11, so that its windows can be listed. Decided by the
// running application's platform, or before one exists by QT_QPA_PLATFORM and the session.
bool CanListWindows();

// True when windows can be listed and one is titled exactly caption.
bool TopLevelWindowExists(const QString& caption);

} // namespace WindowLookup
