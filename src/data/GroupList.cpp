// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/GroupList.h"

#include "data/Settings.h"
#include "platform/Errors.h"
#include "platform/NativeFile.h"
#include "platform/ProfileFile.h"

#include <optional>

namespace {

// Holds the groups as raw fixed-width lines in m_lines and edits them by byte position. A caller
// loads the list, changes it and then calls SaveGroups itself, because edits stay in memory until
// then; the Start default of LoadGroups is the exception and saves at once. The edits find their
// line through FindGroup, which compares names in their padded form. CurrentGroupSites reloads the
// file first and so discards unsaved edits in the same object.
QString fileName() {
    return QString::fromLatin1(GroupList::FileName);
}

} // namespace

QByteArray GroupList::PadGroupName(const QByteArray& name) {
    QByteArray padded = name.left(NameLength);
    // The cut above keeps this count from going negative: a 4-byte name gets 26 blanks, a 35-byte
    // name none.
    padded.append(NameLength - padded.size(), ' ');
    return padded;
}

QByteArray GroupList::AlreadyCreatedMessage(const QByteArray& name) {
    return PadGroupName(name) + " Group already created.";
}

void GroupList::LoadGroups(GroupDefault fallback) {
    // Cleared before the file is touched, so a failed load leaves an empty list, not the previous
    // groups.
    m_lines.clear();
    if (NativeFile::exists(fileName())) {
        // A directory under the file's name passes the exists test; it is treated as unreadable
        // and raises the same error.
        const std::optional<QByteArray> text =
            NativeFile::isDir(fileName()) ? std::nullopt : NativeFile::readAll(fileName());
        if (!text) {
            throw EFOpenError(QStringLiteral("Cannot open file %1").arg(fileName()));
        }
        // NUL and other control bytes stay part of their line, so a save gives back every byte.
        m_lines = splitTextLines(*text);
        return;
    }
    switch (fallback) {
    case GroupDefault::None:
        break;
    case GroupDefault::Start:
        // "a01" is the Id that BuiltInSite() gives its record, so this group refers to the site
        // LoadSites supplies when the sites file is missing.
        m_lines.append(DefaultGroupName() + "a01");
        SaveGroups();
        break;
    case GroupDefault::ConfigureDialog:
        AddGroup("Default Group");
        break;
    case GroupDefault::GroupsDialog:
        m_lines.append(PadGroupName("Default Group"));
        break;
    }
}

void GroupList::SaveGroups() const {
    if (m_lines.isEmpty()) {
        return;
    }
    QByteArray text;
    for (const QByteArray& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    // Written beside the old file and renamed over it: a failed write leaves the old groups intact.
    if (!NativeFile::replace(fileName(), text)) {
        throw EFCreateError(QStringLiteral("Cannot create file %1").arg(fileName()));
    }
}

int GroupList::FindGroup(const QByteArray& name) const {
    QByteArray padded = name;
    if (padded.size() < NameLength) {
        padded.append(NameLength - padded.size(), ' ');
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].left(NameLength) == padded) {
            return i;
        }
    }
    return -1;
}

QByteArray GroupList::GroupSiteIds(int position) const {
    // Lets callers pass the -1 of FindGroup straight in, as CurrentGroupSites does: an unknown
    // group then simply has no sites.
    if (position < 0 || position >= m_lines.size()) {
        return {};
    }
    return m_lines[position].mid(NameLength, IdsLength);
}

QList<QByteArray> GroupList::SplitSiteIds(QByteArray ids) {
    QList<QByteArray> pieces;
    // mid stops at the end of the text, so "a01a0" gives "a01" and "a0".
    for (qsizetype start = 0; start < ids.size(); start += 3) {
        pieces.append(ids.mid(start, 3));
    }
    return pieces;
}

bool GroupList::AddGroup(const QByteArray& name) {
    const QByteArray padded = PadGroupName(name);
    // The search uses the cut name, so two names that differ only after byte 30 count as the same
    // group.
    if (FindGroup(padded) != -1) {
        return false;
    }
    m_lines.append(padded);
    return true;
}

void GroupList::DeleteGroup(const QByteArray& name) {
    const int i = FindGroup(name);
    if (i != -1) {
        m_lines.removeAt(i);
    }
}

void GroupList::RenameGroup(const QByteArray& oldName, const QByteArray& newName) {
    const int i = FindGroup(oldName);
    if (i != -1) {
        // Everything after the name is carried over, including any bytes beyond the 150 that
        // GroupSiteIds returns.
        m_lines[i] = PadGroupName(newName) + m_lines[i].mid(NameLength);
    }
}

// The line is rebuilt from the padded name, so a name given shorter than 30 characters cannot run into
// the site IDs.
AddSiteResult GroupList::AddSiteToGroup(const QByteArray& name, const QByteArray& id) {
    const QByteArray group = PadGroupName(name);
    int i = FindGroup(group);
    if (i == -1) {
        AddGroup(group);
        // This search cannot fail, because AddGroup has just appended the same padded name.
        i = FindGroup(group);
    }
    const QByteArray ids = GroupSiteIds(i);
    if (ids.contains(id)) {
        return AddSiteResult::AlreadyInGroup;
    }
    // IDs past character 180 are never read back: the site would be ticked and then silently lost.
    if (ids.size() + id.size() > IdsLength) {
        return AddSiteResult::GroupFull;
    }
    m_lines[i] = group + ids + id;
    return AddSiteResult::Added;
}

void GroupList::RemoveSiteFromGroup(const QByteArray& name, const QByteArray& id) {
    const QByteArray group = PadGroupName(name);
    int i = FindGroup(group);
    if (i == -1) {
        AddGroup(group);
        i = FindGroup(group);
    }
    QByteArray ids = GroupSiteIds(i);
    // indexOf finds an empty text at position 0, so an empty id is turned into "not found" and the
    // group's IDs stay untouched.
    const qsizetype p = id.isEmpty() ? -1 : ids.indexOf(id);
    if (p < 0) {
        return;
    }
    ids.remove(p, id.size());
    // CurrentGroupSites accepts only pieces with a lowercase "a", so leftover text without one,
    // such as blanks, would name no site and is dropped.
    if (!ids.contains('a')) {
        ids.clear();
    }
    m_lines[i] = group + ids;
}

QList<QByteArray> GroupList::CurrentGroupSites() {
    LoadGroups(GroupDefault::None);
    QList<QByteArray> sites;
    for (const QByteArray& piece : SplitSiteIds(GroupSiteIds(FindGroup(Settings.Group)))) {
        if (piece.contains('a')) {
            sites.append(piece);
        }
    }
    return sites;
}
