#include "shell/Pictures.h"

#include "shell/Resources.h"

#include <QPainter>
#include <QSvgRenderer>

namespace Pictures {

QPixmap Picture(const QString& path, QSize size) {
    // Whichever window draws first registers the pictures.
    InitResources();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}

QPixmap Picture(const char* path, QSize size) {
    return Picture(QString::fromLatin1(path), size);
}

QString ToolbarPath(int index) {
    return QStringLiteral(":/pictures/toolbar/%1.svg").arg(index, 2, 10, QLatin1Char('0'));
}

QPixmap ToolbarImage(int index) {
    return Picture(ToolbarPath(index), ToolbarImageSize);
}

QString SmilePath(int index) {
    return QStringLiteral(":/pictures/smile/%1.svg").arg(index);
}

QPixmap SmileImage(int index) {
    return Picture(SmilePath(index), SmileImageSize);
}

namespace {

QIcon iconOf(const char* path, std::initializer_list<int> sides) {
    QIcon icon;
    for (int side : sides) {
        icon.addPixmap(Picture(path, QSize(side, side)));
    }
    return icon;
}

} // namespace

// The sizes that window managers and notification areas ask for. Drawn ahead: an icon drawn on demand
// would load the SVG icon engine and draw large sizes that nobody shows, while the window waits.
QIcon ProgramIcon() {
    return iconOf(Program, {16, 32, 48});
}

QIcon TrayIcon() {
    return iconOf(Tray, {16, 22, 24, 32});
}

} // namespace Pictures
