#pragma once

// File helpers of the connection log: POSIX calls, so that a failure carries the system's error code.

#include <QByteArray>
#include <QString>

namespace LogFile {

// Raises EInOutError for the file with the error code (errno).
[[noreturn]] void raise(const QString& fileName, int code);

// True when the file exists (anything that can be stat'ed under the name).
bool exists(const QString& fileName);

} // namespace LogFile
