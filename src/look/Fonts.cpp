// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QProxyStyle>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace Fonts {

namespace {

// Where Debian (and distributions like it) put the fonts of the fonts-wine package.
const char* const FontFolders[] = {
    "/usr/share/wine/fonts",
    "/usr/share/fonts/truetype/wine",
    "/usr/share/fonts/wine",
};

const char* const FontFiles[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf", "small_fonts.ttf"};

// The outline face that stands in for the bitmap ones on scaled screens: DejaVu Sans, which the font
// system itself relies on, so it is there wherever fonts are.
constexpr char ScalableStandIn[] = "DejaVu Sans";

bool isBitmapFamily(const QString& family);

// MS Sans Serif and Small Fonts are bitmap fonts with no bold face, and Qt emboldens only outline
// fonts. Bold text in them is drawn as Windows simulates it: each glyph one pixel wider (the font's
// letter spacing, see Make) and drawn a second time one pixel to the right within that pixel.
class SimulatedBoldStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
        if (needsSimulatedBold(painter->font())) {
            QProxyStyle::drawItemText(painter, rect.translated(1, 0), flags, palette, enabled, text, role);
        }
    }

private:
    static bool needsSimulatedBold(const QFont& font) {
        return font.weight() >= QFont::DemiBold && isBitmapFamily(QFontInfo(font).family());
    }
};

bool isBitmapFamily(const QString& family) {
    static QHash<QString, bool> known;
    auto found = known.constFind(family);
    if (found == known.constEnd()) {
        found = known.insert(family, !QFontDatabase::isSmoothlyScalable(family));
    }
    return *found;
}

// Device pixels per logical pixel of the screens (QT_SCALE_FACTOR, a high-density screen).
qreal deviceRatio() {
    const auto* app = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    return app != nullptr ? app->devicePixelRatio() : 1.0;
}

int registerOnce() {
    QSet<QString> families;
    for (const char* file : FontFiles) {
        for (const char* folder : FontFolders) {
            const QString path = QDir(QString::fromLatin1(folder)).filePath(QString::fromLatin1(file));
            if (!QFile::exists(path)) {
                continue;
            }
            const int id = QFontDatabase::addApplicationFont(path);
            if (id >= 0) {
                for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
                    families.insert(family);
                }
                break;
            }
        }
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyle(new SimulatedBoldStyle(app->style()->name()));
    }
    return int(families.size());
}

} // namespace

int RegisterFonts() {
    static const int registered = registerOnce();
    return registered;
}

QFont Make(const char* family, int pixels, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    if (!isBitmapFamily(QFontInfo(font).family())) {
        return font;
    }
    if (bold) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    }
    if (deviceRatio() == 1.0) {
        return font;
    }
    // A bitmap face's glyphs keep the size of an unscaled screen; on a scaled one they would shrink to
    // specks among scaled spaces. An outline face with a real bold takes its place, narrowed or widened
    // so that a text takes the room it takes in the bitmap face and every control keeps its proportions.
    QFont outline(QString::fromLatin1(ScalableStandIn));
    outline.setPixelSize(pixels);
    outline.setBold(bold);
    const QString sample = QStringLiteral("The quick brown fox jumps over the lazy dog. 0123456789 %");
    const qreal wanted = QFontMetricsF(font).horizontalAdvance(sample);
    const qreal natural = QFontMetricsF(outline).horizontalAdvance(sample);
    if (wanted > 0 && natural > 0) {
        // A little narrower than the sample asks for: the texts of fixed-size controls were measured in
        // the bitmap face, and a wider one would be cut.
        outline.setStretch(std::clamp(int(96 * wanted / natural), 50, 200));
    }
    return outline;
}

void Apply(QWidget* widget, const char* family, int pixels, bool bold) {
    widget->setFont(Make(family, pixels, bold));
}

} // namespace Fonts
