// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The seven persisted user settings, read from the settings store once at start and written back once
// at a normal exit. Every part of the program reads and assigns the fields of `Settings` directly.

#include <QByteArray>
#include <QtGlobal>

// "Default Group" padded with blanks to 30 characters, the form in which it begins its groups-file line.
QByteArray DefaultGroupName();

struct TSettings {
    qint32 UseProxy = 0;
    QByteArray ProxyAddress;
    qint32 ProxyPort = 0;
    QByteArray Group = DefaultGroupName();
    // 64 bits: today's plans reach 10 Gbit/s.
    qint64 ConnectSpeed = 56000;
    qint32 AutoDetect = 1;
    qint32 Tweak = 0;
};

// The process-wide record; tests reset it with `Settings = TSettings{};`.
extern TSettings Settings;

// Fills `Settings` from the store. False when the store held no settings yet; they have then been
// created with the defaults. A missing or mistyped integer value raises ERegistryException; the values
// read before it are kept, the rest keep their defaults.
bool LoadSettings();

// Writes all seven values. False when the store cannot be opened or created (nothing is written);
// a value that cannot be written raises ERegistryException.
bool SaveSettings();
