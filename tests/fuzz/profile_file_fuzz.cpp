// SPDX-License-Identifier: GPL-3.0-or-later
// The speeds file "Quorizer.ini", a profile file: LoadSpeeds and SaveSpeeds over whatever it holds.

#include "FuzzSupport.h"

#include "data/SpeedList.h"
#include "platform/AnsiCodec.h"
#include "platform/ProfileFile.h"

namespace {

const QByteArray Section = "ConnectionSpeeds";

QByteArray joinLines(const QList<QByteArray>& lines) {
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

// What a key's value reads back as: blanks around it and one pair of enclosing quotes are dropped, as
// profile files do.
bool readsBackAsWritten(const QByteArray& value) {
    if (value != value.trimmed())
        return false;
    return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
             value.back() == value.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const QString path = SpeedsFilePath();
    Fuzz::writeFile(path, input);

    const ProfileFile file(path);
    const QList<ProfileEntry> entries = file.readSection(Section);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Fuzz::check(!entries[i].key.isEmpty(), "every entry has a key");
        Fuzz::check(!entries[i].key.contains('\r') && !entries[i].key.contains('\n') &&
                        !entries[i].value.contains('\r') && !entries[i].value.contains('\n'),
                    "keys and values lie on one line");
        Fuzz::check(file.readString(Section, entries[i].key, "\x01") == entries[i].value,
                    "readString gives a listed key's value");
        for (qsizetype j = 0; j < i; ++j)
            Fuzz::check(
                Ansi::decode(entries[j].key).compare(Ansi::decode(entries[i].key), Qt::CaseInsensitive) != 0,
                "a key is listed once, letter case ignored", entries[i].key);
    }

    const QList<QByteArray> speeds = LoadSpeeds();
    Fuzz::check(!speeds.isEmpty(), "there is always a speed list");
    for (const QByteArray& speed : speeds)
        Fuzz::check(!speed.isEmpty(), "no entry is empty");

    // Writing the list: each SpeedN holds its entry, no line of the file is lost, and writing the same
    // list again changes nothing.
    SaveSpeeds(speeds);
    const QByteArray saved = Fuzz::readFile(path);
    const ProfileFile written(path);
    Fuzz::check(saved == joinLines(written.lines()), "every line ends with CR LF");
    Fuzz::check(written.lines().size() >= file.lines().size(), "no line is removed");
    for (qsizetype i = 0; i < speeds.size(); ++i) {
        if (readsBackAsWritten(speeds[i])) {
            Fuzz::check(written.readString(Section, "Speed" + QByteArray::number(i), {}) == speeds[i],
                        "SpeedN holds entry N", speeds[i]);
        }
    }
    SaveSpeeds(speeds);
    Fuzz::check(Fuzz::readFile(path) == saved, "saving the same list twice gives the same bytes", saved);

    // Read, write: the file comes back byte for byte.
    ProfileFile(path).updateFile();
    Fuzz::check(Fuzz::readFile(path) == saved, "read then write keeps the bytes", saved);
    return 0;
}
