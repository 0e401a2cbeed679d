// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the HTTP client tests share: a recorder of the client's signals that can wait for the end of a
// request while the event loop runs.

#include "platform/HttpCli.h"

#include <chrono>
#include <optional>

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

struct HttpOutcome {
    bool failed = false;
    int status = 0;
    QString reason;
};

class HttpRecorder : public QObject {
public:
    // Any client with THttpCli's signals (THttpCli, RangedDownload).
    template <class Client> explicit HttpRecorder(Client& http) {
        connect(&http, &Client::OnDocBegin, this, [this] { events << QStringLiteral("begin"); });
        connect(&http, &Client::OnDocData, this, [this](qint64 length) {
            if (events.isEmpty() || events.last() != QStringLiteral("data+")) {
                events << QStringLiteral("data+");
            }
            ++chunks;
            bytes += length;
            if (length <= 0) {
                ++emptyChunks;
            }
        });
        connect(&http, &Client::OnDocEnd, this, [this] { events << QStringLiteral("end"); });
        connect(&http, &Client::OnRequestDone, this, [this](bool failed, int status, const QString& reason) {
            events << QStringLiteral("done");
            outcome = HttpOutcome{failed, status, reason};
            m_loop.quit();
        });
    }

    // Runs the event loop until OnRequestDone; false when it did not come within `guard`, which only
    // keeps a broken client from hanging the test.
    bool waitDone(std::chrono::milliseconds guard = std::chrono::seconds(30)) {
        if (!outcome) {
            QTimer::singleShot(guard, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return outcome.has_value();
    }

    // The events in order, runs of OnDocData shown once as "data+": "begin data+ end done".
    QString shape() const { return events.join(QLatin1Char(' ')); }

    QStringList events;
    qint64 bytes = 0;
    int chunks = 0;
    int emptyChunks = 0;
    std::optional<HttpOutcome> outcome;

private:
    QEventLoop m_loop;
};
