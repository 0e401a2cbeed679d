// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A registry-like key over QSettings("Quorizer", "Quorizer"): on Windows exactly the key
// HKEY_CURRENT_USER\Software\Quorizer\Quorizer, on Linux the user's ~/.config/Quorizer/Quorizer.conf.
// Integers behave as DWORD values and texts as string values, even where the store keeps only text.
// Texts are 8-bit Windows-1252 bytes; every byte value and every blank survives a round trip.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QSettings;

class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens the key; with canCreate it is created when missing. False when it does not exist (and may
    // not be created) or cannot be opened. A file store comes into being whole, with the values first
    // written to it, never as an empty file that another process could read meanwhile.
    bool openKey(bool canCreate);
    // Writes out what is pending; the store is closed afterwards. A key created without values exists
    // from here on.
    void closeKey();
    bool isOpen() const;

    bool valueExists(const QString& name) const;

    // "Failed to get data for '%s'" when missing, "Invalid data type for '%s'" when the stored value is
    // not a 32-bit integer (ERegistryException).
    qint32 readInteger(const QString& name) const;
    // As readInteger, and also a value stored as the decimal text of a 64-bit integer.
    qint64 readInteger64(const QString& name) const;
    // A missing value reads as empty; a value that is not a text gives "Invalid data type for '%s'".
    QByteArray readString(const QString& name) const;

    // "Failed to set data for '%s'" when the value does not reach the store (ERegistryException).
    void writeInteger(const QString& name, qint32 value);
    void writeString(const QString& name, const QByteArray& value);
    // A value within 32 bits is written as writeInteger writes it, a larger one as its decimal text.
    void writeInteger64(const QString& name, qint64 value);

    // The writes between the two reach the store together, in one write of it instead of one each.
    // When that fails, none of them has reached it: "Failed to set data for '%s'" names the first.
    void holdWrites();
    void commitWrites();

    // Where the store lives: a file path, or the registry path on Windows.
    static QString location();

    // Points every store of the process at an INI file of the test's own; an empty path goes back to
    // the user's store.
    static void setFileForTest(const QString& path);
    // Changes with every setFileForTest, so that what was kept for one store is not taken for another's.
    static quint64 storeGeneration();

private:
    void commit(const QString& name);

    std::unique_ptr<QSettings> m_settings;
    bool m_created = false;
    bool m_holding = false;
    QString m_firstHeld;
};

// The lock around every reading and writing of the settings that the window and quorizer-run share
// (flock on the file beside the store named location() + ".flock"): a new account's store is created
// once, whole, by whoever comes first, and no reader meets it half made. A lock that cannot be had
// (a folder that may not be written, a file system without locks, a holder past 10 s) is gone without.
class SettingsLock {
public:
    SettingsLock();
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
