// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <cstdlib>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("quorizer.lock")); }
    static QByteArray readAll(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
};

// The lock belongs to the object, not to the process: two objects on one path exclude each other
// even here. lockedByAnother() reflects the latest attempt, so it is true after second's refusal
// and false once second has the lock.
TEST_F(InstanceLockTest, OneHolderAtATimeWithinAProcess) {
    InstanceLock first(path());
    InstanceLock second(path());
    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.tryLock()); // asking again keeps it
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(second.lockedByAnother());
    first.unlock();
    EXPECT_FALSE(first.isLocked());
    EXPECT_TRUE(second.tryLock());
    EXPECT_FALSE(second.lockedByAnother());
}

// No unlock() is called: leaving the inner scope has to free the path for the next object.
TEST_F(InstanceLockTest, ReleasedWhenTheHolderIsDestroyed) {
    {
        InstanceLock held(path());
        ASSERT_TRUE(held.tryLock());
    }
    InstanceLock next(path());
    EXPECT_TRUE(next.tryLock());
}

// A failed tryLock() has two meanings that callers must keep apart: somebody else holds the lock,
// or no lock can be made at all. Only the first may be read as another running instance.
TEST_F(InstanceLockTest, NoPlaceMeansNoLockAndNoOtherHolder) {
    InstanceLock nowhere(dir.filePath(QStringLiteral("missing/folder/quorizer.lock")));
    EXPECT_FALSE(nowhere.tryLock());
    EXPECT_FALSE(nowhere.lockedByAnother());
    // The braces matter: with QString() in parentheses this line would declare a function instead
    // of an object.
    InstanceLock empty(QString{});
    EXPECT_FALSE(empty.tryLock());
    EXPECT_FALSE(empty.lockedByAnother());
}

// The application name is what the lock file records; the program may set one that differs from the
// name of its executable.
class LockHeldByChildTest : public InstanceLockTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LockHeldByChildTest, BusyWhileTheHolderLivesHoweverOldTakenOverWhenItDies) {
    // The child gets the path alone, or path and application name joined by a bar, as in
    // ".../quorizer.lock|Quorizer".
    QString argument = path();
    if (*GetParam() != '\0') {
        argument += u'|' + QString::fromUtf8(GetParam());
    }
    auto holder = startChild(QStringLiteral("hold-lock"), argument);
    // The child reports only once it holds the lock, so waiting for its line keeps the attempts
    // below from running too early. On a timeout its error output becomes the failure message.
    ASSERT_TRUE(holder->waitForReadyRead(60000)) << holder->readAllStandardError().toStdString();
    ASSERT_EQ("locked\n", holder->readLine().toStdString());

    InstanceLock mine(path());
    EXPECT_FALSE(mine.tryLock());
    EXPECT_TRUE(mine.lockedByAnother());

    // A day-old lock of a live holder is still its lock.
    QFile lockFile(path());
    // Qt can set a file's time only while the file is open. The content is left as it is.
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        lockFile.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    lockFile.close();
    EXPECT_FALSE(mine.tryLock());
    EXPECT_TRUE(mine.lockedByAnother());

    holder->kill(); // dies without cleaning up: the lock file stays behind
    ASSERT_TRUE(holder->waitForFinished(60000));
    // With the file still present, the success that follows is a takeover from a dead holder and
    // not just a lock on a free path.
    ASSERT_TRUE(QFileInfo::exists(path()));
    EXPECT_TRUE(mine.tryLock());
}

// Where no lock is held on the lock file itself (it was copied back, or the file system keeps no
// locks), what the file says decides: a live holder's lock an hour old is still its lock.
TEST_P(LockHeldByChildTest, AnHourOldLockOfALiveHolderHoldsByItsWordsAlone) {
    QString argument = path();
    if (*GetParam() != '\0') {
        argument += u'|' + QString::fromUtf8(GetParam());
    }
    auto holder = startChild(QStringLiteral("hold-lock"), argument);
    ASSERT_TRUE(holder->waitForReadyRead(60000)) << holder->readAllStandardError().toStdString();
    ASSERT_EQ("locked\n", holder->readLine().toStdString());

    // The same words in a new file, which nobody has open.
    QFile held(path());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    const QByteArray words = held.readAll();
    held.close();
    ASSERT_TRUE(words.startsWith(QByteArray::number(holder->processId()) + '\n')) << words.toStdString();
    const QString copy = dir.filePath(QStringLiteral("copy.lock"));
    QFile fresh(copy);
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    ASSERT_EQ(fresh.write(words), words.size());
    ASSERT_TRUE(fresh.flush()); // before the time is set, which a later write would move on
    ASSERT_TRUE(
        fresh.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    fresh.close();
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path()).constData()), 0);

    ASSERT_GE(QFileInfo(path()).lastModified().secsTo(QDateTime::currentDateTime()), 3600);

    InstanceLock mine(path());
    EXPECT_FALSE(mine.tryLock());
    EXPECT_TRUE(mine.lockedByAnother());
    EXPECT_EQ(readAll(path()).toStdString(), words.toStdString()) << "the holder's file is left alone";

    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_TRUE(mine.tryLock());
}

