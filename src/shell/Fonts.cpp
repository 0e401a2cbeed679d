/*
 * Loads the Wine font files found on disk into Qt, once per process, and builds fonts by family
 * name and pixel size for widgets.
 */
#include "shell/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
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
                // One loaded copy is enough; a file that exists but fails to load (id -1) lets the
                // next folder be tried.
                break;
            }
        }
    }
    // Counts distinct families, not files: two files of one family add 1, and 0 means nothing
    // loaded.
    return int(families.size());
}

} // namespace

// The first call does the work and needs the QGuiApplication to exist; later calls return the same
// count.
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
