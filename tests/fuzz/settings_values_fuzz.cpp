// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store: any seven values saved come back as they were, and a store file of any content
// either loads or raises the store's own error; what loads saves and loads back the same.
//
// Input: an odd first byte makes the rest the store file's content. Otherwise the next 20 bytes are the
// five integers, then one length byte, the proxy address of that length and the group.

#include "FuzzSupport.h"

#include "data/Settings.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"

#include <QDir>

namespace {

bool sameSettings(const TSettings& a, const TSettings& b) {
    return a.UseProxy == b.UseProxy && a.ProxyAddress == b.ProxyAddress && a.ProxyPort == b.ProxyPort &&
           a.Group == b.Group && a.ConnectSpeed == b.ConnectSpeed && a.AutoDetect == b.AutoDetect &&
           a.Tweak == b.Tweak;
}

QByteArray describe(const TSettings& s) {
    return QByteArray::number(s.UseProxy) + " [" + s.ProxyAddress + "] " + QByteArray::number(s.ProxyPort) +
           " [" + s.Group + "] " + QByteArray::number(s.ConnectSpeed) + " " +
           QByteArray::number(s.AutoDetect) + " " + QByteArray::number(s.Tweak);
}

qint32 number(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | quint8(at + i < bytes.size() ? bytes[at + i] : 0);
    return qint32(value);
}

bool isStoreError(const ERegistryException& e) {
    const QString text = e.message();
    return text.startsWith(QStringLiteral("Failed to get data for '")) ||
           text.startsWith(QStringLiteral("Invalid data type for '"));
}

// Saves what is in memory, loads it back and checks it came back whole; the file then saves stable.
void roundTrip(const QString& file) {
    const TSettings kept = Settings;
    try {
        Fuzz::check(SaveSettings(), "the store opens for writing");
    } catch (const ERegistryException& e) {
        Fuzz::fail("saving the settings succeeds", e.message().toUtf8() + "\n" + Fuzz::readFile(file));
    }
    const QByteArray saved = Fuzz::readFile(file);
    Settings = TSettings{};
    try {
        Fuzz::check(LoadSettings(), "saved settings are found");
    } catch (const ERegistryException& e) {
        Fuzz::fail("saved settings load", e.message().toUtf8() + "\n" + saved);
    }
    TSettings expected = kept;
    if (expected.Group.isEmpty())
        expected.Group = DefaultGroupName();
    Fuzz::check(sameSettings(Settings, expected), "the settings read back as saved",
                describe(expected) + "\n" + describe(Settings) + "\n" + saved);
    if (kept.Group == expected.Group) {
        Fuzz::check(SaveSettings(), "the store opens again");
        Fuzz::check(Fuzz::readFile(file) == saved, "save, load, save gives the same store", saved);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    // A fresh name each time: the settings class keeps files it has read in a cache of its own.
    static quint64 round = 0;
    const QString file = QDir::current().filePath(QStringLiteral("store-%1.ini").arg(++round));
    SettingsStore::setFileForTest(file);
    Settings = TSettings{};

    if (!input.isEmpty() && (quint8(input[0]) & 1)) {
        Fuzz::writeFile(file, input.mid(1));
        bool loaded = false;
        try {
            loaded = LoadSettings();
        } catch (const ERegistryException& e) {
            Fuzz::check(isStoreError(e), "a store that does not load says why", e.message().toUtf8());
        }
        if (loaded)
            roundTrip(file);
    } else {
        const QByteArray values = input.mid(1);
        Settings.UseProxy = number(values, 0);
        Settings.ProxyPort = number(values, 4);
        Settings.ConnectSpeed = number(values, 8);
        Settings.AutoDetect = number(values, 12);
        Settings.Tweak = number(values, 16);
        const QByteArray texts = values.mid(20);
        const qsizetype length = texts.isEmpty() ? 0 : quint8(texts[0]);
        Settings.ProxyAddress = texts.mid(1, length);
        Settings.Group = texts.mid(1 + length);
        roundTrip(file);
    }
    Fuzz::remove(file);
    return 0;
}
