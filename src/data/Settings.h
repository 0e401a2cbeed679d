// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The persisted user settings, read from the settings store at start, written to it the moment the
// window changes one (KeepSettings) and again at a normal exit. Every part of the program reads and
// assigns the fields of `Settings` directly.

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
    // Connections per site: 0 is Automatic (AutomaticConnections()), else 1 to 16.
    qint32 Connections = 0;
    // Stop each download after this many seconds: 0 is the whole file, -1 the default for the
    // connect speed (DefaultMaxSeconds()).
    qint32 MaxSeconds = -1;
    // 1: each site's download is accompanied by latency probes (idle before it, loaded during it).
    qint32 MeasureLatency = 1;

    bool operator==(const TSettings&) const = default;
};

// From this connect speed on (bit/s) a site is measured over several connections for a bounded time;
// below it, as dial-up and slow lines want, one download of the whole file.
inline constexpr qint64 FastLineSpeed = 20000000;
inline constexpr qint32 FastLineConnections = 8;
inline constexpr qint32 FastLineMaxSeconds = 15;

// The connections and the time bound (0: the whole file) that a run uses with these settings.
qint32 EffectiveConnections(const TSettings& settings);
qint32 EffectiveMaxSeconds(const TSettings& settings);

// The process-wide record; tests reset it with `Settings = TSettings{};`.
extern TSettings Settings;

// Fills `Settings` from the store. False when the store held no settings yet; they have then been
// created with the defaults. A missing or mistyped integer value raises ERegistryException; the values
// read before it are kept, the rest keep their defaults.
bool LoadSettings();

// Writes all the values, under the lock that quorizer-run shares; the store's file is replaced whole
// (written beside, synced, renamed). False when the store cannot be opened or created (nothing is
// written); a value that cannot be written raises ERegistryException.
bool SaveSettings();

// SaveSettings when `Settings` differs from what this process last read from the store or wrote to
// it; true when there was nothing to write. The window calls it after each change of a setting, so
// that a crash loses nothing and a run started meanwhile rates with what the user chose.
bool KeepSettings();
