#include "log/LogFile.h"

#include "platform/Errors.h"

#include <QFile>

#include <cstring>

#include <sys/stat.h>

namespace LogFile {

void raise(const QString& fileName, int code) {
    throw EInOutError(QStringLiteral("%1: %2 (I/O error %3)")
                          .arg(fileName, QString::fromLocal8Bit(std::strerror(code)))
                          .arg(code),
                      code);
}

bool exists(const QString& fileName) {
    struct stat info;
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0;
}

} // namespace LogFile