INSTANTIATE_TEST_SUITE_P(InstanceLock, LockHeldByChildTest, ::testing::Values("", "Quorizer"),
                         [](const auto& tested) {
                             return *tested.param ? std::string(tested.param) : std::string("Default");
                         });

// Where the lock lies: the runtime folder when it is private, else a private folder in the temp folder.
struct PlaceCase {
    const char* name;
    // When false the variable is removed from the environment, though the folder itself still
    // exists.
    bool runtimeSet;
    mode_t runtimeMode;
    mode_t plantedTempFolderMode; // 0: no folder there beforehand
    const char* expected;         // "runtime", "temp" or "" (no safe place)
};

// Names the case in test listings.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultPathTest : public ::testing::TestWithParam<PlaceCase> {};

// Builds a runtime folder and a temp folder of its own, points the environment at them, asks for
// the default path once and then judges the choice.
TEST_P(DefaultPathTest, ChoosesAPrivateFolder) {
    const PlaceCase& c = GetParam();
    QTemporaryDir base;
    const QString runtime = base.filePath(QStringLiteral("runtime"));
    const QString temp = base.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QDir().mkpath(temp));
    // The mode is set explicitly because the one a new folder gets depends on the process's umask.
    ASSERT_EQ(0, chmod(QFile::encodeName(runtime).constData(), c.runtimeMode));
    // The user's id is part of the name, so different users get different folders in a shared temp
    // folder.
    const QString tempFolder = temp + QStringLiteral("/quorizer-%1").arg(getuid());
    if (c.plantedTempFolderMode != 0) {
        ASSERT_TRUE(QDir().mkpath(tempFolder));
        ASSERT_EQ(0, chmod(QFile::encodeName(tempFolder).constData(), c.plantedTempFolderMode));
    }
    // Saved before the change. A null value means the variable was not set, which differs from set
    // but empty.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    if (c.runtimeSet) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    qputenv("TMPDIR", QFile::encodeName(temp));

    // The changed environment is needed for this call alone. It is put back before the checks, so
    // an assertion that ends the test early cannot leave it behind.
    const QString chosen = InstanceLock::DefaultPath();

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    savedTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemp);

    const QString expected = QString::fromUtf8(c.expected);
    if (expected == QLatin1String("runtime")) {
        EXPECT_EQ(runtime + QStringLiteral("/quorizer.lock"), chosen);
    } else if (expected == QLatin1String("temp")) {
        EXPECT_EQ(tempFolder + QStringLiteral("/quorizer.lock"), chosen);
        struct stat info {};
        ASSERT_EQ(0, stat(QFile::encodeName(tempFolder).constData(), &info));
        // The mask 077 picks the rights of group and others: 0700 leaves 0, while 0777 would leave
        // 077 and fail.
        EXPECT_EQ(0u, info.st_mode & 077u);
    } else {
        EXPECT_EQ(QString(), chosen);
    }
    InstanceLock lock(chosen);
    // The chosen path must also work in practice: a lock can be taken there, while an empty path
    // gives none.
    EXPECT_EQ(!chosen.isEmpty(), lock.tryLock());
}

INSTANTIATE_TEST_SUITE_P(InstanceLock, DefaultPathTest,
                         ::testing::Values(PlaceCase{"PrivateRuntime", true, 0700, 0, "runtime"},
                                           PlaceCase{"NoRuntime", false, 0700, 0, "temp"},
                                           PlaceCase{"SharedRuntime", true, 0777, 0, "temp"},
                                           // The group's members could plant or remove the lock too.
                                           PlaceCase{"GroupRuntime", true, 0770, 0, "temp"},
                                           PlaceCase{"GroupWritableRuntime", true, 0775, 0, "temp"},
                                           PlaceCase{"ReadableRuntime", true, 0755, 0, "runtime"},
                                           PlaceCase{"OwnTempFolderAgain", false, 0700, 0700, "temp"},
                                           PlaceCase{"WritableTempFolder", false, 0700, 0777, ""},
                                           PlaceCase{"GroupTempFolder", false, 0700, 0770, ""},
                                           PlaceCase{"GroupWritableTempFolder", false, 0700, 0775, ""}),
                         [](const auto& tested) { return std::string(tested.param.name); });

