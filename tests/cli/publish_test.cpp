// SPDX-License-Identifier: GPL-3.0-or-later
// Root's publish step of a system schedule, attacked by the user who owns the collector's folder: a real
// second Unix user, real links and folders.

#include "cli/CliFixture.h"
#include "cli/SafeWrite.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small valid file with its HELP and TYPE lines and one sample. It serves both as input and as
// the expected result, since valid content is published byte for byte.
const QByteArray Staged =
    "# HELP quorizer_last_run_success 1 when the last run measured every site, else 0.\n"
    "# TYPE quorizer_last_run_success gauge\n"
    "quorizer_last_run_success{schedule=\"loop\",group=\"Fleet\"} 1\n";

// lstat describes a link itself, not what it points to, so the tests can tell a file from a link
// to one. On failure the test is marked failed and the returned structure is all zeros.
struct stat statOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// A system user of its own for the test, removed again.
class SecondUser {
public:
    // The process id in the name keeps test processes that run side by side apart: process 4321
    // makes qz-prom-4321.
    SecondUser() {
        m_name = QStringLiteral("qz-prom-%1").arg(::getpid());
        QProcess add;
        add.start(QStringLiteral("/usr/sbin/useradd"),
                  {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                   QStringLiteral("/usr/sbin/nologin"), QStringLiteral("--user-group"), m_name});
        add.waitForFinished(30000);
        // Whether the user exists is decided by looking it up, not by useradd's exit code. The
        // result lies in storage owned by the C library, so both ids are copied at once.
        const passwd* user = ::getpwnam(QFile::encodeName(m_name).constData());
        if (user != nullptr) {
            uid = user->pw_uid;
            gid = user->pw_gid;
        }
    }
    ~SecondUser() {
        // An id of 0 means that no user was made, and then there is nothing to remove.
        if (uid != 0) {
            QProcess::execute(QStringLiteral("/usr/sbin/userdel"), {m_name});
        }
    }
    // A copy would remove the same user a second time in its destructor.
    SecondUser(const SecondUser&) = delete;
    SecondUser& operator=(const SecondUser&) = delete;

    uid_t uid = 0;
    gid_t gid = 0;

private:
    QString m_name;
};

class Publish : public CliFixture {
protected:
    // Runs the program in its publishing mode, which copies a staged file to the target instead of
    // measuring. It acts with the rights of the test process, so it is root's step only when the
    // tests run as root.
    CliOutcome publish(const QString& staged, const QString& target) const {
        return run({QStringLiteral("--publish-metrics"), staged, QStringLiteral("--metrics"), target});
    }
    void give(const QString& path, const SecondUser& user) const {
        // lchown changes a link itself. With chown, giving away the link made later in the test
        // would hand over the victim file behind it. A failed assertion leaves only this helper,
        // not the calling test.
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user.uid, user.gid), 0) << path.toStdString();
    }
};

