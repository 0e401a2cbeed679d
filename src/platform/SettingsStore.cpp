// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SettingsStore.h"

#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/NativeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <limits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

QString& testFile() {
    static QString path;
    return path;
}

quint64& generation() {
    static quint64 count = 0;
    return count;
}

std::unique_ptr<QSettings> makeSettings() {
    if (!testFile().isEmpty()) {
        return std::make_unique<QSettings>(testFile(), QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QStringLiteral("Quorizer"), QStringLiteral("Quorizer"));
}

// The registry has keys of its own; a file store has a key exactly when its file exists.
bool keyExists(const QSettings& settings) {
#ifdef Q_OS_WIN
    if (settings.format() == QSettings::NativeFormat) {
        return !settings.allKeys().isEmpty();
    }
#endif
    return QFileInfo::exists(settings.fileName());
}

// Makes room for the key. A file store's file is made by its first write, which QSettings does beside
// it and renames into place, so that it appears with its values.
bool createKey(const QSettings& settings) {
#ifdef Q_OS_WIN
    if (settings.format() == QSettings::NativeFormat) {
        return settings.isWritable();
    }
#endif
    // Not QDir::mkpath: first runs at once make the same folders, and a folder made by another process
    // between its look and its mkdir must count as made.
    return NativeFile::makePath(QFileInfo(settings.fileName()).absolutePath());
}

// A key created and closed without a value: an empty file, unless a value has made it meanwhile.
void createEmptyKey(const QString& fileName) {
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
    }
}

constexpr bool isNativeRegistry() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

// Everywhere but the Windows registry the store is one INI file.
bool isFileStore(const QSettings& settings) {
    return settings.format() != QSettings::NativeFormat || !isNativeRegistry();
}

// What tells one state of the store's file from another: a write replaces it or at least touches it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};

    static FileStamp of(const QSettings& settings) {
        FileStamp stamp;
        struct stat info;
        if (::stat(QFile::encodeName(settings.fileName()).constData(), &info) == 0) {
            stamp = {true, info.st_dev, info.st_ino, info.st_size, info.st_ctim};
        }
        return stamp;
    }
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

[[noreturn]] void fail(const char* format, const QString& name) {
    throw ERegistryException(QString::fromLatin1(format).arg(name));
}

} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() = default;

bool SettingsStore::openKey(bool canCreate) {
    closeKey();
    auto settings = makeSettings();
    bool created = false;
    if (!keyExists(*settings)) {
        if (!canCreate || !createKey(*settings)) {
            return false;
        }
        created = true;
    } else {
        // Read afresh now that the file is known to be there: it may have come since the look. A file
        // with bytes that reads as no value at all was read as it was being made; read it again.
        settings.reset();
        settings = makeSettings();
        for (int retry = 0;
             retry < 5 && settings->allKeys().isEmpty() && QFileInfo(settings->fileName()).size() > 0;
             ++retry) {
            settings.reset();
            settings = makeSettings();
        }
    }
    // A store that exists but cannot be read (a folder in the file's place, no permission) is not open.
    if (settings->status() == QSettings::AccessError) {
        return false;
    }
    if (canCreate && !settings->isWritable()) {
        return false;
    }
    m_settings = std::move(settings);
    m_created = created;
    return true;
}

void SettingsStore::closeKey() {
    m_holding = false;
    m_firstHeld.clear();
    if (m_settings) {
        m_settings->sync();
        if (m_created && isFileStore(*m_settings)) {
            createEmptyKey(m_settings->fileName());
        }
        m_settings.reset();
    }
    m_created = false;
}

bool SettingsStore::isOpen() const {
    return m_settings != nullptr;
}

bool SettingsStore::valueExists(const QString& name) const {
    return m_settings && m_settings->contains(name);
}

qint32 SettingsStore::readInteger(const QString& name) const {
    if (!valueExists(name)) {
        fail("Failed to get data for '%1'", name);
    }
    const QVariant value = m_settings->value(name);
    switch (value.typeId()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
        // A DWORD above the signed range reads as its two's complement, as the registry gives it.
        return static_cast<qint32>(value.toUInt());
    case QMetaType::QString: {
        // A file store keeps only text: the value is an integer when its text is a 32-bit decimal.
        bool ok = false;
        const qint32 number = value.toString().toInt(&ok, 10);
        if (ok) {
            return number;
        }
        break;
    }
    default:
        break;
    }
    fail("Invalid data type for '%1'", name);
}

