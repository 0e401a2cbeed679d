// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Settings.h"

#include "platform/SettingsStore.h"

#include <QString>

#include <algorithm>

TSettings Settings;

namespace {

// What the store holds as far as this process knows: read from it or written to it last.
struct Kept {
    TSettings values;
    quint64 store = 0;
    bool known = false;
};

Kept& kept() {
    static Kept state;
    return state;
}

void remember() {
    kept() = {Settings, SettingsStore::storeGeneration(), true};
}

bool saveLocked() {
    SettingsStore store;
    if (!store.openKey(true)) {
        return false;
    }
    // One write of the store for all of them; a failure names the first of them.
    store.holdWrites();
    store.writeInteger(QStringLiteral("UseProxy"), Settings.UseProxy);
    store.writeInteger(QStringLiteral("ProxyPort"), Settings.ProxyPort);
    store.writeString(QStringLiteral("ProxyAddress"), Settings.ProxyAddress);
    store.writeString(QStringLiteral("Group"), Settings.Group);
    store.writeInteger64(QStringLiteral("ConnectSpeed"), Settings.ConnectSpeed);
    store.writeInteger(QStringLiteral("AutoDetect"), Settings.AutoDetect);
    store.writeInteger(QStringLiteral("Tweak"), Settings.Tweak);
    store.writeInteger(QStringLiteral("Connections"), Settings.Connections);
    store.writeInteger(QStringLiteral("MaxSeconds"), Settings.MaxSeconds);
    store.writeInteger(QStringLiteral("MeasureLatency"), Settings.MeasureLatency);
    store.commitWrites();
    store.closeKey();
    remember();
    return true;
}

void readLocked(SettingsStore& store) {
    // Each field is assigned as it is read, so a failing value leaves the ones before it read and the
    // ones after it at their defaults.
    Settings.UseProxy = store.readInteger(QStringLiteral("UseProxy"));
    Settings.ProxyAddress = store.readString(QStringLiteral("ProxyAddress"));
    Settings.ProxyPort = store.readInteger(QStringLiteral("ProxyPort"));
    Settings.Group = store.readString(QStringLiteral("Group"));
    Settings.ConnectSpeed = store.readInteger64(QStringLiteral("ConnectSpeed"));
    Settings.AutoDetect = store.readInteger(QStringLiteral("AutoDetect"));
    Settings.Tweak = store.readInteger(QStringLiteral("Tweak"));
    // Added later: a store written before them keeps the defaults.
    if (store.valueExists(QStringLiteral("Connections"))) {
        Settings.Connections = store.readInteger(QStringLiteral("Connections"));
    }
    if (store.valueExists(QStringLiteral("MaxSeconds"))) {
        Settings.MaxSeconds = store.readInteger(QStringLiteral("MaxSeconds"));
    }
    if (store.valueExists(QStringLiteral("MeasureLatency"))) {
        Settings.MeasureLatency = store.readInteger(QStringLiteral("MeasureLatency"));
    }
}

} // namespace

QByteArray DefaultGroupName() {
    return QByteArrayLiteral("Default Group                 ");
}

bool LoadSettings() {
    Settings = TSettings{};
    // Held from the look for the store to its creation, so that of many first runs at once one creates
    // it and the others read it whole.
    const SettingsLock lock;
    SettingsStore store;
    if (!store.openKey(false)) {
        saveLocked();
        return false;
    }
    try {
        readLocked(store);
    } catch (...) {
        // What was read is what this process goes on with; only a change of it is written before exit.
        store.closeKey();
        remember();
        throw;
    }
    store.closeKey();
    if (Settings.Group.isEmpty()) {
        Settings.Group = DefaultGroupName();
    }
    remember();
    return true;
}

bool SaveSettings() {
    const SettingsLock lock;
    return saveLocked();
}

bool KeepSettings() {
    const Kept& last = kept();
    if (last.known && last.store == SettingsStore::storeGeneration() && last.values == Settings) {
        return true;
    }
    return SaveSettings();
}

qint32 EffectiveConnections(const TSettings& settings) {
    if (settings.Connections > 0) {
        return std::min(settings.Connections, qint32(16));
    }
    return settings.ConnectSpeed >= FastLineSpeed ? FastLineConnections : 1;
}

qint32 EffectiveMaxSeconds(const TSettings& settings) {
    if (settings.MaxSeconds >= 0) {
        return settings.MaxSeconds;
    }
    return settings.ConnectSpeed >= FastLineSpeed ? FastLineMaxSeconds : 0;
}
