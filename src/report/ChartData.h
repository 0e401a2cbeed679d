// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loaded connection log as the report's chart sees it: the records in time order, one series per
// group (one point per run: its lines share the date to the second and the group percent) or, for a
// chosen group, that group and one series per site of it; and the few points of a series that one pixel
// column of the plot needs. Holds pointers to the records, never copies: rebuild it after any deletion.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class TConnectLog;

struct ChartSeries {
    enum class Kind { Group, Site };
    Kind kind = Kind::Group;
    // The group's name without its padding, or the site's host (its ID when the site table lacks it).
    QString name;
    QByteArray key; // the group name or site ID as stored
    // Positions in the time order of the records, earliest first.
    std::vector<quint32> points;
};

// One point kept for drawing: its date-time, its percent and the record behind it.
struct ChartPoint {
    double time;
    int percent;
    quint32 position;
};

class ChartData {
public:
    // Takes every record of ConnectionLogList, whatever the list's order; the group choice starts at all.
    void load();
    // Forgets the records (before any of them is destroyed).
    void clear();

    int recordCount() const { return int(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    // The record at a position of the time order.
    const TConnectLog* record(quint32 position) const { return m_records[position]; }
    double firstTime() const;
    double lastTime() const;
    // The highest percent of any line, group or site.
    int highestPercent() const { return m_highest; }

    // The groups' names without padding, in the order of their first run.
    QStringList groupNames() const;
    // -1: one series per group; otherwise that group's series followed by one per site of it.
    void chooseGroup(int group);
    int chosenGroup() const { return m_chosen; }
    // The series to draw, at most 1 + the sites of a group.
    const std::vector<const ChartSeries*>& series() const { return m_shown; }

    // The point's percent: the group percent on a group series, the site percent on a site series.
    int percent(const ChartSeries& series, quint32 position) const;
    // The points of the series within [from, to] for `columns` pixel columns: per column the lowest and
    // the highest, in time order, plus the nearest point on either side so that the line runs on to the
    // plot's edges. A column with one or two points keeps them all.
    std::vector<ChartPoint> decimate(const ChartSeries& series, double from, double to, int columns) const;

    // The hover text of a point: date, time, group, site(s), service, speed, performance and tweak level.
    QString tipText(const ChartSeries& series, quint32 position) const;

    // The time axis' label format for a visible span of that many days: hours, days or months.
    static QString axisFormat(double spanDays);

    // A group name without the blanks that pad it to 30 characters.
    static QString displayName(const QByteArray& groupName);

private:
    std::vector<TConnectLog*> m_records;
    std::vector<ChartSeries> m_groups;
    std::vector<ChartSeries> m_sites; // of the chosen group
    std::vector<const ChartSeries*> m_shown;
    int m_chosen = -1;
    int m_highest = 0;
};
