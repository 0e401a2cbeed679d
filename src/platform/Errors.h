// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's errors. A failing file, store or conversion raises one of these; the application-wide
// handler shows what() in an error box and the program goes on. Messages are UTF-8.

#include <stdexcept>
#include <string>

#include <QString>

class EQuorizerError : public std::runtime_error {
public:
    explicit EQuorizerError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    explicit EQuorizerError(const std::string& message)
        : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A file could not be created, opened, read, written, flushed or closed; carries the system's error code.
class EInOutError : public EQuorizerError {
public:
    EInOutError(const QString& message, int code)
        : EQuorizerError(message)
        , m_code(code) {}
    int errorCode() const { return m_code; }

private:
    int m_code;
};

// "Cannot open file %s"
class EFOpenError : public EQuorizerError {
    using EQuorizerError::EQuorizerError;
};

// "Cannot create file %s"
class EFCreateError : public EQuorizerError {
    using EQuorizerError::EQuorizerError;
};

// "Stream read error"
class EReadError : public EQuorizerError {
    using EQuorizerError::EQuorizerError;
};

// The settings store: "Failed to get data for '%s'", "Invalid data type for '%s'", "Failed to set data for
// '%s'".
class ERegistryException : public EQuorizerError {
    using EQuorizerError::EQuorizerError;
};

// "Unable to write to %s" (profile files).
class EIniFileException : public EQuorizerError {
    using EQuorizerError::EQuorizerError;
};

// A text that should be a number is not: "'%s' is not a valid integer value".
class EConvertError : public EQuorizerError {
    using EQuorizerError::EQuorizerError;
};

// "List index out of bounds (%d)"
class EStringListError : public EQuorizerError {
    using EQuorizerError::EQuorizerError;
};

// A failed HTTP request: the status line's reason phrase (or the connection failure) and the status code.
class EHttpException : public EQuorizerError {
public:
    EHttpException(const QString& reason, int statusCode)
        : EQuorizerError(reason)
        , m_statusCode(statusCode) {}
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};
