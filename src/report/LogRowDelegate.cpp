// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LogRowDelegate.h"

#include "log/ConnLog.h"
#include "measure/SpeedQuestion.h"
#include "platform/AnsiCodec.h"
#include "platform/LocaleFormat.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTime>

#include <vector>

namespace {

// The long time format without its seconds (and their fraction), with the separators that led to them:
// "h:mm:ss AP" becomes "h:mm AP". Empty when the format has no AM/PM marker.
QString twelveHourFormat(const QString& format) {
    const qsizetype n = format.size();
    // Marks the literal text, so that an "a" or "s" inside quotes is not read as a format letter.
    // The whole format is scanned first, as the marker usually comes last.
    std::vector<bool> quoted(size_t(n), false);
    bool inQuote = false, marker = false;
    for (qsizetype i = 0; i < n; ++i) {
        // A doubled quote flips the state twice and so leaves it as it was.
        if (format[i] == u'\'') {
            quoted[size_t(i)] = true;
            inQuote = !inQuote;
            continue;
        }
        quoted[size_t(i)] = inQuote;
        if (!inQuote && (format[i] == u'a' || format[i] == u'A'))
            marker = true;
    }
    if (!marker)
        return {};
    QString result;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        // In "h:mm:ss AP" the first "s" finds "h:mm:" and takes off the colon; the second finds
        // "h:mm" and takes off nothing; " AP" is then added. A space, a quote or a letter stops
        // the removal.
        if (!quoted[size_t(i)] && (c == u's' || c == u'z')) {
            // Drop the separator written before the seconds, unless it belongs to the hours or minutes.
            while (!result.isEmpty() && !result.back().isLetterOrNumber() && result.back() != u'\'' &&
                   !result.back().isSpace())
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result;
}

// The connection log's column names, as the headings show them.
[[maybe_unused]] const char* const ColumnCaptions[] = {
    QT_TRANSLATE_NOOP("LogColumns", "Date"),  QT_TRANSLATE_NOOP("LogColumns", "Day"),
    QT_TRANSLATE_NOOP("LogColumns", "Time"),  QT_TRANSLATE_NOOP("LogColumns", "Service"),
    QT_TRANSLATE_NOOP("LogColumns", "Speed"), QT_TRANSLATE_NOOP("LogColumns", "Performance"),
    QT_TRANSLATE_NOOP("LogColumns", "Group"), QT_TRANSLATE_NOOP("LogColumns", "Group %"),
    QT_TRANSLATE_NOOP("LogColumns", "Tweak"),
};

} // namespace

// Zero and negative speeds are shown as the bare number, without a unit.
QString LogRowDelegate::speedText(qint64 bitsPerSecond) {
    return bitsPerSecond > 0 ? SpeedQuestion::FormatRate(static_cast<double>(bitsPerSecond))
                             : QString::number(bitsPerSecond);
}

QString LogRowDelegate::columnCaption(int column) {
    // The log's table names the columns; a name this list does not know is shown as it is.
    const QString name = ConnectionLog::ColumnName(column);
    // The temporary byte array lives until the end of this statement, long enough for the call to
    // read its characters.
    return QCoreApplication::translate("LogColumns", name.toLatin1().constData());
}

LogRowDelegate::LogRowDelegate(DrawRow draw, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_draw(std::move(draw)) {}

// The drawing itself is left to the callback, which gets the row number rather than the record.
void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    ++m_paintCount;
    m_draw(painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The width follows the view; only the height counts.
    return {1, RowHeight};
}

// Each text keeps its designed distance from its section's start: if a section designed to start
// at 100 now starts at 130, its text moves from 104 to 134. A column the heading lacks stays at
// its designed place.
QList<int> LogRowDelegate::textStarts(const QHeaderView& heading) {
    constexpr int count = int(std::size(TextDistance));
    QList<int> starts;
    starts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int shift =
            i < heading.count() ? heading.sectionViewportPosition(i) - DesignedSectionStart[i] : 0;
        starts << TextDistance[i] + shift;
    }
    return starts;
}

void LogRowDelegate::drawTexts(QPainter& painter, const QRect& rect, const QStringList& texts,
                               const QList<int>& starts) {
    // Text is drawn from its baseline, so the ascent is added to put its top at the row's top.
    const int baseline = rect.top() + painter.fontMetrics().ascent();
    const qsizetype count = std::min(texts.size(), starts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const int left = rect.left() + starts[i];
        // A text ends ClipGap before the next one starts; the last runs to the row's edge. QRect's
        // right() is the last pixel inside, hence the 1 added: a row of width 200 from 0 gives
        // 200.
        const int right = i + 1 < count ? rect.left() + starts[i + 1] - ClipGap : rect.right() + 1;
        if (right <= left)
            continue;
        // Each clip is undone before the next text; otherwise the clips would intersect and leave
        // nothing of the later columns.
        painter.save();
        painter.setClipRect(QRect(left, rect.top(), right - left, rect.height()), Qt::IntersectClip);
        painter.drawText(left, baseline, texts[i]);
        painter.restore();
    }
}

// The order must stay that of the log's columns, since LogListModel::data pairs text i with
// columnCaption(i).
QStringList LogRowDelegate::rowTexts(const TConnectLog& record) {
    return {
        DateToStr(record.DateTime),
        DayName(record.DateTime),
        timeText(record.DateTime),
        Ansi::decode(record.Service),
        speedText(record.Speed),
        QString::number(record.SitePercent) + u'%',
        Ansi::decode(record.GroupName),
        QString::number(record.GroupPercent) + u'%',
        QString::number(record.TweakLevel),
    };
}

// With an AM/PM format, 14:05:30 reads "2:05 PM" for "h:mm:ss AP" in English. Without a marker
// twelveHourFormat returns an empty text, and the first five characters of the usual time text are
// used.
QString LogRowDelegate::timeText(TDateTime value) {
    const QString format = twelveHourFormat(LocaleFormat::longTimeFormat());
    if (format.isEmpty())
        return TimeToStr(value).left(5);
    return LocaleFormat::locale().toString(QTime::fromMSecsSinceStartOfDay(TimeOfDayMSecs(value)), format);
}
