// SPDX-License-Identifier: GPL-3.0-or-later
// The groups file "Quorizer.gop": loading, the lookups, editing a group's sites and saving it back.

#include "FuzzSupport.h"

#include "data/GroupList.h"
#include "data/Settings.h"

namespace {

// Writes each fuzz input out as the groups file and checks GroupList against rules worked out here
// independently. The stages build on one another: the loaded list is compared with the raw input,
// then saved and reloaded into a second list, which has a site added and removed before a last
// round trip. They share one file in the working folder, so the checks against the input come
// before the first SaveGroups.
const QString GroupsFile = QString::fromLatin1(GroupList::FileName);

// Counted here on its own terms: CR, LF and CR LF each end a line; the end after the last is optional.
qsizetype lineCount(const QByteArray& text) {
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A CR followed by LF is left to its LF, so the pair counts once. For a, CR LF, b, CR, c
        // this finds two ends, and the unfinished c makes three lines.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    if (!text.isEmpty() && text.back() != '\r' && text.back() != '\n')
        ++lines;
    return lines;
}

QByteArray withoutLineEnds(QByteArray text) {
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    return text;
}

QByteArray fileText(const GroupList& list) {
    QByteArray text;
    for (const QByteArray& line : list.lines())
        text += line + "\r\n";
    return text;
}

// None asks for no default group: an empty file has to give zero groups to match lineCount.
GroupList loaded() {
    GroupList list;
    list.LoadGroups(GroupDefault::None);
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // This call also enters the scratch folder on the first input, so it has to come before the
    // file is written by its bare name.
    const QByteArray input = Fuzz::bytes(data, size);
    Fuzz::writeFile(GroupsFile, input);

    GroupList list = loaded();
    Fuzz::check(list.count() == lineCount(input), "one group per line");
    QByteArray joined;
    for (const QByteArray& line : list.lines()) {
        Fuzz::check(!line.contains('\r') && !line.contains('\n'), "a line holds no line end");
        joined += line;
    }
    Fuzz::check(joined == withoutLineEnds(input), "every byte but the line ends is kept, in order");

    for (int i = 0; i < list.count(); ++i) {
        const QByteArray& line = list.line(i);
        if (line.size() >= GroupList::NameLength) {
            const int found = list.FindGroup(line.left(GroupList::NameLength));
            Fuzz::check(found >= 0 && found <= i &&
                            list.line(found).left(GroupList::NameLength) == line.left(GroupList::NameLength),
                        "a line's name finds it or an earlier line of the same name");
        }
        const QByteArray ids = list.GroupSiteIds(i);
        Fuzz::check(ids == line.mid(GroupList::NameLength, GroupList::IdsLength),
                    "characters 31 to 180 are the IDs");
        const QList<QByteArray> pieces = GroupList::SplitSiteIds(ids);
        Fuzz::check(pieces.size() <= GroupList::MaxGroupSites, "at most 50 IDs");
        QByteArray rejoined;
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            // Seven characters such as "a01b02c" split into "a01", "b02" and "c"; just the last
            // piece may be short, and it can't be empty.
            Fuzz::check(pieces[p].size() == 3 || (p + 1 == pieces.size() && !pieces[p].isEmpty()),
                        "IDs are three characters, the last one possibly fewer");
            rejoined += pieces[p];
        }
        Fuzz::check(rejoined == ids, "the pieces make up the ID text");
    }
    Fuzz::check(list.GroupSiteIds(-1).isEmpty() && list.GroupSiteIds(list.count()).isEmpty(),
                "a position outside the list has no IDs");

    // A run's sites: the pieces holding a lowercase "a" of the current group.
    if (list.count() > 0) {
        // CurrentGroupSites takes its group from the global Settings, so the name is set before
        // the call.
        Settings.Group = list.line(0).left(GroupList::NameLength);
        const QList<QByteArray> sites = list.CurrentGroupSites();
        Fuzz::check(sites.size() <= GroupList::MaxGroupSites, "a run has at most 50 sites");
        for (const QByteArray& site : sites)
            Fuzz::check(site.contains('a') && site.size() <= 3, "a run's site ID holds an a");
        Fuzz::check(list.count() == lineCount(input), "reloading gives the same groups");
    }

    // Save, load, save: the same bytes, every line ended by CR LF.
    list.SaveGroups();
    const QByteArray saved = Fuzz::readFile(GroupsFile);
    // No lines means an empty input. Returning here also keeps the remainder by count() below from
    // dividing by zero.
    if (list.count() == 0) {
        Fuzz::check(saved == input, "an empty list leaves the file as it was");
        return 0;
    }
    Fuzz::check(saved == fileText(list), "the file holds each line and CR LF");
    GroupList again = loaded();
    Fuzz::check(again.lines() == list.lines(), "a saved list loads back the same");
    again.SaveGroups();
    Fuzz::check(Fuzz::readFile(GroupsFile) == saved, "save, load, save gives the same bytes");

    // Editing a group's sites keeps its place, its name and the other lines; a site put in and taken out
    // again leaves the IDs as they were when they held an "a".
    const int at = int(size % size_t(list.count()));
    const QByteArray name = GroupList::PadGroupName(list.line(at).left(GroupList::NameLength));
    // This may be an earlier line of the same name, or negative when no line carries the padded
    // name; the IDs before are then empty.
    const int position = again.FindGroup(name);
    const QByteArray before = again.GroupSiteIds(position);
    const AddSiteResult added = again.AddSiteToGroup(name, "a99");
    const int after = again.FindGroup(name);
    Fuzz::check(after >= 0, "the group exists after a site went into it");
    if (added == AddSiteResult::Added) {
        Fuzz::check(again.GroupSiteIds(after).endsWith("a99"), "an added site comes last");
        again.RemoveSiteFromGroup(name, "a99");
        const QByteArray back = again.GroupSiteIds(after);
        // IDs without an "a" aren't restored: "b01" comes back as empty text, "a01" as "a01".
        Fuzz::check(position < 0 || back == (before.contains('a') ? before : QByteArray()),
                    "taking the added site out again gives the IDs back", before + "|" + back);
    }
    Fuzz::check(again.line(after).left(GroupList::NameLength) == name, "the line keeps its name");
    again.SaveGroups();
    Fuzz::check(loaded().lines() == again.lines(), "an edited list saves and loads back the same");
    return 0;
}
