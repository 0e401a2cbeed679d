// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the real quorizer-run in a temporary folder of its own, with a sites file whose sites the
// fixture HTTP server serves, a groups file, private user folders and no buses unless a test gives one.

#include "data/GroupList.h"
#include "data/SiteTable.h"
#include "log/LogClass.h"
#include "support/FixtureHttpServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

// Starts the built program as a child process in a throwaway folder and hands its exit code and
// output to the test. A test adds sites and groups, which become input files in the work folder,
// and then calls run(); addSite() also gives the local server the response for that site. The
// outcome's bytes go through json() or csvRows(), while logRecords() reads the log from the work
// folder. The environment in env is taken as it stands at each run(), so a test changes it
// beforehand. A code of -1 means that the program did not start or did not exit normally.
struct CliOutcome {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

class CliFixture : public ::testing::Test {
protected:
    CliFixture() {
        for (const char* sub : {"config", "runtime", "work"}) {
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        }
        // XDG_RUNTIME_DIR must belong to its user with mode 0700, and a folder made under a usual
        // umask would be open to others.
        QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
        // No dial-up networking and no desktop unless a test starts one.
        const QString nowhere = QStringLiteral("unix:path=") + m_root.filePath(QStringLiteral("no-bus"));
        // Both addresses name a socket that nothing here creates, so a connection fails at once.
        // Merely unsetting the system bus variable would send a client to the machine's own bus.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), nowhere);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), nowhere);
        env.remove(QStringLiteral("DISPLAY"));
    }

    static QString program() { return QStringLiteral(QUORIZER_BINARY_DIR "/quorizer-run"); }
    QString work() const { return m_root.filePath(QStringLiteral("work")); }
    QString workFile(const QString& name) const { return work() + u'/' + name; }
    QString configHome() const { return m_root.filePath(QStringLiteral("config")); }
    QString rootFile(const QString& name) const { return m_root.filePath(name); }

    // A site served by the fixture server at /<id>.bin.
    void addSite(const char* id, qint32 expectedSize, const FixtureResponse& response,
                 const QByteArray& location = "Here") {
        addSiteAt(id, server.address().toLatin1(), expectedSize, location);
        server.route(QStringLiteral("/%1.bin").arg(QString::fromLatin1(id)), response);
    }
    // Writes the site's record without a route on the fixture server, so the host may be one that
    // does not answer or that the test serves itself.
    void addSiteAt(const char* id, const QByteArray& host, qint32 expectedSize,
                   const QByteArray& location = "Here") {
        SiteRecord r;
        // The record goes to the file as raw bytes, so fields not set below, and any padding, must
        // be zero rather than leftover stack contents.
        std::memset(&r, 0, sizeof r);
        r.Ticked = 1;
        r.Host.setText(host);
        r.FileName.setText(QByteArray(id) + ".bin");
        r.Location.setText(location);
        r.Id.setText(id);
        r.FileSize = expectedSize;
        // Records pile up over the test and the file is written anew from all of them. A site
        // added later joins the earlier ones, and adding the same ID again appends a second
        // record.
        m_sites.append(QByteArray(reinterpret_cast<const char*>(&r), sizeof r));
        writeFileBytes(workFile(QLatin1String(SitesFileName)), m_sites);
    }
    // The groups file: each group's padded name followed by its IDs.
    void writeGroups(const QList<std::pair<QByteArray, QByteArray>>& groups) {
        // Starts empty at each call, so the written groups are those of this call alone. The IDs
        // follow each other without a separator: "a01a03" is the two sites a01 and a03.
        QByteArray bytes;
        for (const auto& [name, ids] : groups) {
            bytes += GroupList::PadGroupName(name) + ids + "\r\n";
        }
        writeFileBytes(workFile(QLatin1String(GroupList::FileName)), bytes);
    }

    // Blocks until the program ends or the time is up. Failures are recorded without stopping the
    // test, so the caller still gets an outcome and should check its code.
    CliOutcome run(const QStringList& arguments, int timeoutMs = 120000) const {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work());
        process.start(program(), arguments);
        CliOutcome outcome;
        if (!process.waitForStarted(10000)) {
            ADD_FAILURE() << "quorizer-run does not start";
            return outcome;
        }
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            // Waits for the killed process to be reaped, so that the output and the exit status
            // read below are final.
            process.waitForFinished();
            ADD_FAILURE() << "quorizer-run did not end in time";
        }
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        // The exit code means nothing after a crash or a kill, so -1 keeps it from being mistaken
        // for a real one.
        outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return outcome;
    }

    // The document of a run in json or jsonl, checked against the shipped schema and for numbers
    // beyond their documented decimals on the way.
    static QJsonObject json(const CliOutcome& outcome) {
        // A jsonl run passes here as long as it holds a single document, since one line is itself
        // valid JSON. On a parse error the expectation fails and the returned object is empty.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(outcome.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << outcome.out.constData();
        EXPECT_EQ(schemaProblems(outcome.out), "") << outcome.out.constData();
        return doc.object();
    }