TEST_F(Publish, TheCollectorsFolderOwnerCannotTurnRootsStepAgainstRoot) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the publish step's attack needs root to make a second user";
    }
    const SecondUser prometheus;
    // An id of 0 would make every ownership check below compare root with root.
    ASSERT_NE(prometheus.uid, 0u) << "useradd made no user";
    // Debian's layout: /var/lib/prometheus belongs to prometheus, node-exporter/ in it to root.
    const QString lib = rootFile(QStringLiteral("var/lib/prometheus"));
    const QString textfiles = lib + QStringLiteral("/node-exporter");
    ASSERT_TRUE(QDir().mkpath(textfiles));
    // Only the parent changes hands, and node-exporter stays root's. Owning the parent is enough
    // to rename or replace what is in it, which the later steps rely on.
    give(lib, prometheus);
    const QString staged = rootFile(QStringLiteral("loop-staged.prom"));
    writeFileBytes(staged, Staged);
    const QString target = textfiles + QStringLiteral("/loop.prom");

    // An ordinary publication comes first, to show that the layout works before it is changed.
    const CliOutcome first = publish(staged, target);
    ASSERT_EQ(first.code, 0) << first.err.constData();
    EXPECT_EQ(readFileBytes(target), Staged);
    EXPECT_EQ(statOf(target).st_uid, 0u) << "root's folder, root's file";
    // The mask removes the file type bits. Mode 0644 lets the collector read a file that belongs
    // to root.
    EXPECT_EQ(statOf(target).st_mode & 07777, 0644u);

    // Root's own file, which the staged metrics must never reach.
    const QString victim = rootFile(QStringLiteral("victim"));
    writeFileBytes(victim, "root's own\n");
    // With mode 0600, both a write and a change of permissions through the link would leave a
    // visible trace on this file.
    ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // The attack: prometheus renames node-exporter away and makes its own with a link to the victim.
    ASSERT_EQ(::rename(QFile::encodeName(textfiles).constData(),
                       QFile::encodeName(lib + QStringLiteral("/away")).constData()),
              0);
    ASSERT_TRUE(QDir().mkdir(textfiles));
    give(textfiles, prometheus);
    ASSERT_TRUE(QFile::link(victim, target));
    give(target, prometheus);

    const CliOutcome attacked = publish(staged, target);
    // A link in the place of the target file is not an error: it is replaced, reported on stderr,
    // and the metrics still go out.
    EXPECT_EQ(attacked.code, 0) << attacked.err.constData();
    EXPECT_TRUE(attacked.err.contains("was a link: it is replaced by the file, never followed"))
        << attacked.err.constData();
    EXPECT_EQ(readFileBytes(victim), "root's own\n");
    EXPECT_EQ(statOf(victim).st_mode & 07777, 0600u);
    // Since statOf does not follow links, a regular file here means that the link itself is gone,
    // not that it points to one.
    const struct stat replaced = statOf(target);
    EXPECT_TRUE(S_ISREG(replaced.st_mode));
    // The folder now belongs to prometheus and so must the file. In the first publication the
    // folder was root's, and the file was too.
    EXPECT_EQ(replaced.st_uid, prometheus.uid) << "made as the folder's owner";
    EXPECT_EQ(readFileBytes(target), Staged);
    // The System flag makes the listing include broken links and special files as well, so
    // leftovers of those kinds would also be seen.
    EXPECT_EQ(QDir(textfiles).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("loop.prom")})
        << "no partial file is left";

    // The same with the folder on the way swapped for a link to a folder of root's.
    const QString rootsFolder = rootFile(QStringLiteral("roots"));
    ASSERT_TRUE(QDir().mkdir(rootsFolder));
    ASSERT_TRUE(QDir(textfiles).removeRecursively());
    ASSERT_TRUE(QFile::link(rootsFolder, textfiles));
    give(textfiles, prometheus);
    const CliOutcome swapped = publish(staged, target);
    // A link in the path to the folder is refused, unlike a link in place of the file: there is no
    // folder of its own to write into, so nothing is published.
    EXPECT_EQ(swapped.code, 1) << swapped.err.constData();
    EXPECT_TRUE(swapped.err.contains("cannot write " + target.toUtf8() + ": the folder " +
                                     textfiles.toUtf8() +
                                     " on the way is a link, which root does not follow"))
        << swapped.err.constData();
    EXPECT_TRUE(QDir(rootsFolder).isEmpty());
}