qint64 SettingsStore::readInteger64(const QString& name) const {
    if (valueExists(name)) {
        const QVariant value = m_settings->value(name);
        bool ok = false;
        qint64 number = 0;
        switch (value.typeId()) {
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::ULongLong:
            return static_cast<qint64>(value.toULongLong());
        case QMetaType::QString:
            number = value.toString().toLongLong(&ok, 10);
            if (ok) {
                return number;
            }
            break;
        default:
            break;
        }
    }
    // Missing values and 32-bit ones go the usual way, with its errors.
    return readInteger(name);
}

QByteArray SettingsStore::readString(const QString& name) const {
    if (!valueExists(name)) {
        return {};
    }
    const QVariant value = m_settings->value(name);
    if (value.typeId() != QMetaType::QString) {
        // Hand-edited files can hold lists ("a, b"), byte arrays or variants: none is a string value.
        fail("Invalid data type for '%1'", name);
    }
    return Ansi::encode(value.toString());
}

void SettingsStore::writeInteger(const QString& name, qint32 value) {
    if (!m_settings) {
        fail("Failed to set data for '%1'", name);
    }
    m_settings->setValue(name, value);
    commit(name);
}

void SettingsStore::writeInteger64(const QString& name, qint64 value) {
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        writeInteger(name, static_cast<qint32>(value));
        return;
    }
    // No 32-bit value holds it: a string value keeps it readable in every store.
    writeString(name, QByteArray::number(value));
}

void SettingsStore::writeString(const QString& name, const QByteArray& value) {
    if (!m_settings) {
        fail("Failed to set data for '%1'", name);
    }
    // Stored as a QString so that the store quotes blanks and escapes control bytes instead of
    // trimming or splitting them.
    m_settings->setValue(name, Ansi::decode(value));
    commit(name);
}

// Outside a hold each value is written through at once, so that a failure names the value that did not
// get there.
void SettingsStore::commit(const QString& name) {
    if (m_holding) {
        if (m_firstHeld.isEmpty()) {
            m_firstHeld = name;
        }
        return;
    }
    // A FormatError stays from reading lines the store could not parse and hides whether the write
    // went through; the file itself tells then.
    const bool fileStore = isFileStore(*m_settings);
    const FileStamp before = fileStore ? FileStamp::of(*m_settings) : FileStamp{};
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::AccessError ||
        (status == QSettings::FormatError && fileStore && FileStamp::of(*m_settings) == before)) {
        fail("Failed to set data for '%1'", name);
    }
}

void SettingsStore::holdWrites() {
    m_holding = true;
    m_firstHeld.clear();
}

void SettingsStore::commitWrites() {
    m_holding = false;
    const QString first = std::exchange(m_firstHeld, QString());
    if (!first.isEmpty() && m_settings) {
        commit(first);
    }
}

QString SettingsStore::location() {
    return makeSettings()->fileName();
}

void SettingsStore::setFileForTest(const QString& path) {
    testFile() = path;
    ++generation();
}

quint64 SettingsStore::storeGeneration() {
    return generation();
}

SettingsLock::SettingsLock() {
    const auto settings = makeSettings();
    if (!isFileStore(*settings)) {
        return; // the registry keeps its own values whole
    }
    const QFileInfo info(settings->fileName());
    if (!NativeFile::makePath(info.absolutePath())) {
        return;
    }
    const QByteArray name = QFile::encodeName(info.filePath() + QStringLiteral(".flock"));
    do {
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (m_fd < 0) {
        return;
    }
    if (FileLock::lock(m_fd, FileLock::Kind::Exclusive, FileLock::deadlineFromNow()) !=
        FileLock::Outcome::Locked) {
        ::close(m_fd);
        m_fd = -1;
    }
}

SettingsLock::~SettingsLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
