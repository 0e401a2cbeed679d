// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Pictures.h"

#include "look/Resources.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QSysInfo>
#include <QTimer>

#include <cstring>

namespace Pictures {

namespace {

// Turns SVG resources into pixmaps and avoids rendering the same one twice. Picture looks first
// among the images of this process, then among those read from the cache file, where the digest of
// the SVG bytes must match, and renders only when both fail. A new rendering marks the cache dirty
// and starts one timer, which ends in SaveCache. Everything shares the single Cache object, which
// has no lock, so the calls belong on the GUI thread.
constexpr quint32 CacheMagic = 0x515a5043; // "QZPC"
constexpr quint32 CacheFormat = 1;
// Bounds that no file of ours comes near; a file beyond them is not ours or is damaged.
constexpr quint32 MaxEntries = 256;
// Picture applies this bound before storing, so that the file never holds an image whose sides
// readCacheFile would refuse.
constexpr qint32 MaxSide = 512;
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
// The file is written once the start is over and the window has been drawn.
constexpr int SaveDelayMs = 1000;

// Part of the file format, since the pixels are stored raw: another format here needs a new
// CacheFormat. At four bytes a pixel the rows have no padding, so 16 x 16 takes 1024 bytes.
constexpr QImage::Format ImageFormat = QImage::Format_ARGB32_Premultiplied;

struct Stored {
    QString path;
    QByteArray drawing; // digest of the SVG bytes the image was drawn from
    QImage image;
};

// An image in ready is served without looking at its SVG again; one in stored must first prove
// that its drawing is unchanged.
struct Cache {
    bool fileRead = false;
    bool dirty = false;
    bool saveScheduled = false;
    int drawings = 0;
    QHash<QString, QImage> ready;  // this process's pictures
    QHash<QString, Stored> stored; // what the cache file holds, with this process's new drawings
};

Cache& cache() {
    static Cache c;
    return c;
}

// One path at two sizes makes two entries, such as "16x16 :/pictures/tray.svg" and "32x32
// :/pictures/tray.svg".
QString keyOf(const QString& path, QSize size) {
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) +
           QLatin1Char(' ') + path;
}

// qVersion() names the Qt library running now, not the one compiled against, so replacing the
// library alone makes the file stale.
QString qtVersion() {
    return QString::fromLatin1(qVersion());
}

// A damaged or foreign file is used not at all, rather than in part.
QHash<QString, Stored> readCacheFile(const QString& name) {
    QFile file(name);
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize) {
        return {};
    }
    QDataStream in(&file);
    // Must equal the version set in SaveCache, or strings and byte arrays could be encoded
    // differently.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, format = 0, count = 0;
    quint8 byteOrder = 0;
    QString version;
    in >> magic >> format >> byteOrder >> version >> count;
    // The count is checked before the loop trusts it. A file that ends early fails on the stream
    // status.
    if (in.status() != QDataStream::Ok || magic != CacheMagic || format != CacheFormat ||
        byteOrder != quint8(QSysInfo::ByteOrder) || version != qtVersion() || count > MaxEntries) {
        return {};
    }
    QHash<QString, Stored> entries;
    for (quint32 i = 0; i < count; ++i) {
        Stored entry;
        qint32 width = 0, height = 0;
        QByteArray bits;
        in >> entry.path >> width >> height >> entry.drawing >> bits;
        if (in.status() != QDataStream::Ok || width < 1 || height < 1 || width > MaxSide ||
            height > MaxSide || entry.drawing.isEmpty()) {
            return {};
        }
        entry.image = QImage(width, height, ImageFormat);
        // The byte count must fit exactly before the copy: a 54 x 43 image needs 54 * 43 * 4 =
        // 9288 bytes.
        if (entry.image.isNull() || bits.size() != entry.image.sizeInBytes()) {
            return {};
        }
        std::memcpy(entry.image.bits(), bits.constData(), size_t(bits.size()));
        // The key is rebuilt from path and size, so it needs no field in the file; a repeated
        // entry replaces the earlier one.
        entries.insert(keyOf(entry.path, entry.image.size()), entry);
    }
    if (!in.atEnd()) {
        return {};
    }
    return entries;
}

