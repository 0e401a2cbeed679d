// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target shares: a scratch working folder, file helpers and the property check.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Once per process, from libFuzzer's start-up hook (defined with these helpers, so no target repeats
// it): a QCoreApplication, the C locale and a fresh folder inside the temp folder (TMPDIR),
// removed at exit. It becomes the working folder with the first input (see bytes), so that readers
// which open bare names find their files there.
void initialize(const char* program);

// A broken property is a finding: say which one and stop the process where libFuzzer sees it.
[[noreturn]] void fail(const char* property, const QByteArray& detail = {});

inline void check(bool holds, const char* property, const QByteArray& detail = {}) {
    if (!holds)
        fail(property, detail);
}

// The input as bytes; every target takes its input through here first.
QByteArray bytes(const uint8_t* data, size_t size);

// Files in the working folder, by name; writeFile replaces, readFile gives an empty array when missing.
void writeFile(const QString& name, const QByteArray& content);
QByteArray readFile(const QString& name);
bool exists(const QString& name);
void remove(const QString& name);

// Splits the input at the first byte "sep" into a head and the rest; without one, all of it is the head.
struct Parts {
    QByteArray head;
    QByteArray rest;
};
Parts splitAt(const QByteArray& input, char sep);

} // namespace Fuzz
