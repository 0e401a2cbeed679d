// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loaded connection log as the report's chart sees it: the records in time order, one series per
// group (one point per run) or, for a chosen group, that group and one series per site of it; the few
// points of a series that one pixel column of the plot needs; averages per hour, day or week; the ticks
// of both axes. Holds pointers to the records, never copies: rebuild it after any deletion.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <vector>

class ConnectionLog;
class TConnectLog;

struct ChartSeries {
    enum class Kind { Group, Site };
    Kind kind = Kind::Group;
    // The group's name without its padding ("(no group)" for a blank one), or the site's host (its ID
    // when the site table lacks it).
    QString name;
    QByteArray key; // the group name or site ID as stored
    // Positions in the time order of the records, earliest first: a run's first line on a group series.
    std::vector<quint32> points;
};

// One point kept for drawing: its date-time, the record's percent, the value drawn (percent or Mbit/s;
// an average's mean) with the lowest and highest value behind it, and the record behind it (an
// average's first).
struct ChartPoint {
    double time;
    int percent;
    quint32 position;
    double value = 0;
    double low = 0;
    double high = 0;
    int count = 1; // the points an average stands for
    // An average's earliest and latest point.
    double first = 0;
    double last = 0;
    // An average of under half the usual count of its line's buckets (drawn hollow), and a first or last
    // bucket that the line's points cover only in part.
    bool sparse = false;
    bool partial = false;
};

// A stretch of the lowest-to-highest band: per pixel column, the lowest and highest value behind it.
struct BandPoint {
    double time;
    double low;
    double high;
};

// A grid line of the time axis and its label.
struct TimeTick {
    double time;
    QString label;
};

// A round scale from 0: the top value and the step between its ticks.
struct ValueScale {
    double top;
    double step;
};

// The runs by weekday and hour, Monday first and hour 0 first: each cell's median value and count.
struct TimeOfDayGrid {
    static constexpr int Days = 7;
    static constexpr int Hours = 24;
    std::array<double, Days * Hours> median{};
    std::array<int, Days * Hours> count{};
    // The lowest and highest median among the cells with runs.
    double lowest = 0;
    double highest = 0;
    int total = 0;
    static constexpr int cell(int day, int hour) { return day * Hours + hour; }
};

class ChartData {
public:
    enum class Measure { Percent, Rate };
    enum class Average { None, Hourly, Daily, Weekly, DailyPercentiles };

    // The dates the chart draws: from 1 January 1990 to one day after now.
    static constexpr double EarliestDate = 32874.0;
    // The highest percent the axis reaches; a point beyond is drawn at the edge.
    static constexpr double HighestPercentShown = 1000.0;

    // Takes every record of the log, whatever the list's order; the group choice starts at all.
    // `now` is the local date-time the latest drawn date follows (the clock's when left out).
    void load(const ConnectionLog& log);
    void load(const ConnectionLog& log, double now);
    // Forgets the records (before any of them is destroyed).
    void clear();

    int recordCount() const { return int(m_records.size()); }
    // No record with a date the chart draws.
    bool isEmpty() const { return m_firstTime > m_lastTime; }
    // Records whose dates lie outside the drawn range (or are no dates at all).
    int outsideCount() const { return m_outside; }
    // The record at a position of the time order.
    const TConnectLog* record(quint32 position) const { return m_records[position]; }
    // The earliest and latest drawn date.
    double firstTime() const;
    double lastTime() const;
    // The highest percent of any drawn line, group or site.
    int highestPercent() const { return m_highest; }

    // The groups' names without padding, in the order of their first run.
    QStringList groupNames() const;
    // -1: one series per group; otherwise that group's series followed by one per site of it.
    void chooseGroup(int group);
    int chosenGroup() const { return m_chosen; }
    // The series to draw, at most 1 + the sites of a group.
    const std::vector<const ChartSeries*>& series() const { return m_shown; }

    void setMeasure(Measure measure);
    Measure measure() const { return m_measure; }
    void setAverage(Average average);
    Average average() const { return m_average; }

