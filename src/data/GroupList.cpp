// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/GroupList.h"

#include <QRegularExpression>

#include <cctype>

#include "data/Settings.h"
#include "platform/Errors.h"
#include "platform/NativeFile.h"
#include "platform/ProfileFile.h"

#include <optional>

namespace {

// Keeps the groups file in memory as lines, each made of a name padded to 30 characters followed
// by up to 180 characters of site IDs in pieces of three. LoadGroups fills the list and the other
// methods work on it by line position, found through FindGroup. Changes stay in memory until
// SaveGroups writes the list back, except that LoadGroups itself saves the group it creates for
// GroupDefault::Start. A position holds only until a line is removed or the list is loaded again.
QString fileName() {
    return QString::fromLatin1(GroupList::FileName);
}

} // namespace

QByteArray GroupList::PadGroupName(const QByteArray& name) {
    // Names are cut as well as filled, so two names with the same first 30 characters mean the
    // same group. Padding a padded name changes nothing, which lets the methods here pass such
    // names to each other.
    QByteArray padded = name.left(NameLength);
    padded.append(NameLength - padded.size(), ' ');
    return padded;
}

namespace {

// The speed a group's name states, in bit/s: "100 Mbit/s", "56 kbit/s", "1.5 Gbit/s" or "Gigabit";
// -1 for a name that states none.
double StatedSpeed(const QByteArray& name) {
    // Accepts a decimal point or comma and an optional prefix in either letter case. It is static
    // so that the pattern is built once and not for each comparison.
    static const QRegularExpression speed(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*([kMG]?)bit/s"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(name);
    const QRegularExpressionMatch match = speed.match(text);
    if (match.hasMatch()) {
        const double figure = match.captured(1).replace(u',', u'.').toDouble();
        const QChar prefix = match.captured(2).isEmpty() ? QChar() : match.captured(2).at(0).toLower();
        // "1,5 Gbit/s" becomes 1.5 times 1e9, and a figure without a prefix is taken as plain
        // bit/s.
        return figure * (prefix == u'k' ? 1e3 : prefix == u'm' ? 1e6 : prefix == u'g' ? 1e9 : 1.0);
    }
    // Tried only when no figure was found, so "Gigabit 500 Mbit/s" counts as 5e8.
    if (text.contains(QLatin1String("gigabit"), Qt::CaseInsensitive))
        return 1e9;
    // Lower than any stated speed, so names without one are shown first.
    return -1;
}

// Letter case ignored, runs of digits compared by their value.
int CompareNatural(const QByteArray& a, const QByteArray& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // Without leading zeros the longer run is the larger number.
            QByteArray na = a.mid(i, ei - i), nb = b.mid(j, ej - j);
            // The last digit stays, so "000" becomes "0" and not an empty run.
            while (na.size() > 1 && na.front() == '0')
                na.remove(0, 1);
            while (nb.size() > 1 && nb.front() == '0')
                nb.remove(0, 1);
            // "10" comes after "9" because it has more digits. Runs of equal length compare
            // correctly byte by byte, and no number is ever computed that could overflow.
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            if (const int c = na.compare(nb); c != 0)
                return c;
            // Equal values such as "007" and "7" are both skipped, and the comparison goes on
            // behind them.
            i = ei;
            j = ej;
            continue;
        }
        // The cast is needed because characters above 127 may be negative as char, which tolower
        // does not allow.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // Reached when at least one name is used up. The one with text left comes later: "Lan" against
    // "Lan 2" gives 0 - 1 = -1, and two used-up names give 0.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

} // namespace

bool GroupList::ShownBefore(const QByteArray& a, const QByteArray& b) {
    const QByteArray na = a.trimmed(), nb = b.trimmed();
    const double sa = StatedSpeed(na), sb = StatedSpeed(nb);
    // Speed decides before the text does: "56 kbit/s" is 56000 and comes before "1 Mbit/s". Equal
    // names give false in both directions, as a sort needs.
    if (sa != sb)
        return sa < sb;
    return CompareNatural(na, nb) < 0;
}

QByteArray GroupList::AlreadyCreatedMessage(const QByteArray& name) {
    return PadGroupName(name) + " Group already created.";
}

void GroupList::LoadGroups(GroupDefault fallback) {
    m_lines.clear();
    if (NativeFile::exists(fileName())) {
        // A directory of that name counts as unreadable. The error keeps an existing but
        // unreadable file from being taken for a missing one and replaced by a default group.
        const std::optional<QByteArray> text =
            NativeFile::isDir(fileName()) ? std::nullopt : NativeFile::readAll(fileName());
        if (!text) {
            throw EFOpenError(QStringLiteral("Cannot open file %1").arg(fileName()));
        }
        // NUL and other control bytes stay part of their line, so a save gives back every byte.
        m_lines = splitTextLines(*text);
        // The fallback is for a missing file only; an existing file without groups stays without
        // them.
        return;
    }
    switch (fallback) {
    case GroupDefault::None:
        break;
    case GroupDefault::Start:
        // This default group starts with one site and is written at once, while the defaults below
        // have no sites and stay in memory until SaveGroups is called.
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
    // An empty list writes nothing and leaves the file on disk as it is.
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
    // Only short names are adjusted. A longer one is not cut and so matches no line, which is why
    // callers with free text pad it first.
    if (padded.size() < NameLength) {
        padded.append(NameLength - padded.size(), ' ');
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        // The match is exact, letter case included, and the first of several equal names wins.
        if (m_lines[i].left(NameLength) == padded) {
            return i;
        }
    }
    return -1;
}

QByteArray GroupList::GroupSiteIds(int position) const {
    // Lets callers pass on FindGroup's -1 directly; an unknown group simply has no IDs.
    if (position < 0 || position >= m_lines.size()) {
        return {};
    }
    return m_lines[position].mid(NameLength, IdsLength);
}

QList<QByteArray> GroupList::SplitSiteIds(const QByteArray& ids) {
    QList<QByteArray> pieces;
    // The last piece may be shorter: "a01a02b" gives "a01", "a02" and "b".
    for (qsizetype start = 0; start < ids.size(); start += 3) {
        pieces.append(ids.mid(start, 3));
    }
    return pieces;
}

bool GroupList::AddGroup(const QByteArray& name) {
    const QByteArray padded = PadGroupName(name);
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
        // Takes over everything behind the name, so the group keeps its sites and its place in the
        // file.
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
        i = FindGroup(group);
    }
    const QByteArray ids = GroupSiteIds(i);
    // An empty ID is contained in any text and so ends here as well.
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
    // A group that does not exist is created here too, even though it then has no site to remove.
    if (i == -1) {
        AddGroup(group);
        i = FindGroup(group);
    }
    QByteArray ids = GroupSiteIds(i);
    // indexOf finds an empty ID at position 0, so it is ruled out first.
    const qsizetype p = id.isEmpty() ? -1 : ids.indexOf(id);
    if (p < 0) {
        return;
    }
    ids.remove(p, id.size());
    // A remainder without an "a" holds no piece that CurrentGroupSites would return, so it is
    // dropped and the line keeps just the name.
    if (!ids.contains('a')) {
        ids.clear();
    }
    m_lines[i] = group + ids;
}

QList<QByteArray> GroupList::CurrentGroupSites() {
    // Reads the file again, which replaces the lines in this object: changes not yet saved are
    // lost. With GroupDefault::None a missing file gives an empty result and creates nothing,
    // while an unreadable one raises EFOpenError.
    LoadGroups(GroupDefault::None);
    QList<QByteArray> sites;
    for (const QByteArray& piece : SplitSiteIds(GroupSiteIds(FindGroup(Settings.Group)))) {
        // Skips pieces that are no site ID, such as blanks left behind the name.
        if (piece.contains('a')) {
            sites.append(piece);
        }
    }
    return sites;
}
