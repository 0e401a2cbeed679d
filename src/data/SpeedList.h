// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The selectable connect speeds of the configuration dialog, kept in the speeds file "Quorizer.ini",
// section "ConnectionSpeeds", keys Speed0, Speed1, ... Entry 0 stands for automatic detection.

#include <QByteArray>
#include <QList>
#include <QString>

// The working directory, the platform's separator and "Quorizer.ini".
QString SpeedsFilePath();

// "Auto Detect", "28800", "33600", "56000", "64000", "128000".
QList<QByteArray> DefaultSpeeds();

// The non-empty values of the section in file order (a repeated key counts once, with its first value);
// DefaultSpeeds when that gives nothing, also for a missing or unreadable file.
QList<QByteArray> LoadSpeeds();

// Writes each entry under "Speed" + its position; other keys stay. Raises EIniFileException
// "Unable to write to %s" (the path), and the previous file stays as it was.
void SaveSpeeds(const QList<QByteArray>& speeds);