TEST_F(Publish, OnlyWellFormedQuorizerSeriesArePublished) {
    const QString target = rootFile(QStringLiteral("published.prom"));
    const QString staged = rootFile(QStringLiteral("staged.prom"));
    // Code 1 does not mean that nothing was published: the accepted lines go out and the others
    // are dropped.
    struct Case {
        QByteArray staged;
        QByteArray published;
        int code;
    };
    // The cases cover a foreign metric among good lines, the special values and timestamps the
    // text format allows, broken values and labels, foreign or invalid comment lines, a byte that
    // is not UTF-8, and a carriage return.
    const Case cases[] = {
        {Staged, Staged, 0},
        {Staged + "node_load1 999\n", Staged, 1},
        {"quorizer_x{a=\"1\"} 2 1700000000000\nquorizer_y NaN\nquorizer_z -Inf\nquorizer_w 1.5e3\n",
         "quorizer_x{a=\"1\"} 2 1700000000000\nquorizer_y NaN\nquorizer_z -Inf\nquorizer_w 1.5e3\n", 0},
        {"quorizer_x{a=\"1\"} two\n", "", 1},
        {"quorizer_x{a=\"unended} 1\n", "", 1},
        {"quorizer_x{a=\"1\"}} 1\n", "", 1},
        {"# HELP node_load1 load\n# TYPE node_load1 gauge\n", "", 1},
        {"# TYPE quorizer_x gauge\n# TYPE quorizer_y banana\n", "# TYPE quorizer_x gauge\n", 1},
        {"quorizer_x{a=\"\xff\"} 1\n", "", 1},
        {"quorizer_x 1\r\n", "", 1},
    };
    for (const Case& c : cases) {
        writeFileBytes(staged, c.staged);
        const CliOutcome outcome = publish(staged, target);
        EXPECT_EQ(outcome.code, c.code) << c.staged.constData() << outcome.err.constData();
        // The target is not cleared between cases. An empty expectation therefore also shows that
        // content from the case before does not stay when no line is accepted.
        EXPECT_EQ(readFileBytes(target), c.published) << c.staged.constData();
        if (c.code == 1) {
            EXPECT_TRUE(outcome.err.contains("no quorizer series of the text format"))
                << outcome.err.constData();
        }
    }
}

TEST_F(Publish, AStagedFileBeyondItsBoundsIsNotPublished) {
    const QString target = rootFile(QStringLiteral("published.prom"));
    // An earlier publication is in place, so the test can see that a refused file leaves it alone.
    writeFileBytes(target, Staged);
    const QString staged = rootFile(QStringLiteral("staged.prom"));
    const QByteArray line = "quorizer_x 1\n";
    // One line over the limit, while each line by itself is valid, so only the count can be the
    // reason for refusal.
    const QByteArray tooManyLines = line.repeated(Cli::PublishedLinesLimit + 1);
    // A single line breaks the other bound: the label value alone fills the byte limit, and the 19
    // characters around it go beyond it.
    const QByteArray tooManyBytes =
        QByteArray("quorizer_x{a=\"") + QByteArray(Cli::PublishedBytesLimit, 'a') + "\"} 1\n";
    for (const QByteArray& bytes : {tooManyLines, tooManyBytes}) {
        writeFileBytes(staged, bytes);
        const CliOutcome outcome = publish(staged, target);
        // A file that is too large is refused whole with code 2, unlike one with bad lines, whose
        // good lines are still published with code 1.
        EXPECT_EQ(outcome.code, 2) << outcome.err.constData();
        EXPECT_TRUE(outcome.err.contains("more than")) << outcome.err.constData();
        EXPECT_EQ(readFileBytes(target), Staged) << "the previous file stays";
    }
    writeFileBytes(staged, line.repeated(Cli::PublishedLinesLimit));
    EXPECT_EQ(publish(staged, target).code, 0) << "up to the bound it is published";
}

