#include "look/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QPainter>
#include <QProxyStyle>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace Fonts {

namespace {

// Where Debian (and distributions like it) put the fonts of the fonts-wine package.
const char* const FontFolders[] = {
    "/usr/share/wine/fonts",
    "/usr/share/fonts/truetype/wine",
    "/usr/share/fonts/wine",
};

const char* const FontFiles[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf", "small_fonts.ttf"};

// MS Sans Serif and Small Fonts are bitmap fonts with no bold face, and Qt emboldens only outline
// fonts. Bold text in them is drawn a second time one pixel to the right, as Windows simulates it.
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
    bool needsSimulatedBold(const QFont& font) const {
        if (font.weight() < QFont::DemiBold) {
            return false;
        }
        const QString family = QFontInfo(font).family();
        auto known = m_bitmapFamilies.constFind(family);
        if (known == m_bitmapFamilies.constEnd()) {
            known = m_bitmapFamilies.insert(family, !QFontDatabase::isSmoothlyScalable(family));
        }
        return *known;
    }

    mutable QHash<QString, bool> m_bitmapFamilies;
};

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
    return font;
}

void Apply(QWidget* widget, const char* family, int pixels, bool bold) {
    widget->setFont(Make(family, pixels, bold));
}

} // namespace Fonts
