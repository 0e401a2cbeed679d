// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Paints the rows of the log list through the window's draw handler; every row is 16 pixels high. Also
// where the texts of a row stand and how they are drawn.

#include "data/DateTime.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QStringList>

#include <functional>

class QHeaderView;
class TConnectLog;

class LogRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 16;

    // The nine texts of a row start at these distances from its left edge while the heading's sections
    // have their designed widths (starting at DesignedSectionStart); a section dragged narrower takes
    // the texts to its right along, so that each stays under its heading.
    static constexpr int TextDistance[] = {10, 80, 160, 220, 350, 420, 500, 580, 660};
    static constexpr int DesignedSectionStart[] = {0, 70, 140, 210, 330, 400, 490, 560, 630};
    // A clipped text ends this far before the next one starts, so the two never touch.
    static constexpr int ClipGap = 3;

    using DrawRow = std::function<void(QPainter* painter, int row, const QRect& rect, bool selected)>;

    LogRowDelegate(DrawRow draw, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Rows painted so far: a view that repaints more than it shows would be seen here.
    quint64 paintCount() const { return m_paintCount; }

    // Where each text starts, from the row's left edge, with the heading's sections where they stand.
    static QList<int> textStarts(const QHeaderView& heading);
    // Draws each text from its start on the row's top line, clipped before the next text's start (the
    // last one at the row's end).
    static void drawTexts(QPainter& painter, const QRect& rect, const QStringList& texts,
                          const QList<int>& starts);
    // The time column: hours and minutes, the first five characters of the long time format; where
    // that format tells morning from evening (AM/PM), hours and minutes with that marker.
    static QString timeText(TDateTime value);
    // A connect speed as people read it: "56 kbit/s", "100 Mbit/s" (the Speed column; it sorts by the
    // number all the same).
    static QString speedText(qint64 bitsPerSecond);
    // The heading of a column in the user's language; the log's own column names stay the sort's keys.
    static QString columnCaption(int column);
    // The nine texts of a record's row, in column order.
    static QStringList rowTexts(const TConnectLog& record);

private:
    DrawRow m_draw;
    mutable quint64 m_paintCount = 0;
};
