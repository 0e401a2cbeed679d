// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// CSV as RFC 4180 has it, written one way for every export: UTF-8, records ended by CR LF, a field in
// double quotes (its quotes doubled) when it holds a comma, a quote, a line break, or begins or ends with
// white space (which readers that trim would lose). The reader takes that and hand-made files too.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <variant>

namespace Csv {

// The field as it stands in a record.
QString field(QStringView text);
// Appends the field, as UTF-8, to a record being built.
void appendField(QByteArray& record, QStringView text);
// The fields as one record with its CR LF.
QByteArray record(const QStringList& fields);

struct Record {
    int line = 0; // where it begins, from 1
    QStringList fields;
};

struct ReadError {
    int line = 0;
    QString message;
};

struct ReadOptions {
    // For files people write by hand: blanks (spaces, tabs) around a field are dropped and blank lines
    // skipped. Otherwise every character is the field's, and a blank line is a record of one empty field.
    bool lenient = false;
};

// Every record of a UTF-8 text (a leading byte-order mark is dropped; records end with CR LF or LF, and
// the last one may have no line end); the first fault otherwise.
std::variant<QList<Record>, ReadError> read(const QByteArray& text, ReadOptions options = {});

} // namespace Csv
