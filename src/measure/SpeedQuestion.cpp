// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/SpeedQuestion.h"

#include "data/Settings.h"
#include "data/SpeedList.h"
#include "measure/AnalysisRun.h"
#include "measure/ResultDisplay.h"
#include "platform/LocaleFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <iterator>
#include <utility>

namespace SpeedQuestion {

// Asks, after a run that outpaced the configured connect speed, whether to adopt a faster listed
// one. The figures are taken when the run ends and used up when its final result is shown; the
// callback's answer then goes into Settings and, after a yes, back into the run as a new rating.
// The free functions work out and word the rates without keeping state, while a refusal is
// remembered in ConnectSpeedQuestion for as long as that object lives.
double MeasuredRate(qint64 bytes, double seconds) {
    if (!(seconds > 0) || bytes <= 0) {
        return 0;
    }
    return static_cast<double>(bytes) * 8 / seconds;
}

// For 45234567 the tenths shrink from 452345670 through 452346 to 452, which splits into 45 and 2
// and reads 45.2 Mbit/s.
QString FormatRate(double bitsPerSecond) {
    static const char* const units[] = {"bit/s", "kbit/s", "Mbit/s", "Gbit/s", "Tbit/s"};
    constexpr int last = int(std::size(units)) - 1;
    int unit = 0;
    double tenths = std::round(bitsPerSecond * 10);
    // The unit is chosen after rounding, so that 999.96 kbit/s reads 1 Mbit/s rather than 1000 kbit/s.
    while (unit < last && tenths >= 10000) {
        ++unit;
        tenths = std::round(bitsPerSecond / std::pow(1000.0, unit) * 10);
    }
    const auto whole = static_cast<qint64>(tenths / 10);
    const auto fraction = static_cast<int>(static_cast<qint64>(tenths) % 10);
    QString number = QString::number(whole);
    if (fraction != 0) {
        number += LocaleFormat::decimalSeparator() + QString::number(fraction);
    }
    return number + u' ' + QLatin1String(units[unit]);
}

// The list may be in any order, since the smallest match so far is kept.
std::optional<qint64> NearestListedSpeed(double rate, const QList<QByteArray>& speeds) {
    std::optional<qint64> nearest;
    for (qsizetype i = 1; i < speeds.size(); ++i) {
        bool ok = false;
        const qint64 speed = speeds[i].trimmed().toLongLong(&ok);
        if (ok && speed > 0 && static_cast<double>(speed) >= rate && (!nearest || speed < *nearest)) {
            nearest = speed;
        }
    }
    return nearest;
}

QString Text(double rate, qint64 connectSpeed, qint64 offered) {
    return QCoreApplication::translate(
               "SpeedQuestion",
               "Your line delivered %1, faster than the connect speed of %2 set in Quorizer. "
               "Use %3, the nearest listed speed at or above it, as your connect speed?")
        .arg(FormatRate(rate), FormatRate(static_cast<double>(connectSpeed)),
             FormatRate(static_cast<double>(offered)));
}

} // namespace SpeedQuestion

// With a connect speed of 56000 the rate must pass 61600: there 616000 stands against 616000 and
// nothing is asked. A rate above the whole list also gives no offer.
std::optional<ConnectSpeedQuestion::Offer>
ConnectSpeedQuestion::afterRun(double rate, qint64 connectSpeed, int groupPercent,
                               const QList<QByteArray>& speeds) const {
    // In tenths, so that a rate of exactly 110 % is not taken for more by a rounding of 1.1.
    if (!(rate * 10 > static_cast<double>(connectSpeed) * (10 + SpeedQuestion::FasterTenths))) {
        return std::nullopt;
    }
    if (m_declined && groupPercent <= SpeedQuestion::AskAgainAbovePercent) {
        return std::nullopt;
    }
    const std::optional<qint64> offered = SpeedQuestion::NearestListedSpeed(rate, speeds);
    if (!offered || *offered <= connectSpeed) {
        return std::nullopt;
    }
    return Offer{*offered, SpeedQuestion::Text(rate, connectSpeed, *offered)};
}

void ConnectSpeedQuestion::answer(bool yes, qint64 offered) {
    if (!yes) {
        m_declined = true;
        return;
    }
    // An accepted offer also lifts an earlier refusal, so the next question needs only the
    // ordinary margin.
    m_declined = false;
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = offered;
}

SpeedQuestionAfterRun::SpeedQuestionAfterRun(AnalysisRun& run, ResultDisplay& display, Asker ask,
                                             QObject* parent)
    : QObject(parent)
    , m_run(run)
    , m_ask(std::move(ask)) {
    connect(&run, &AnalysisRun::runEnded, this, &SpeedQuestionAfterRun::runEnded);
    connect(&display, &ResultDisplay::finalResultShown, this, &SpeedQuestionAfterRun::resultShown);
}

void SpeedQuestionAfterRun::runEnded(bool completed) {
    // Cleared first, so that a run that did not complete leaves no figures of an earlier one to
    // ask about.
    m_rate.reset();
    if (completed) {
        m_rate = m_run.measuredRate();
        m_connectSpeed = Settings.ConnectSpeed;
        m_percent = m_run.averagePercent();
    }
}

void SpeedQuestionAfterRun::resultShown() {
    // Emptied before asking, so a second display of the same result finds no rate and asks
    // nothing.
    const std::optional<double> rate = std::exchange(m_rate, std::nullopt);
    // A new run has begun meanwhile: its own end decides.
    if (!rate || m_run.isRunning() || !m_ask) {
        return;
    }
    const auto offer = m_question.afterRun(*rate, m_connectSpeed, m_percent, LoadSpeeds());
    if (!offer) {
        return;
    }
    const bool yes = m_ask(offer->text);
    // Stored before the re-rating and the signal, so after a yes both find the new speed in
    // Settings.
    m_question.answer(yes, offer->speed);
    // The run that prompted the question is rated as it would have been with the right speed.
    if (yes) {
        m_run.rerate(offer->speed);
    }
    // Sent after a refusal too, when the speed is the one offered and Settings is unchanged.
    emit answered(yes, offer->speed);
}