public:
    // python3-jsonschema's verdict on json or jsonl output: empty when every document is valid.
    static std::string schemaProblems(const QByteArray& output) {
        // Seven or more digits after the point count as noise: 0.000123 passes, 2.2509999999 does
        // not. The search runs over the raw text because a parsed number no longer shows how it
        // was written.
        static const QRegularExpression tooPrecise(QStringLiteral(R"([0-9]\.[0-9]{7,})"));
        if (const QRegularExpressionMatch match = tooPrecise.match(QString::fromUtf8(output));
            match.hasMatch()) {
            return "a number beyond six decimals: " + match.captured().toStdString();
        }
        QProcess python;
        // Python's own errors, such as a missing jsonschema module, arrive with the findings and
        // end up in the returned text.
        python.setProcessChannelMode(QProcess::MergedChannels);
        // The script first reads the input as one document and falls back to one per line. Empty
        // input gives no documents and exits with 1, and print still sends a line break, so the
        // verdict is not empty.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral(R"(import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
text = sys.stdin.read()
try:
    documents = [json.loads(text)]
except ValueError:
    documents = [json.loads(line) for line in text.splitlines() if line.strip()]
validator = jsonschema.Draft7Validator(schema)
problems = [e.message + " at /" + "/".join(map(str, e.absolute_path)) for d in documents for e in validator.iter_errors(d)]
print("\n".join(problems))
sys.exit(1 if problems or not documents else 0)
)"),
                      QStringLiteral(QUORIZER_SOURCE_DIR "/docs/quorizer-run.schema.json")});
        python.write(output);
        // The script reads to the end of its input, so it would wait for ever if the channel
        // stayed open.
        python.closeWriteChannel();
        if (!python.waitForFinished(30000)) {
            return "python3 did not end";
        }
        const QByteArray said = python.readAll();
        return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0 ? std::string()
                                                                                     : said.toStdString();
    }

    // RFC 4180 rows (CR LF ends, quoted fields may hold commas, quotes and line breaks).
    static QList<QStringList> csvRows(const QByteArray& bytes) {
        QList<QStringList> rows;
        QStringList row;
        QString field;
        bool quoted = false;
        const QString text = QString::fromUtf8(bytes);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quoted) {
                // A doubled quote inside a quoted field is one literal quote, so the second is
                // skipped: "a""b" reads as a"b. This test must come before the one for the closing
                // quote.
                if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else if (c == u'"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == u'"') {
                quoted = true;
            } else if (c == u',') {
                row << field;
                // Only CR LF outside quotes ends a row; a lone CR or LF falls through to the
                // field's text.
                field.clear();
            } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                row << field;
                field.clear();
                rows << row;
                row.clear();
                ++i;
            } else {
                field += c;
            }
        }
        // Whatever follows the last CR LF is not returned as a row, so a cut-off last row shows up
        // here.
        EXPECT_TRUE(row.isEmpty() && field.isEmpty()) << "the last row ends with CR LF";
        return rows;
    }

protected:
    // The log's lines split into their nine fields.
    QList<QList<QByteArray>> logRecords() const {
        QList<QList<QByteArray>> records;
        // A run that logged nothing may leave no file, which counts as no records.
        if (!QFile::exists(workFile(QLatin1String(QuorizerLogName)))) {
            return records;
        }
        const QByteArray bytes = readFileBytes(workFile(QLatin1String(QuorizerLogName)));
        for (const QByteArray& line : bytes.split('\n')) {
            // Lines are accepted with or without a CR, and the empty piece after the final line
            // break is dropped below.
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            if (!trimmed.isEmpty()) {
                records.append(TLogClass::SplitLine(trimmed));
            }
        }
        return records;
    }

    FixtureHttpServer server;
    QProcessEnvironment env;

private:
    // Removed with its contents when the fixture is destroyed, so paths from work() or rootFile()
    // do not outlive the test.
    QTemporaryDir m_root;
    QByteArray m_sites;
};
