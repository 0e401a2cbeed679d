// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SpeedList.h"

#include "platform/NativeFile.h"
#include "platform/ProfileFile.h"

#include <QDir>

namespace {

// Keeps the selectable connect speeds in one section of an INI file. LoadSpeeds goes by the order
// of the values and falls back to DefaultSpeeds, while SaveSpeeds builds each key from the list
// position; both find the file through SpeedsFilePath.
constexpr char kSection[] = "ConnectionSpeeds";

} // namespace

QString SpeedsFilePath() {
    // Decoded so that a folder name that is not UTF-8 opens again.
    return NativeFile::currentPath() + QDir::separator() + QStringLiteral("Quorizer.ini");
}

QList<QByteArray> DefaultSpeeds() {
    return {"Auto Detect", "28800", "33600", "56000", "64000", "128000"};
}

QList<QByteArray> LoadSpeeds() {
    QList<QByteArray> speeds;
    for (const ProfileEntry& entry : ProfileFile(SpeedsFilePath()).readSection(kSection)) {
        // A skipped value closes the gap: with Speed1 empty, the value of Speed2 moves up to
        // position 1.
        if (!entry.value.isEmpty()) {
            speeds.append(entry.value);
        }
    }
    return speeds.isEmpty() ? DefaultSpeeds() : speeds;
}

void SaveSpeeds(const QList<QByteArray>& speeds) {
    ProfileFile file(SpeedsFilePath());
    for (int i = 0; i < speeds.size(); ++i) {
        file.writeString(kSection, "Speed" + QByteArray::number(i), speeds[i]);
    }
    file.updateFile();
}
