// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The three ways quorizer-run writes a finished run to standard output.

#include "cli/RunResult.h"

#include <QByteArray>
#include <QString>

namespace Cli {

enum class Format { Text, Json, Csv };

// "text", "json" or "csv"; false for anything else.
bool parseFormat(const QString& name, Format& format);

// One line per site, then the group's line with its advice.
QByteArray formatText(const RunResult& result);
// One JSON document.
QByteArray formatJson(const RunResult& result);
// A header row, then one row per site (RFC 4180 quoting, CR LF line ends).
QByteArray formatCsv(const RunResult& result);

QByteArray format(const RunResult& result, Format format);

} // namespace Cli
