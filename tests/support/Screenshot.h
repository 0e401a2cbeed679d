// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures of a window as the user sees it, taken from its real rendering, and checks on them. With
// QUORIZER_SCREENSHOTS naming a folder, each picture is also saved there (docs/ holds them); without
// it nothing is written.

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Screenshot {

// Tests work in temporary folders of their own, so a relative QUORIZER_SCREENSHOTS is taken from the
// folder the test program was started in.
inline const QString StartFolder = QDir::currentPath();

// Lets pending layouts and repaints happen, then grabs window.
inline QImage take(QWidget* window, const char* name) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), window->size() * window->devicePixelRatio()) << name;
    const QString folder = qEnvironmentVariable("QUORIZER_SCREENSHOTS");
    if (!folder.isEmpty()) {
        const QDir target(QDir(StartFolder).absoluteFilePath(folder));
        target.mkpath(QStringLiteral("."));
        // Smallest file: these pictures are committed.
        EXPECT_TRUE(image.save(target.filePath(QString::fromLatin1(name)), "PNG", 0)) << name;
    }
    return image;
}

// The part of the window's picture that shows widget (a child of window).
inline QImage partOf(const QImage& image, const QWidget* window, const QWidget* widget) {
    const qreal ratio = window->devicePixelRatio();
    const QRect area(widget->mapTo(window, QPoint(0, 0)) * ratio, widget->size() * ratio);
    return image.copy(area);
}

inline QRgb pixelOf(const QImage& image, const QWidget* window, const QWidget* widget, QPoint pos) {
    return image.pixel(widget->mapTo(window, pos) * window->devicePixelRatio());
}

// How many pixels of the picture have exactly this colour.
inline int countColour(const QImage& part, QColor colour) {
    int count = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            count += QColor(part.pixel(x, y)).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

// The picture label shows in the window's picture `image` is `expected`: the window is drawn again
// with expected in place of the label's own picture and the label's part of both renderings compared,
// so that another drawing, another size or an empty place fails. Antialiasing may differ a little.
inline void expectShowsPicture(const QImage& image, QWidget* window, QLabel* label, const QPixmap& expected) {
    ASSERT_NE(label, nullptr);
    const QString name = label->objectName();
    const QPixmap own = label->pixmap();
    EXPECT_EQ(own.deviceIndependentSize(), expected.deviceIndependentSize()) << name.toStdString();
    label->setPixmap(expected);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    label->setPixmap(own);
    const QImage shown = partOf(image, window, label);
    const QImage wanted = partOf(drawn, window, label);
    ASSERT_EQ(shown.size(), wanted.size()) << name.toStdString();
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = wanted.pixel(x, y);
            const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                             std::abs(qBlue(a) - qBlue(b))});
            differing += difference > 24 ? 1 : 0;
        }
    }
    EXPECT_LE(differing, shown.width() * shown.height() / 100)
        << name.toStdString() << ": " << differing << " of " << shown.width() * shown.height()
        << " pixels differ from the expected picture";
}

// The darkest and the lightest pixel of the picture, by lightness (0 black to 255 white).
inline std::pair<int, int> lightnessRange(const QImage& part) {
    int darkest = 255, lightest = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const int lightness = QColor(part.pixel(x, y)).lightness();
            darkest = std::min(darkest, lightness);
            lightest = std::max(lightest, lightness);
        }
    }
    return {darkest, lightest};
}

// Where label draws its text, in its parent's coordinates.
inline QRect textArea(const QLabel* label) {
    const QFontMetrics metrics(label->font());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    return metrics.boundingRect(label->contentsRect(), flags, label->text()).translated(label->pos());
}

// Every text label shown under window shows its whole text, and no text runs into another control beside it.
inline void expectTextsFit(const QWidget* window) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // A label on a page not shown has not been laid out yet.
        if (label->text().isEmpty() || !label->isVisibleTo(window)) {
            continue;
        }
        const QString name = label->objectName();
        const QRect text = textArea(label);
        const QRect own = label->geometry();
        EXPECT_TRUE(own.contains(text)) << name.toStdString() << " needs " << text.width() << "x"
                                        << text.height() << " at " << text.x() - own.x() << ","
                                        << text.y() - own.y() << " in " << own.width() << "x" << own.height();
        for (const QObject* object : label->parent()->children()) {
            const auto* sibling = qobject_cast<const QWidget*>(object);
            if (sibling == nullptr || sibling == label || sibling->isWindow() || sibling->isHidden()) {
                continue;
            }
            EXPECT_FALSE(sibling->geometry().intersects(text))
                << name.toStdString() << " runs into " << sibling->objectName().toStdString();
        }
    }
}

} // namespace Screenshot
