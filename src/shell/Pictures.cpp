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

// Icons are drawn from the drawing at whatever size the desktop asks for, when it asks.
QIcon ProgramIcon() {
    InitResources();
    return QIcon(QString::fromLatin1(Program));
}

QIcon TrayIcon() {
    InitResources();
    return QIcon(QString::fromLatin1(Tray));
}

} // namespace Pictures
