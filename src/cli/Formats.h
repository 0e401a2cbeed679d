// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ways quorizer-run writes a finished run to standard output.

#include "cli/RunResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace Cli {

enum class Format { Text, Json, Csv, Jsonl };

// "text", "json", "csv" or "jsonl"; false for anything else.
bool parseFormat(const QString& name, Format& format);

// One line per site, then the group's line with its advice.
QByteArray formatText(const RunResult& result);
// One JSON document; with compact, on one line (for log shippers), ended by a line feed.
QByteArray formatJson(const RunResult& result, bool compact = false);
// A header row (unless header is false, for appending to a file), then one row per site (RFC 4180
// quoting, CR LF line ends).
QByteArray formatCsv(const RunResult& result, bool header = true);

QByteArray format(const RunResult& result, Format format, bool header = true);

// A JSON document as the formats write it: numbers in their shortest exact form, ended by a line feed.
QByteArray jsonDocument(const QJsonObject& document, bool compact);

} // namespace Cli
