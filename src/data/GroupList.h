// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The groups of download sites. Each group is one line of the groups file "Quorizer.gop": the name
// padded with blanks to 30 characters, then its three-character site IDs without separators. Each window
// works on its own GroupList and exchanges changes with the others only through the file.

#include <QByteArray>
#include <QList>

// What LoadGroups puts into the list when the groups file is missing.
enum class GroupDefault {
    None,            // nothing: the list stays empty
    Start,           // the default group holding the built-in site, saved at once
    ConfigureDialog, // the default group without sites, added as AddGroup("Default Group") does
    GroupsDialog,    // the default group without sites
};

enum class AddSiteResult {
    Added,
    AlreadyInGroup,
    GroupFull, // the line holds as many IDs as can be read back (MaxGroupSites)
};

class GroupList {
public:
    static constexpr int NameLength = 30;
    static constexpr int IdsLength = 150;
    static constexpr int MaxGroupSites = 50;
    static constexpr char FileName[] = "Quorizer.gop";

    // The name cut to 30 characters and padded with blanks to 30.
    static QByteArray PadGroupName(const QByteArray& name);

    // The padded name followed by " Group already created.", for the window to show when AddGroup
    // refuses a name.
    static QByteArray AlreadyCreatedMessage(const QByteArray& name);

    // The order in which every window lists groups: by the speed the name states ("Up to 5 Mbit/s",
    // "Gigabit"; a name without one comes first), then by name with letter case ignored and the numbers
    // in it compared as numbers ("Up to 5" before "Up to 10"). Names are compared without their padding.
    static bool ShownBefore(const QByteArray& a, const QByteArray& b);

    // Fills the list from the groups file; when it is missing, with the given default. CR, LF and CR LF
    // each end a line. Raises EFOpenError "Cannot open file %s" when the file exists but cannot be read.
    void LoadGroups(GroupDefault fallback);

    // Replaces the file by the lines, each ended by CR LF; an empty list writes nothing. Raises
    // EFCreateError "Cannot create file %s", and the previous file stays as it was.
    void SaveGroups() const;

    // Position of the first line whose first 30 characters equal the name padded to 30 (case matters;
    // a name longer than 30 finds nothing), or -1.
    int FindGroup(const QByteArray& name) const;

    // Characters 31 to 180 of the line at the position; empty for a position out of range.
    QByteArray GroupSiteIds(int position) const;

    // The three-character pieces of a site-ID text, in order (the last may be shorter).
    static QList<QByteArray> SplitSiteIds(const QByteArray& ids);

    // Appends the padded name as a group without sites. False, changing nothing, when it exists.
    bool AddGroup(const QByteArray& name);

    void DeleteGroup(const QByteArray& name);

    // Gives the line of the old name the new padded name, keeping its site IDs and position.
    void RenameGroup(const QByteArray& oldName, const QByteArray& newName);

    // Appends the id to the group's line, creating the group when it has no line.
    AddSiteResult AddSiteToGroup(const QByteArray& name, const QByteArray& id);

    // Takes the id out of the group's line, creating the group when it has no line.
    void RemoveSiteFromGroup(const QByteArray& name, const QByteArray& id);

    // Reloads the file (no default) and gives the IDs of the `Settings.Group` group that contain a
    // lowercase "a", in order.
    QList<QByteArray> CurrentGroupSites();

    const QList<QByteArray>& lines() const { return m_lines; }
    int count() const { return static_cast<int>(m_lines.size()); }
    const QByteArray& line(int position) const { return m_lines.at(position); }

private:
    QList<QByteArray> m_lines;
};