// ExecStopPost's view of the run: systemd's SERVICE_RESULT and EXIT_STATUS. A run that was killed left
// the previous run's file, which must not go out again as a success.
TEST_F(Publish, ARunThatEndedBadlyWithoutAFreshFileIsPublishedAsAFailure) {
    const QString target = rootFile(QStringLiteral("published.prom"));
    // The name matters: the last check expects the schedule "europe" to be taken from it.
    const QString staged = rootFile(QStringLiteral("europe.prom"));
    // A complete earlier result with a group figure of 77, a site figure and success 1. Its
    // timestamp of 1000 is long past, so a rewritten one is easy to tell apart.
    const QByteArray previous =
        "# HELP quorizer_group_performance_percent x\n# TYPE quorizer_group_performance_percent gauge\n"
        "quorizer_group_performance_percent{schedule=\"europe\",group=\"Europe\"} 77\n"
        "quorizer_site_performance_percent{schedule=\"europe\",group=\"Europe\",site=\"a01\",location=\"\"} "
        "80\n"
        "quorizer_last_run_timestamp_seconds{schedule=\"europe\",group=\"Europe\"} 1000.000\n"
        "quorizer_last_run_success{schedule=\"europe\",group=\"Europe\"} 1\n";
    // What a run that failed by itself leaves behind: success 0 and no group figure.
    const QByteArray fresh = "quorizer_last_run_success{schedule=\"europe\",group=\"Europe\"} 0\n";
    const QByteArray failed = R"(quorizer_last_run_success{schedule="europe",group="Europe"} 0)";
    struct Case {
        const char* name;
        const char* result; // SERVICE_RESULT, EXIT_STATUS
        const char* status;
        // Freshness is set up through the modification times of the two files, not through their
        // content.
        bool stagedFresh; // written after the last publication
        bool stagedExists;
        QByteArray expected; // a line the published file holds
        bool siteKept;
        bool stepSaysFailure; // the step wrote success 0 itself
    };
    // The first two cases have no file from the run itself, so the step has to write the failure.
    // In the third it passes on the run's own file, and in the fourth an old staged file is
    // accepted because the service ended well.
    const Case cases[] = {
        {"killed at the start timeout", "timeout", "KILL", false, true, failed, false, true},
        {"killed, no staged file yet", "signal", "KILL", false, false, failed, false, true},
        {"failed and wrote its own file", "exit-code", "1", true, true, fresh.chopped(1), false, false},
        {"ended well", "success", "0", false, true,
         R"(quorizer_last_run_success{schedule="europe",group="Europe"} 1)", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(staged);
        writeFileBytes(target, previous);
        if (c.stagedExists) {
            writeFileBytes(staged, c.stagedFresh ? fresh : previous);
            // One of the two files is set back 60 seconds. For a fresh case that is the target,
            // which makes the staged file the newer one; otherwise it is the staged file.
            QFile file(c.stagedFresh ? target : staged);
            // setFileTime needs an open file, and opening for reading and writing keeps the
            // content.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                         QFileDevice::FileModificationTime));
        }
        env.insert(QStringLiteral("SERVICE_RESULT"), QLatin1String(c.result));
        env.insert(QStringLiteral("EXIT_STATUS"), QLatin1String(c.status));
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const CliOutcome outcome = publish(staged, target);
        EXPECT_EQ(outcome.code, 0) << outcome.err.constData();
        const QByteArray published = readFileBytes(target);
        // Splitting first compares whole lines, so a success of 1 cannot pass for the expected 0.
        EXPECT_TRUE(published.split('\n').contains(c.expected)) << published.constData();
        EXPECT_EQ(published.contains("quorizer_site_performance_percent"), c.siteKept)
            << published.constData();
        // The fresh file is exempt: it has no group figure and goes out as the run wrote it. In
        // the other cases the 77 must survive even though the site figures may go.
        EXPECT_TRUE(published.contains(
                        R"(quorizer_group_performance_percent{schedule="europe",group="Europe"} 77)") ||
                    c.stagedFresh)
            << "the group's last figure stays: " << published.constData();
        EXPECT_EQ(outcome.err.contains("and left no fresh"), c.stepSaysFailure) << outcome.err.constData();
        if (c.stepSaysFailure) {
            const QList<QByteArray> stamp = published.split('\n');
            const auto line = std::find_if(stamp.begin(), stamp.end(), [](const QByteArray& l) {
                return l.startsWith("quorizer_last_run_timestamp_seconds{");
            });
            ASSERT_NE(line, stamp.end()) << published.constData();
            // The step must write the current time with its failure. Keeping the stamp of 1000
            // would date the failed run to the previous one.
            EXPECT_GE(line->mid(line->lastIndexOf(' ') + 1).toDouble(), double(before));
        }
    }
    // Nothing published before and nothing staged: the schedule's name from the staged file's.
    QFile::remove(target);
    QFile::remove(staged);
    env.insert(QStringLiteral("SERVICE_RESULT"), QStringLiteral("timeout"));
    // With both files gone there is nothing to take a group from, so its label is empty, but the
    // failure is still published and the step ends with 0.
    ASSERT_EQ(publish(staged, target).code, 0);
    EXPECT_TRUE(
        readFileBytes(target).contains("\nquorizer_last_run_success{schedule=\"europe\",group=\"\"} 0\n"))
        << readFileBytes(target).constData();
}

} // namespace
