// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's pictures, drawn from the SVG files of the resources at the sizes the windows show.
//
// A picture is drawn once per process and size. The drawn pictures are also kept in a cache file in the
// user's cache folder, so that a later start finds them drawn; each is tied there to the bytes of its
// drawing and to the Qt version that drew it, and a picture whose drawing differs is drawn afresh. A
// cache file that is missing, unreadable or damaged only means drawing again.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace Pictures {

inline constexpr char Program[] = ":/pictures/quorizer.svg";
inline constexpr char Tray[] = ":/pictures/tray.svg";
inline constexpr char Ras[] = ":/pictures/ras.svg";
inline constexpr char Instructions[] = ":/pictures/instructions.svg";

inline constexpr int ToolbarImageCount = 24; // imgToolbar
inline constexpr int SmileImageCount = 6;    // imglstSmile
inline constexpr QSize ToolbarImageSize{16, 16};
inline constexpr QSize SmileImageSize{54, 43};

// The picture at path drawn to size; transparent where the drawing leaves it so, and fully
// transparent when path names no picture.
QPixmap Picture(const char* path, QSize size);
QPixmap Picture(const QString& path, QSize size);

// Image index of imgToolbar (":/pictures/toolbar/NN.svg"), 16 x 16.
QString ToolbarPath(int index);
QPixmap ToolbarImage(int index);

// Image index of imglstSmile (":/pictures/smile/N.svg"), 54 x 43.
QString SmilePath(int index);
QPixmap SmileImage(int index);

// The window's icon and the tray's icon, drawn at the sizes desktops show.
QIcon ProgramIcon();
QIcon TrayIcon();

// The cache file: "pictures.cache" in the folder "Quorizer" of the user's cache folder.
QString CacheFile();

// Writes the cache file now if pictures were drawn since it was read or written; otherwise, or when it
// cannot be written, it does nothing. A drawing schedules this by itself a moment later, once the
// event loop runs, so that a start is never kept waiting for the file.
void SaveCache();

// How many pictures this process has drawn from their SVG files (the rest came from the caches).
int DrawingsMade();

// Tests: forget the pictures of this process, as a new start would, and read the cache file afresh.
void ResetForTest();

} // namespace Pictures