class SingleInstanceTest : public ::testing::Test {
protected:
    // The claim lives in the process, not in the fixture, so without this a later test would start
    // with it already taken.
    void TearDown() override { SingleInstance::ReleaseForTesting(); }
};

// The test program runs offscreen, where windows cannot be listed: the lock decides.
TEST_F(SingleInstanceTest, TheFirstClaimsAndLaterStartsSeeIt) {
    const QString caption = QStringLiteral("Quorizer ");
    // Asking also claims: the answer is no, and from here on this process is the running instance
    // that the child finds. After the release the same child program becomes the first itself.
    ASSERT_FALSE(SingleInstance::AnotherInstanceRuns(caption));
    EXPECT_EQ("another\n", runChild(QStringLiteral("another-instance"), caption).out.toStdString());
    SingleInstance::ReleaseForTesting();
    EXPECT_EQ("first\n", runChild(QStringLiteral("another-instance"), caption).out.toStdString());
}

// A later start asks the running instance, over the socket beside the lock, to bring its window forward.
class RestoreRequestTest : public InstanceLockTest {
protected:
    QString socket() const { return SingleInstance::SocketPath(path()); }

    // Runs the event loop until fn, run on another thread (it blocks), has given its answer.
    template <class Fn> auto whileServing(Fn fn) {
        // The listener lives in the test's thread and answers only while that thread handles
        // events. Calling fn directly would block the thread and leave its own request unanswered.
        auto answer = std::async(std::launch::async, fn);
        // Longer than the 10 seconds that the requests allow themselves, so they normally end by
        // their own limit first.
        QDeadlineTimer deadline(30000);
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // One more round delivers what was still pending when the answer arrived, so the test sees
        // the signals that belong to it.
        QCoreApplication::processEvents();
        return answer.get();
    }

    // Sends bytes as a client of the socket and gives what came back before it closed.
    static QByteArray rawExchange(const QString& socketPath, const QByteArray& bytes) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath);
        // The structure was zeroed, so the copied name ends in a null byte as long as it is
        // shorter than sun_path, which the caller must see to.
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            // A text of its own, so that a missing listener is not mistaken for a refusal, which
            // gives an empty answer.
            return "(no connection)";
        }
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // Only the sending side is shut, so the server sees the end of the request and can still
        // reply. The limit keeps a silent server from blocking the read for ever.
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        QByteArray answer;
        char buffer[64];
        // A stream may deliver the answer in pieces, so they are joined. A closed connection gives
        // 0, an error or timeout -1, and both end the loop.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, n);
        }
        ::close(fd);
        return answer;
    }
};

TEST_F(RestoreRequestTest, TheRunningInstanceTakesTheRequestWithTheStartsToken) {
    ASSERT_EQ(socket(), dir.filePath(QStringLiteral("quorizer.socket")));
    SingleInstance::RestoreRequests requests(socket());
    ASSERT_TRUE(requests.listening());
    // Only this user may connect.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socket()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0077, 0u);

    QList<QByteArray> asked;
    // The lambda runs directly in the thread that emits the signal, which is the test's own while
    // it handles events, so the list needs no lock.
    QObject::connect(&requests, &SingleInstance::RestoreRequests::restoreAsked,
                     [&](const QByteArray& token) { asked << token; });
    const QString path = socket();
    EXPECT_TRUE(
        whileServing([path] { return SingleInstance::AskToRestore("kwin-4711_TIME123", path, 10000); }));
    EXPECT_TRUE(whileServing([path] { return SingleInstance::AskToRestore({}, path, 10000); }));
    // A token with a blank or a line break in it would be read as more than a token: it is left out.
    EXPECT_TRUE(
        whileServing([path] { return SingleInstance::AskToRestore("one two\nrestore x", path, 10000); }));
    // The third request still succeeds, but its token "one two\nrestore x" arrives empty, just
    // like the one sent without a token.
    EXPECT_EQ(asked, (QList<QByteArray>{"kwin-4711_TIME123", "", ""}));
}

