// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's texts in the user's language: Quorizer's own translation and Qt's (the standard
// buttons, the file dialog), for the system's locale. English, the language the texts are written in,
// needs no file.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace Translations {

// The folders that may hold quorizer_<language>.qm: beside the program (the build tree) and the
// installed share folder, in that order.
QStringList Folders();

// Installs the translations for locale, replacing those installed before. Gives whether Quorizer's own
// translation was found (false for English and for a language it has none of).
bool Install(const QLocale& locale, const QStringList& folders = Folders());

// Takes the installed translations away again: the English source texts show.
void Remove();

} // namespace Translations