    // The point's percent: the group percent on a group series, the site percent on a site series.
    int percent(const ChartSeries& series, quint32 position) const;
    // What the point draws in the chosen measure: its percent, or the rate in Mbit/s (the connect
    // speed times the percent).
    double value(const ChartSeries& series, quint32 position) const;
    // The highest value of any drawn point in the chosen measure.
    double highestValue() const;
    // What the value axis fits within [from, to]: the 99.5th percentile of the values drawn there (an
    // average's highest), or with `all` the highest of them; `hidden` names the shown series left out.
    double fitValue(double from, double to, const std::vector<bool>& hidden, bool all) const;
    // The connect speed in force from each drawn date on: the first drawn record's, then one step per
    // speed change. None when the speed varies too often to have changes.
    struct PlanStep {
        double time;
        qint64 speed;
    };
    std::vector<PlanStep> planSteps() const;
    // The highest connect speed in force within [from, to], in Mbit/s; 0 without plan steps.
    double highestPlan(double from, double to) const;
    // The plan steps in force at some time within [from, to].
    std::vector<PlanStep> plansWithin(double from, double to) const;
    // The points of the series within [from, to] for `columns` pixel columns: per column the lowest and
    // the highest, in time order, plus the nearest point on either side so that the line runs on to the
    // plot's edges. A column with one or two points keeps them all. With an average chosen, the series'
    // averages take the place of its points.
    std::vector<ChartPoint> decimate(const ChartSeries& series, double from, double to, int columns) const;
    // One point per hour, day or week that holds points of the series: their mean, lowest and highest
    // value (under DailyPercentiles their median, 10th and 90th percentile), placed in the middle of the
    // bucket.
    std::vector<ChartPoint> averages(const ChartSeries& series, Average average) const;
    // The band of an averaged series within [from, to] for `columns` pixel columns: each column's lowest
    // low and highest high, at the middle of the column's buckets; the buckets just outside on either side
    // too. Empty without an average.
    std::vector<BandPoint> band(const ChartSeries& series, double from, double to, int columns) const;
    // The series' averages under the chosen average; nullptr without one.
    const std::vector<ChartPoint>* averagesOf(const ChartSeries& series) const;
    // The median count of the series' buckets under the chosen average.
    int usualCount(const ChartSeries& series) const;

    // The shown group lines' points within [from, to] (with a group chosen, its own line's), by weekday
    // and hour of their start, in the chosen measure; `hidden` names the shown series left out.
    TimeOfDayGrid timeOfDay(double from, double to, const std::vector<bool>& hidden) const;

    // The time between neighbouring points of the series as it is drawn now (the median; its bucket's
    // length under an average); a gap of three times that breaks its line.
    double usualSpacing(const ChartSeries& series) const;

    // The positions of the lines of the run that holds the line at `position` (of a shown series),
    // earliest first.
    std::vector<quint32> runLines(quint32 position) const;
    // Where the connect speed differs from the drawn line before it: positions in time order; none when
    // it changes more than a thousand times.
    const std::vector<quint32>& speedChanges() const { return m_speedChanges; }

    // The hover text of a point: date, time, group, site(s), service, speed, performance and tweak level;
    // of an average: its bucket, mean, lowest, highest and count.
    QString tipText(const ChartSeries& series, quint32 position) const;
    QString tipText(const ChartSeries& series, const ChartPoint& point) const;

    // Grid lines on calendar boundaries (minute steps, hours, midnights, Mondays, the 1st of months,
    // years) for a visible span, at most `most` of them, each label told apart from the others.
    static std::vector<TimeTick> timeTicks(double from, double to, int most);
    // At most ten ticks on steps of 1, 2, 2.5 or 5 times a power of ten reaching `highest`.
    static ValueScale valueScale(double highest);
    // The most ticks any axis draws, whatever the values or the plot's width.
    static constexpr int MostTicks = 12;
    // The share of the shown values the value axis fits, and the room left above them.
    static constexpr double FittedShare = 0.995;
    static constexpr double Headroom = 1.1;
    // A connect speed as people write it: "100 Mbit/s", "49.3 kbit/s".
    static QString speedText(qint64 bitsPerSecond);
    // A change of connect speed as its marker reads: "100 \u2192 300 Mbit/s", "512 kbit/s \u2192 8 Mbit/s".
    static QString changeText(qint64 from, qint64 to);
    // A download rate given in Mbit/s, in kbit/s below 1 Mbit/s: "49.3 kbit/s", "83.25 Mbit/s".
    static QString rateText(double megabitsPerSecond);
    // A group name without the blanks that pad it to 30 characters; "(no group)" for a blank one.
    static QString displayName(const QByteArray& groupName);
    // The run rule: whether `next`, a later line of the same group, belongs to the run whose latest line
    // is `last`: the same group percent and tweak, started within the last line's download time.
    static bool sameRun(const TConnectLog& last, const TConnectLog& next);

private:
    bool drawn(const TConnectLog& record) const;
    double spacingOf(const ChartSeries& series) const;
    double pointSpacing(const ChartSeries& series) const;

    std::vector<TConnectLog*> m_records;
    std::vector<ChartSeries> m_groups;
    std::vector<ChartSeries> m_sites; // of the chosen group
    std::vector<const ChartSeries*> m_shown;
    std::vector<quint32> m_speedChanges;
    // The averages of the shown series, in their order, while an average is chosen.
    std::vector<std::vector<ChartPoint>> m_averages;
    // The usual spacing of each shown series, and the usual count of its averages' buckets.
    std::vector<double> m_spacings;
    std::vector<int> m_usualCounts;
    int m_chosen = -1;
    int m_highest = 0;
    int m_outside = 0;
    quint32 m_firstDrawn = 0;
    bool m_speedVaries = false;
    double m_firstTime = 1;
    double m_lastTime = 0;
    double m_latestDrawn = 0;
    Measure m_measure = Measure::Percent;
    Average m_average = Average::None;
};