TEST_F(RestoreRequestTest, ARequestThatIsNoneIsRefusedAndTheNextIsTaken) {
    SingleInstance::RestoreRequests requests(socket());
    ASSERT_TRUE(requests.listening());
    int asked = 0;
    QObject::connect(&requests, &SingleInstance::RestoreRequests::restoreAsked, [&] { ++asked; });
    const QString path = socket();
    // In turn: an unknown word, a blank with no token after it, two tokens, a request without its
    // line end, and a line of 5000 characters.
    for (const QByteArray& junk :
         {QByteArray("hello\n"), QByteArray("restore \n"), QByteArray("restore a b\n"), QByteArray("restore"),
          QByteArray(5000, 'x') + '\n'}) {
        // An empty answer means that the connection was made and closed without "ok". Capturing by
        // reference is fine, as whileServing returns only after the lambda has finished.
        EXPECT_EQ(whileServing([&] { return rawExchange(path, junk); }), QByteArray())
            << junk.left(20).toStdString();
    }
    EXPECT_EQ(asked, 0);
    // The same listener must still work after the refusals, and a bare "restore" without a token
    // is a valid request.
    EXPECT_EQ(whileServing([&] { return rawExchange(path, "restore\n"); }), QByteArray("ok\n"));
    EXPECT_EQ(asked, 1);
}

// The socket's mode is the first guard; the peer's user id is the second, for a socket that others
// can reach (a folder and a socket opened up by hand).
TEST_F(RestoreRequestTest, APeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a process of another user needs root to start";
    }
    SingleInstance::RestoreRequests requests(socket());
    ASSERT_TRUE(requests.listening());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socket()).constData(), 0777), 0);
    int asked = 0;
    QObject::connect(&requests, &SingleInstance::RestoreRequests::restoreAsked, [&] { ++asked; });

    // A child of user and group "nobody" asks; its exit code tells what came back.
    enum Reply { Ok = 0, Nothing = 1, NoConnection = 2, NoUser = 3, Other = 4 };
    const QByteArray name = QFile::encodeName(socket());
    const auto askAs = [name](uid_t uid) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (uid != ::getuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) {
                ::_exit(NoUser);
            }
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::_exit(NoConnection);
            }
            ::send(fd, "restore\n", 8, MSG_NOSIGNAL);
            char answer[8];
            const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
            // Closed (or reset, the request unread) without an answer.
            ::_exit(n <= 0 ? Nothing : n == 3 && std::memcmp(answer, "ok\n", 3) == 0 ? Ok : Other);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    constexpr uid_t Nobody = 65534;
    EXPECT_EQ(whileServing([&] { return askAs(Nobody); }), int(Nothing));
    EXPECT_EQ(asked, 0);
    // The same socket still serves this user.
    EXPECT_EQ(whileServing([&] { return askAs(::getuid()); }), int(Ok));
    EXPECT_EQ(asked, 1);
}

TEST_F(RestoreRequestTest, WithoutARunningInstanceTheAskFailsAndAStaleSocketIsReplaced) {
    const QString path = socket();
    // Called directly, without the event loop, because there is no listener that would need it.
    EXPECT_FALSE(SingleInstance::AskToRestore("t", path, 10000)); // no socket at all
    {
        // An instance that died left its socket behind: nobody listens there.
        SingleInstance::RestoreRequests dead(path);
        ASSERT_TRUE(dead.listening());
    }
    // A listener that ends normally takes its socket file along, so the leftover of a dead
    // instance has to be made by hand below.
    EXPECT_FALSE(QFile::exists(path)); // removed with its listener
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, QFile::encodeName(path).constData(),
                size_t(QFile::encodeName(path).size()));
    const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file and closing does not remove it. As nothing listens on it, a
    // connection attempt is refused.
    ASSERT_EQ(::bind(leftover, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(leftover);
    ASSERT_TRUE(QFile::exists(path));
    // Set to the same 10 seconds as the request's own limit, so it would have run out if the
    // request had waited its full time.
    QDeadlineTimer quick(10000);
    EXPECT_FALSE(SingleInstance::AskToRestore("t", path, 10000));
    EXPECT_FALSE(quick.hasExpired()); // refused at once, not waited out

    // Binding to a path that already exists fails, so listening here shows that the leftover was
    // cleared away first.
    SingleInstance::RestoreRequests next(path);
    ASSERT_TRUE(next.listening());
    EXPECT_TRUE(whileServing([path] { return SingleInstance::AskToRestore("t", path, 10000); }));
}

TEST_F(RestoreRequestTest, NoSocketWhereItsAddressWouldNotFit) {
    EXPECT_EQ(SingleInstance::SocketPath(QString()), QString());
    // A socket address holds only about a hundred bytes of path, 108 on Linux. The folder name
    // alone has 120 letters, so no socket path is given instead of a shortened one.
    EXPECT_EQ(
        SingleInstance::SocketPath(QLatin1String("/") + QString(120, u'd') + QLatin1String("/quorizer.lock")),
        QString());
    // An empty path is accepted, but the object then does not listen, so callers have to ask
    // listening().
    SingleInstance::RestoreRequests nowhere{QString()};
    EXPECT_FALSE(nowhere.listening());
}

} // namespace
