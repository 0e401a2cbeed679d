// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// After a run on a line faster than its connect speed, the window offers to set the connect speed to
// the nearest listed speed at or above what the line delivered. A new user starts at 56 kbit/s, so that
// every broadband run would otherwise rate in the thousands of percent without a word why.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AnalysisRun;
class ResultDisplay;

namespace SpeedQuestion {

// A run is faster than its connect speed when its rate exceeds the speed by more than this many tenths.
inline constexpr int FasterTenths = 1;
// After a No the question comes back only when a later run rates above this many percent.
inline constexpr int AskAgainAbovePercent = 200;

// Bytes × 8 / seconds; 0 when no time was measured.
double MeasuredRate(qint64 bytes, double seconds);

// A rate with its unit, one decimal at most, the locale's decimal separator: "45.2 Mbit/s",
// "56 kbit/s", "2.5 Gbit/s", "900 bit/s".
QString FormatRate(double bitsPerSecond);

// The smallest speed of the list (entry 0 stands for automatic detection and does not count; entries
// that are not whole numbers of bits per second are passed over) at or above rate; nullopt when none is.
std::optional<qint64> NearestListedSpeed(double rate, const QList<QByteArray>& speeds);

// "Your line delivered %1, faster than the connect speed of %2 set in Quorizer. Use %3, the nearest
// listed speed at or above it, as your connect speed?"
QString Text(double rate, qint64 connectSpeed, qint64 offered);

} // namespace SpeedQuestion

// When to ask, over the runs of one session.
class ConnectSpeedQuestion {
public:
    struct Offer {
        qint64 speed = 0;
        QString text;
    };

    // After a completed run: the question to ask, or nullopt. rate is the run's measured rate in bit/s,
    // groupPercent its rating, speeds the speeds list.
    std::optional<Offer> afterRun(double rate, qint64 connectSpeed, int groupPercent,
                                  const QList<QByteArray>& speeds) const;

    // The user's answer to an offer. Yes makes offered the connect speed (and turns automatic
    // detection off); No keeps the question back until a run rates above AskAgainAbovePercent.
    // (SpeedQuestionAfterRun then re-rates the run after a Yes; a No changes nothing.)
    void answer(bool yes, qint64 offered);

    bool declined() const { return m_declined; }

private:
    bool m_declined = false;
};

// Puts the question after each completed run of the window, once its result has settled: the rate
// and rating are taken when the run ends, the speeds list (the speeds file) when it is asked.
class SpeedQuestionAfterRun : public QObject {
    Q_OBJECT
public:
    // ask shows the text in a question box with Yes and No and gives true on Yes.
    using Asker = std::function<bool(const QString& text)>;

    SpeedQuestionAfterRun(AnalysisRun& run, ResultDisplay& display, Asker ask, QObject* parent = nullptr);

    const ConnectSpeedQuestion& question() const { return m_question; }

signals:
    // After the user's answer; yes with the speed now set.
    void answered(bool yes, qint64 speed);

private:
    void runEnded(bool completed);
    void resultShown();

    AnalysisRun& m_run;
    Asker m_ask;
    ConnectSpeedQuestion m_question;
    // The figures of the run that ended last, until its result has settled.
    std::optional<double> m_rate;
    qint64 m_connectSpeed = 0;
    int m_percent = 0;
};
