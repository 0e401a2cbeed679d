// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace Translations {

namespace {

// Finds the program's own translation for a locale, then Qt's, and installs them in the
// application. Each translator lives in a function-local static, because installTranslator takes
// no ownership and the object must outlast the Install call. Install begins with Remove, so a new
// choice of language replaces the old pair instead of piling up on it.
std::unique_ptr<QTranslator>& own() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& qt() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QStringList Folders() {
    const QString program = QCoreApplication::applicationDirPath();
    return {QDir(program).filePath(QStringLiteral("translations")),
            QDir(program).filePath(QStringLiteral("../share/quorizer/translations"))};
}

bool Install(const QLocale& locale, const QStringList& folders) {
    Remove();
    bool found = false;
    auto translator = std::make_unique<QTranslator>();
    // The first folder that yields a translation wins; the later ones are not tried.
    for (const QString& folder : folders) {
        if (translator->load(locale, QStringLiteral("quorizer"), QStringLiteral("_"), folder)) {
            found = true;
            break;
        }
    }
    if (found) {
        QCoreApplication::installTranslator(translator.get());
        own() = std::move(translator);
    }
    // Qt's own texts: only where Quorizer speaks the language too, so that a window never mixes two
    // languages other than English.
    auto base = std::make_unique<QTranslator>();
    // The result of this load does not change the return value: if it fails, only Qt's own texts
    // stay in English.
    if (found && base->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(base.get());
        qt() = std::move(base);
    }
    return found;
}

void Remove() {
    for (auto* translator : {&own(), &qt()}) {
        if (*translator) {
            // The application lets go of the translator before reset deletes it. An empty holder
            // is skipped, so a second call in a row does nothing.
            QCoreApplication::removeTranslator(translator->get());
            translator->reset();
        }
    }
}

} // namespace Translations
