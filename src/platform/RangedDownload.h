// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One site's test file over one or several connections at once. With one connection it is exactly
// one THttpCli request (no Range header). With several, the first connection asks for the first
// range ("Range: bytes=0-k"); once it is answered 206 with the file's whole length, the others ask for
// the rest, split between them, so that the ranges cover the file exactly once. A server that answers
// the first range with the whole file (200) keeps that one connection; a 416 is asked once more
// without a range. A failure of any connection fails the download with that connection's status and
// reason, and ends the others.
//
// The signals are THttpCli's, for the whole download: OnDocBegin once (the first body bytes of any
// connection), OnDocData per chunk of every connection, OnDocEnd when every connection has ended
// normally (or the time bound has passed with bytes received), OnRequestDone last, when the
// download is idle again.

#include "platform/HttpCli.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <vector>

class RangedDownload : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxConnections = 16;
    // The first range when the file's size is not known beforehand.
    static constexpr qint64 DefaultFirstRange = 1024 * 1024;

    explicit RangedDownload(QObject* parent = nullptr);
    ~RangedDownload() override;

    // As THttpCli's, handed to every connection.
    QString URL;
    QString Proxy;
    QString ProxyPort = QStringLiteral("80");
    QString Agent;
    QString Accept;
    bool NoCache = false;
    // Above zero: the download ends this long after its first request started; what arrived is
    // rated. Nothing arrived by then fails it.
    std::chrono::milliseconds MaxDuration{0};
    // 1 to MaxConnections; outside, the nearest of them.
    int Connections = 1;
    // The size the file is expected to have (0: unknown): the first range is its share of it.
    qint64 ExpectedSize = 0;

    // Starts the download and returns at once; EHttpException("HTTP component is busy") while busy.
    void Get();
    bool isIdle() const { return !m_busy; }

    // The latest download's outcome: the failing connection's status and reason, or the first's.
    int StatusCode() const { return m_statusCode; }
    QString ReasonPhrase() const { return m_reasonPhrase; }
    // The status line of the connection that ended the download (0 when none came: a refused
    // connection, an unknown host, a cut or a time-out only borrow ConnectionFailureStatus).
    int ResponseStatus() const { return m_responseStatus; }
    qint64 RcvdCount() const { return m_received; }
    // The first connection's timing; total runs from the first request to the end of the download.
    THttpCli::TransferTiming Timing() const { return m_timing; }
    // Connections that carried the latest download, and whether it was split in ranges.
    int ConnectionsUsed() const { return m_used; }
    bool Ranged() const { return m_ranged; }

signals:
    void OnDocBegin();
    void OnDocData(qint64 length);
    void OnDocEnd();
    void OnRequestDone(bool failed, int statusCode, const QString& reasonPhrase);

private:
    enum class Mode { Single, Probing, Ranged };
    struct Part {
        THttpCli* client = nullptr;
        qint64 first = -1; // -1: no range
        qint64 last = -1;
        qint64 received = 0;
        bool done = false;
    };

    void startPart(qint64 first, qint64 last);
    void onPartBegin(size_t index);
    void onPartData(size_t index, qint64 length);
    void onPartDone(size_t index, bool failed, int statusCode, const QString& reasonPhrase);
    void startRest(qint64 from, qint64 total);
    void askWhole();
    void onDeadline();
    void finish(bool failed, int statusCode, const QString& reasonPhrase);
    void dropParts();

    std::vector<Part> m_parts;
    Mode m_mode = Mode::Single;
    int m_connections = 1;
    bool m_busy = false;
    bool m_docBegun = false;
    bool m_ranged = false;
    int m_used = 0;
    int m_statusCode = 0;
    int m_responseStatus = 0;
    QString m_reasonPhrase;
    qint64 m_received = 0;
    THttpCli::TransferTiming m_timing;
    QElapsedTimer m_clock;
    QTimer m_deadline;
};
