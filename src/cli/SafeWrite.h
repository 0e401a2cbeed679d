// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files replaced whole: written beside the target, synced and renamed over it, so that a reader sees
// the old file or the new one and a full disk leaves the old one as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Cli {

// Replaces the file at path (a folder on the way may be a link, as the caller's own paths may be).
// The mode is set on the open file, whatever the umask. False with the reason (strerror's text).
bool replaceFile(const QString& path, const QByteArray& bytes, mode_t mode, QString& error);

// Replaces the file at an absolute path as root may do for another user's folder: the path is walked
// from / holding each folder open, and a link on the way is refused; the new file is made in the
// final folder and renamed over the target there, so that a link planted at the target is replaced,
// never followed. In a folder that belongs to another user the file is made and renamed as that user.
// note says when a link stood at the target.
bool replaceFileNoFollow(const QString& path, const QByteArray& bytes, mode_t mode, QString& error,
                         QString& note);

// Removes the file at an absolute path, its folders walked as replaceFileNoFollow walks them (a link at
// the target is removed itself); a file that is not there is no error.
bool removeFileNoFollow(const QString& path, QString& error);

// Reads a plain file of its own (no link, no second name) of at most limit bytes, its folders walked
// as replaceFileNoFollow walks them. False with the reason.
bool readPlainFileNoFollow(const QString& path, qint64 limit, QByteArray& bytes, QString& error);

// The limits of a staged metrics file that root publishes.
inline constexpr qint64 PublishedBytesLimit = 1024 * 1024;
inline constexpr int PublishedLinesLimit = 20000;

// The lines of Prometheus' text format that are quorizer_* series (samples, their HELP and TYPE);
// every other line is left out and described in refused ("line 3: node_load1 999").
QByteArray quorizerSeries(const QByteArray& text, QStringList& refused);

} // namespace Cli
