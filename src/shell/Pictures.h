#pragma once

// The program's pictures, drawn from the SVG files of the resources at the sizes the windows show.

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

} // namespace Pictures
