// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LoadedLog.h"

#include "log/LogClass.h"

namespace LoadedLogState {

// Notes the identity, size and last bytes of the log as it was read, and resets that note.
const QString& logName() {
    static const QString name = QString::fromLatin1(QuorizerLogName);
    return name;
}

// Expects lastBytes to be the tail of the content; the damaged lines stay untouched.
void rememberContent(LoadedLog& loaded, const struct stat& info, qint64 size, const QByteArray& lastBytes) {
    loaded.known = true;
    loaded.existed = true;
    loaded.device = info.st_dev;
    loaded.inode = info.st_ino;
    loaded.size = size;
    loaded.lastBytes = lastBytes.right(FingerprintSize);
    // An empty file counts as properly ended.
    loaded.endsWithLineEnd = lastBytes.isEmpty() || lastBytes.endsWith('\n');
}

void forget(LoadedLog& loaded) {
    loaded = LoadedLog{};
}

} // namespace LoadedLogState
