// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/TweakDialog.h"
#include "look/QuickHelp.h"
#include "look/Translations.h"
#include "measure/ResultDisplay.h"
#include "shell/WindowFixture.h"

#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>

#include <string>

namespace {

QStringList builtFolders() {
    return {QDir(QStringLiteral(QUORIZER_BINARY_DIR)).filePath(QStringLiteral("translations"))};
}

struct LanguageCase {
    const char* locale;
    const char* quorize;   // the main window's button
    const char* fileMenu;  // its first menu
    const char* tweakInfo; // a text built in code with a number in it
    const char* cancel;    // Qt's own standard button
    const char* advice;    // the advice for 90 %
};

class Translated : public WindowTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    ~Translated() override { Translations::Remove(); }
};

// The program speaks the locale's language in its own texts, in Qt's (the standard buttons) and in
// the texts it puts together at run time.
TEST_P(Translated, WindowsSpeakTheLocalesLanguage) {
    const LanguageCase c = GetParam();
    ASSERT_TRUE(Translations::Install(QLocale(QString::fromLatin1(c.locale)), builtFolders()));
    open();
    EXPECT_EQ(control<QPushButton>("btnAnalyse")->text(), QString::fromUtf8(c.quorize));
    EXPECT_EQ(window->menuBar()->actions().first()->text(), QString::fromUtf8(c.fileMenu));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
    EXPECT_EQ(ResultText::AdviceText(90), QString::fromUtf8(c.advice));
    // The caption that a second start looks for never changes.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorizer "));

    TfmTweak tweak(window.get());
    Controls::find<QSlider>(&tweak, "barTweak")->setValue(3);
    EXPECT_EQ(Controls::find<QLabel>(&tweak, "lblTweak")->text(), QString::fromUtf8(c.tweakInfo));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Translated,
    ::testing::Values(
        LanguageCase{"de_DE", "&Quorisieren", "&Datei", "Tuning-Wert: 3", "Abbrechen",
                     "Nichts anfassen, Kumpel!  Sie bekommen die beste Netzleistung, die man für Geld kaufen "
                     "kann.  Diese Uhrzeit, dieser Tag passt für Sie!"},
        LanguageCase{"fr_FR", "&Quoriser", "&Fichier", "Valeur de réglage : 3", "Annuler",
                     "Ne touchez à rien, mon vieux !  Vous avez la meilleure performance que votre argent "
                     "puisse acheter.  Cette heure, ce jour vous réussissent !"},
        LanguageCase{"es_ES", "&Quorizar", "&Archivo", "Valor de ajuste: 3", "Cancelar",
                     "¡No toque nada, amigo!  Tiene el mejor rendimiento que se puede comprar con dinero.  "
                     "¡Esta hora y este día le van bien!"},
        // A region of its own still finds the language's file.
        LanguageCase{"de_AT", "&Quorisieren", "&Datei", "Tuning-Wert: 3", "Abbrechen",
                     "Nichts anfassen, Kumpel!  Sie bekommen die beste Netzleistung, die man für Geld kaufen "
                     "kann.  Diese Uhrzeit, dieser Tag passt für Sie!"}),
    [](const ::testing::TestParamInfo<LanguageCase>& tested) { return std::string(tested.param.locale); });

class Untranslated : public WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    ~Untranslated() override { Translations::Remove(); }
};

// English is the source; a language without a file shows it too, Qt's texts included, so that no window
// mixes two foreign languages.
TEST_P(Untranslated, ShowTheEnglishSource) {
    // One installed before is taken away.
    ASSERT_TRUE(Translations::Install(QLocale(QStringLiteral("de_DE")), builtFolders()));
    EXPECT_FALSE(Translations::Install(QLocale(QString::fromLatin1(GetParam())), builtFolders()));
    open();
    EXPECT_EQ(control<QPushButton>("btnAnalyse")->text(), QStringLiteral("&Quorize"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(TfmQuickHelp::HelpLines().first(), QStringLiteral("Quorizer's Mission"));
}

INSTANTIATE_TEST_SUITE_P(Languages, Untranslated, ::testing::Values("en_US", "en_GB", "C", "nl_NL", "ja_JP"),
                         [](const ::testing::TestParamInfo<const char*>& tested) {
                             return std::string(tested.param);
                         });

// The installed program finds its files in the share folder beside its own bin folder.
TEST(TranslationFolders, BesideTheProgramAndInTheShareFolder) {
    const QStringList folders = Translations::Folders();
    ASSERT_EQ(folders.size(), 2);
    const QDir program(QCoreApplication::applicationDirPath());
    EXPECT_EQ(QDir::cleanPath(folders[0]), program.filePath(QStringLiteral("translations")));
    EXPECT_EQ(QDir::cleanPath(folders[1]),
              QDir::cleanPath(program.filePath(QStringLiteral("../share/quorizer/translations"))));
}

} // namespace
