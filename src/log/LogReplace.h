// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lines of the connection log put right in place: a run re-rated after its connect speed was
// corrected gets its own lines back with the new figures, wherever they stand by now.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace LogReplace {

// Under the log's lock, replaces each whole line `first` (its line end included) by `second`, the first
// occurrence not replaced already; every other byte of the file stays as it was. The file is written
// beside and renamed over the log, so a crash leaves the old or the new log, never half of one.
// Returns how many lines were found and replaced (0: the file is left untouched). Raises EInOutError.
int replaceLines(const QList<std::pair<QByteArray, QByteArray>>& changes, const QString& fileName);

} // namespace LogReplace