// A burst of drawings shares one timer: 24 toolbar images drawn in a row lead to one write.
void scheduleSave(Cache& c) {
    QCoreApplication* app = QCoreApplication::instance();
    if (c.saveScheduled || app == nullptr) {
        return;
    }
    c.saveScheduled = true;
    // With app as context the timer dies with the application. The flag falls before the save, so
    // that a later drawing can schedule another.
    QTimer::singleShot(SaveDelayMs, app, [] {
        cache().saveScheduled = false;
        SaveCache();
    });
}

QImage draw(const QByteArray& svg, QSize size) {
    QImage image(size, ImageFormat);
    // A new QImage holds undefined pixels. This fill is also the whole result when the SVG is
    // invalid.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return image;
}

} // namespace

QPixmap Picture(const QString& path, QSize size) {
    if (size.isEmpty()) {
        return QPixmap();
    }
    Cache& c = cache();
    const QString key = keyOf(path, size);
    const auto ready = c.ready.constFind(key);
    if (ready != c.ready.constEnd()) {
        return QPixmap::fromImage(*ready);
    }

    // Whichever window draws first registers the pictures.
    InitResources();
    if (!c.fileRead) {
        // Set before reading, so that a missing or refused file is not tried again for each
        // picture.
        c.fileRead = true;
        c.stored = readCacheFile(CacheFile());
    }
    QByteArray svg;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        svg = file.readAll();
    }
    // An empty digest marks a path that gave no bytes. Its blank image goes into ready only, is
    // not counted as a drawing and never reaches the file.
    const QByteArray drawing =
        svg.isEmpty() ? QByteArray() : QCryptographicHash::hash(svg, QCryptographicHash::Sha1);

    QImage image;
    const auto stored = c.stored.constFind(key);
    if (!drawing.isEmpty() && stored != c.stored.constEnd() && stored->drawing == drawing) {
        image = stored->image;
    } else {
        image = draw(svg, size);
        if (!drawing.isEmpty()) {
            ++c.drawings;
            // In a full table a known key may still be replaced by its changed drawing; a new key
            // then lives only in ready.
            if (size.width() <= MaxSide && size.height() <= MaxSide &&
                (stored != c.stored.constEnd() || quint32(c.stored.size()) < MaxEntries)) {
                c.stored.insert(key, Stored{path, drawing, image});
                c.dirty = true;
                scheduleSave(c);
            }
        }
    }
    c.ready.insert(key, image);
    return QPixmap::fromImage(image);
}

QPixmap Picture(const char* path, QSize size) {
    return Picture(QString::fromLatin1(path), size);
}

// Two digits, padded with zero: index 3 gives "03.svg", index 12 gives "12.svg".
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

QString CacheFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).filePath(QStringLiteral("Quorizer/pictures.cache"));
}

void SaveCache() {
    Cache& c = cache();
    if (!c.dirty) {
        return;
    }
    // One attempt per batch of drawings: a folder that cannot be written is not retried at every turn.
    c.dirty = false;
    const QString name = CacheFile();
    if (name.isEmpty() || !QDir().mkpath(QFileInfo(name).absolutePath())) {
        return;
    }
    // QSaveFile writes to a temporary file and replaces the old one only on commit; leaving
    // without it keeps the old cache whole.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    // The order and the integer widths here and in the loop must mirror readCacheFile; any change
    // needs a new CacheFormat.
    out << CacheMagic << CacheFormat << quint8(QSysInfo::ByteOrder) << qtVersion()
        << quint32(c.stored.size());
    for (const Stored& entry : std::as_const(c.stored)) {
        out << entry.path << qint32(entry.image.width()) << qint32(entry.image.height()) << entry.drawing
            << QByteArray::fromRawData(reinterpret_cast<const char*>(entry.image.constBits()),
                                       entry.image.sizeInBytes());
    }
    if (out.status() == QDataStream::Ok) {
        file.commit();
    }
}

int DrawingsMade() {
    return cache().drawings;
}

// saveScheduled stays as it is, because a pending timer still fires; it writes only if new
// drawings have made the cache dirty by then.
void ResetForTest() {
    Cache& c = cache();
    c.fileRead = false;
    c.dirty = false;
    c.drawings = 0;
    c.ready.clear();
    c.stored.clear();
}

} // namespace Pictures
