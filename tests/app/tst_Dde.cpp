// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dde.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray frame(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

QByteArray connectRequest(const QByteArray &service, const QByteArray &topic)
{
    return frame("C" + service + '\0' + topic);
}

// A client of our own on a raw, non-blocking socket: it reads only when told
// to, so it can be one that never reads.
class TRawClient
{
public:
    explicit TRawClient(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        qstrncpy(addr.sun_path, p.constData(), sizeof addr.sun_path);
        const QDeadlineTimer deadline(60000);
        while (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            if ((errno != EAGAIN && errno != EINTR) || deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QCoreApplication::processEvents(); // the server drains its backlog
        }
    }
    ~TRawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    // Writes what the socket takes now; returns false once the peer is gone.
    bool send(QByteArray *data)
    {
        while (!data->isEmpty()) {
            const ssize_t n = ::send(m_fd, data->constData(), size_t(data->size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                data->remove(0, n);
                continue;
            }
            return errno == EAGAIN || errno == EINTR;
        }
        return true;
    }
    bool sendAll(QByteArray data)
    {
        const QDeadlineTimer deadline(60000);
        while (!data.isEmpty() && !deadline.hasExpired()) {
            if (!send(&data))
                return false;
            QCoreApplication::processEvents();
        }
        return data.isEmpty();
    }
    // Reads what has arrived; true once the server has closed the connection.
    bool closedByPeer()
    {
        char buf[4096];
        while (true) {
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                m_received.append(buf, n);
                continue;
            }
            return n == 0 || (errno != EAGAIN && errno != EINTR);
        }
    }
    QByteArray received() const { return m_received; }

private:
    int m_fd = -1;
    QByteArray m_received;
};

} // namespace

class TDdeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void serviceName_data();
    void serviceName();
    void connectRule_data();
    void connectRule();
    void openCommandPath_data();
    void openCommandPath();
    void commandLines_data();
    void commandLines();
    void openCommandCarries();

    void socketFolderIsPrivate();
    void socketFolderRefusesOthers();
    void executeIsHandedOverBeforeAck();
    void refusedConnections_data();
    void refusedConnections();
    void renamedCopyIsNeverReached();
    void badInputClosesConnection_data();
    void badInputClosesConnection();
    void thousandIdleConnections();
    void clientThatNeverReads();
    void staleSocketsRemoved();
    void newestInstanceFirst();
    void startupLock();
    void otherUserIsRefused();

private:
    // The client blocks, so it runs on a thread while this one serves.
    bool sendFromThread(const QString &service, const QString &topic, const QString &command);

    QTemporaryDir m_runtime;
    std::optional<TDdeServer> m_server;
    QList<QStringList> m_handed;
};

void TDdeTest::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TDdeTest::init()
{
    m_handed.clear();
    m_server.emplace();
    m_server->setHandler([this](const QStringList &lines) { m_handed.append(lines); });
    QString error;
    QVERIFY2(m_server->start("/opt/pagelens/bin/pagelens", &error), qPrintable(error));
}

void TDdeTest::cleanup()
{
    m_server.reset();
}

bool TDdeTest::sendFromThread(const QString &service, const QString &topic, const QString &command)
{
    std::atomic<bool> result{false};
    QThread *thread = QThread::create([&] { result = TDdeClient::sendExecute(service, topic, command, 3000); });
    thread->start();
    while (!thread->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents();
    delete thread;
    return result;
}

void TDdeTest::serviceName_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("service");
    QTest::newRow("installed") << "/usr/bin/pagelens"
                               << "pagelens";
    QTest::newRow("with extension") << "/opt/Pagelens.exe"
                                    << "Pagelens";
    QTest::newRow("first dot") << "/opt/a.b/Viewer.v2.bin"
                               << "Viewer";
    QTest::newRow("no folder") << "pagelens"
                               << "pagelens";
}

void TDdeTest::serviceName()
{
    QFETCH(QString, program);
    QFETCH(QString, service);
    QCOMPARE(DdeServiceName(program), service);
}

void TDdeTest::connectRule_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("both right") << "Pagelens"
                                << "Pagelens" << true;
    QTest::newRow("no service") << ""
                                << "Pagelens" << true;
    QTest::newRow("service in other case") << "pagelens"
                                           << "Pagelens" << false;
    QTest::newRow("topic in other case") << "Pagelens"
                                         << "PAGELENS" << false;
    QTest::newRow("other topic") << "Pagelens"
                                 << "System" << false;
    QTest::newRow("renamed copy") << "Viewer"
                                  << "Pagelens" << false;
}

void TDdeTest::connectRule()
{
    QFETCH(QString, service);
    QFETCH(QString, topic);
    QFETCH(bool, accepted);
    QCOMPARE(DdeConnectAccepted(service, topic), accepted);
}

void TDdeTest::openCommandPath_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("path");
    QTest::newRow("windows path") << "Open(\"C:\\Web\\index.htm\")"
                                  << "C:\\Web\\index.htm";
    QTest::newRow("local path") << "Open(\"/web/a b.htm\")"
                                << "/web/a b.htm";
    QTest::newRow("lower case") << "open(\"/web/a.htm\")"
                                << "";
    QTest::newRow("no quotes") << "Open(/web/a.htm)"
                               << "";
    QTest::newRow("run of quotes") << "Open(\"\"/web/a.htm\"\")"
                                   << "/web/a.htm";
    QTest::newRow("anchor kept") << "Open(\"/web/a.htm#x\")"
                                 << "/web/a.htm#x";
    QTest::newRow("other verb") << "Print(\"/web/a.htm\")"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TDdeTest::openCommandPath()
{
    QFETCH(QString, line);
    QFETCH(QString, path);
    QCOMPARE(OpenCommandPath(line), path);
}

void TDdeTest::commandLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one") << "Open(\"/a\")" << QStringList{"Open(\"/a\")"};
    QTest::newRow("mixed line ends") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("trailing line end") << "a\n" << QStringList{"a"};
    QTest::newRow("empty line kept") << "\nb" << QStringList{"", "b"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TDdeTest::commandLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(DdeCommandLines(text), lines);
}

void TDdeTest::openCommandCarries()
{
    QCOMPARE(DdeOpenCommand("/web/a.htm"), QString("Open(\"/web/a.htm\")"));
    QCOMPARE(OpenCommandPath(DdeOpenCommand("/w/ü #1.htm")), QString("/w/ü #1.htm"));
    QVERIFY(DdeCanCarry("/web/a.htm"));
    QVERIFY(!DdeCanCarry("/web/a\".htm"));
    QVERIFY(!DdeCanCarry("/web/a\n.htm"));
    QVERIFY(!DdeCanCarry(""));
}

void TDdeTest::socketFolderIsPrivate()
{
    QString error;
    const QString folder = DdeSocketFolder(&error);
    QCOMPARE(folder, m_runtime.filePath("pagelens"));
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0700);
    QVERIFY(m_server->isListening());
    QCOMPARE(m_server->serviceName(), QString("pagelens"));
    QCOMPARE(m_server->socketPath(), folder + "/pagelens." + QString::number(QCoreApplication::applicationPid()));
}

void TDdeTest::socketFolderRefusesOthers()
{
    QTemporaryDir other;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(other.path()));
    QString error;

    QVERIFY(QDir(other.path()).mkdir("pagelens"));
    QVERIFY(::chmod(QFile::encodeName(other.filePath("pagelens")).constData(), 0755) == 0);
    QVERIFY(DdeSocketFolder(&error).isEmpty());
    QVERIFY(error.contains("not a private folder"));

    QVERIFY(QDir(other.filePath("pagelens")).removeRecursively());
    QVERIFY(QDir(other.path()).mkdir("elsewhere"));
    QVERIFY(::chmod(QFile::encodeName(other.filePath("elsewhere")).constData(), 0700) == 0);
    QVERIFY(QFile::link(other.filePath("elsewhere"), other.filePath("pagelens")));
    QVERIFY(DdeSocketFolder(&error).isEmpty()); // a link is not the folder itself

    TDdeServer server;
    QVERIFY(!server.start("/usr/bin/pagelens", &error));
    QVERIFY(!TDdeClient::sendExecute("Pagelens", "Pagelens", "Open(\"/a\")", 500));

    qputenv("XDG_RUNTIME_DIR", "");
    QVERIFY(DdeSocketFolder(&error).isEmpty());
    QVERIFY(error.contains("XDG_RUNTIME_DIR"));
    qputenv("XDG_RUNTIME_DIR", saved);
}

void TDdeTest::executeIsHandedOverBeforeAck()
{
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/ü a.htm\")\r\nsecond line"));
    QCOMPARE(m_handed.size(), 1);
    QCOMPARE(m_handed.first(), (QStringList{"Open(\"/web/ü a.htm\")", "second line"}));

    // Without a handler the request is still acknowledged (and dropped).
    m_server->setHandler(nullptr);
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/b.htm\")"));
    QCOMPARE(m_handed.size(), 1);
}

void TDdeTest::refusedConnections_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("topic");
    QTest::newRow("other topic") << "Pagelens"
                                 << "System";
    QTest::newRow("found ignoring case, refused exactly") << "PAGELENS"
                                                          << "Pagelens";
    QTest::newRow("topic in other case") << "Pagelens"
                                         << "pagelens";
}

void TDdeTest::refusedConnections()
{
    QFETCH(QString, service);
    QFETCH(QString, topic);
    QVERIFY(!sendFromThread(service, topic, "Open(\"/web/a.htm\")"));
    QVERIFY(m_handed.isEmpty());

    // The server answers the request with a refusal and closes.
    TRawClient raw(m_server->socketPath());
    QVERIFY(raw.isOpen());
    QVERIFY(raw.sendAll(connectRequest(service.toUtf8(), topic.toUtf8())));
    QTRY_VERIFY(raw.closedByPeer());
    QCOMPARE(raw.received(), frame("C" + QByteArray(1, '\0')));
}

void TDdeTest::renamedCopyIsNeverReached()
{
    m_server.reset();
    TDdeServer viewer;
    int calls = 0;
    viewer.setHandler([&calls](const QStringList &) { ++calls; });
    QVERIFY(viewer.start("/home/u/bin/viewer"));
    QCOMPARE(viewer.serviceName(), QString("viewer"));
    QVERIFY(!sendFromThread("Pagelens", "Pagelens", "Open(\"/web/a.htm\")"));
    QVERIFY(!sendFromThread("viewer", "Pagelens", "Open(\"/web/a.htm\")"));
    QCOMPARE(calls, 0);
}

void TDdeTest::badInputClosesConnection_data()
{
    const QByteArray hello = connectRequest("Pagelens", "Pagelens");
    QByteArray huge(4, Qt::Uninitialized);
    qToBigEndian<quint32>(0x80000000u, huge.data());
    QByteArray overCap(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(DdeMaxMessage + 1), overCap.data());
    QByteArray cut(4, Qt::Uninitialized);
    qToBigEndian<quint32>(100u, cut.data());
    cut += QByteArray(50, 'E');

    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray("GET / HTTP/1.0\r\n\r\n");
    QTest::newRow("length 2^31") << huge + "C";
    QTest::newRow("length over the cap") << overCap + QByteArray(1000, 'E');
    QTest::newRow("zero length") << QByteArray(4, '\0');
    QTest::newRow("message cut short") << cut;
    QTest::newRow("header cut short") << QByteArray("\0\0", 2);
    QTest::newRow("nothing at all") << QByteArray();
    QTest::newRow("unknown type") << frame("Zzz");
    QTest::newRow("execute before connect") << frame("EOpen(\"/a\")");
    QTest::newRow("connect without topic") << frame("CPagelens");
    QTest::newRow("connect with invalid UTF-8") << frame(QByteArray("CPagelens\0\xff\xfe", 12));
    QTest::newRow("second connect") << hello + hello;
    QTest::newRow("execute with invalid UTF-8") << hello + frame("EOpen(\"/\xc3\x28\")");
    QTest::newRow("execute after cut connect") << hello.left(7) + frame("EOpen(\"/a\")");
}

void TDdeTest::badInputClosesConnection()
{
    QFETCH(QByteArray, bytes);
    m_server->setIdleTimeout(300);
    {
        TRawClient raw(m_server->socketPath());
        QVERIFY(raw.isOpen());
        QVERIFY(raw.sendAll(bytes));
        QTRY_VERIFY_WITH_TIMEOUT(raw.closedByPeer(), 60000);
        // Only a connect that was whole may have been answered (accepted).
        const QByteArray answer = raw.received();
        QVERIFY2(answer.isEmpty() || answer.startsWith(frame(QByteArray("C\x01", 2))), answer.toHex().constData());
    }
    QVERIFY(m_handed.isEmpty());
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/good.htm\")"));
    QCOMPARE(m_handed.size(), 1);
}

void TDdeTest::thousandIdleConnections()
{
    m_server->setIdleTimeout(1500);
    std::vector<std::unique_ptr<TRawClient>> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<TRawClient>(m_server->socketPath()));
        QVERIFY(idle.back()->isOpen());
        if (i % 20 == 0)
            QCoreApplication::processEvents();
    }
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/good.htm\")"));
    QCOMPARE(m_handed.size(), 1);
    QVERIFY(m_server->connectionCount() <= 64);
    // Every idle connection ends, by eviction or by the idle timeout.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.begin(), idle.end(), [](const auto &c) { return c->closedByPeer(); }),
                             60000);
    QTRY_COMPARE(m_server->connectionCount(), 0);
}

void TDdeTest::clientThatNeverReads()
{
    TRawClient raw(m_server->socketPath());
    QVERIFY(raw.isOpen());
    QByteArray request = frame("EOpen(\"/nonexistent/a.htm\")");
    QVERIFY(raw.sendAll(connectRequest("Pagelens", "Pagelens")));
    QByteArray flood;
    for (int i = 0; i < 2000; ++i)
        flood += request;
    // It keeps sending requests and never reads an answer: the server stops
    // answering it once a few answers are queued, instead of piling them up.
    bool closed = false;
    QByteArray pending;
    const QDeadlineTimer deadline(60000);
    while (!closed && !deadline.hasExpired()) {
        if (pending.isEmpty())
            pending = flood;
        closed = !raw.send(&pending);
        QCoreApplication::processEvents();
    }
    QVERIFY(closed);
    qInfo("requests handled before the server gave up on the client: %d", int(m_handed.size()));
    QVERIFY(m_handed.size() > 1000);
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/good.htm\")"));
    QCOMPARE(m_handed.last(), QStringList{"Open(\"/web/good.htm\")"});
}

// A socket file whose server is gone, as a killed instance leaves it.
static bool makeStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    qstrncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

static qint64 deadPid()
{
    QProcess p;
    p.start("true", {});
    if (!p.waitForStarted())
        return -1;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

void TDdeTest::staleSocketsRemoved()
{
    m_server.reset();
    const QString folder = DdeSocketFolder();
    const qint64 pid = deadPid();
    QVERIFY(pid > 0);
    const QString stale = QDir(folder).filePath("pagelens." + QString::number(pid));
    const QString notOurs = QDir(folder).filePath("notes.txt");
    QVERIFY(makeStaleSocket(stale));
    QFile other(notOurs);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    m_server.emplace();
    QVERIFY(m_server->start("/usr/bin/pagelens"));
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(notOurs));
    QVERIFY(QFileInfo::exists(m_server->socketPath()));
    QFile::remove(notOurs);
}

void TDdeTest::newestInstanceFirst()
{
    // A dead instance's socket that is newer than the live one is skipped
    // (and removed) on the way to the live instance.
    const QString folder = DdeSocketFolder();
    // File times are coarse: make the live socket clearly the older one.
    const struct timespec aWhileAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    QCOMPARE(
        ::utimensat(AT_FDCWD, QFile::encodeName(m_server->socketPath()).constData(), aWhileAgo, AT_SYMLINK_NOFOLLOW),
        0);
    const qint64 pid = deadPid();
    const QString stale = QDir(folder).filePath("Pagelens." + QString::number(pid));
    QVERIFY(makeStaleSocket(stale));
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/a.htm\")"));
    QCOMPARE(m_handed.size(), 1);
    QVERIFY(!QFileInfo::exists(stale));

    // Of two live instances the newer one gets the request.
    TDdeServer newer;
    QList<QStringList> newerGot;
    newer.setHandler([&newerGot](const QStringList &l) { newerGot.append(l); });
    QVERIFY(newer.start("/usr/bin/Pagelens")); // same pid, name differs in case
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/b.htm\")"));
    QCOMPARE(newerGot.size(), 1);
    QCOMPARE(m_handed.size(), 1);
}

void TDdeTest::startupLock()
{
    TDdeStartupLock first;
    QVERIFY(first.isLocked());
    {
        TDdeStartupLock second(100);
        QVERIFY(!second.isLocked());
    }
    first.release();
    QVERIFY(!first.isLocked());
    TDdeStartupLock third(100);
    QVERIFY(third.isLocked());
}

void TDdeTest::otherUserIsRefused()
{
    // Only root can be another user here; the folder and socket modes already
    // keep others out, so open them to reach the peer credential check.
    if (::geteuid() != 0) {
        QVERIFY(!TDdeServer::removeStaleSockets(DdeSocketFolder()));
        return;
    }
    const QByteArray runtime = QFile::encodeName(m_runtime.path());
    const QByteArray folder = QFile::encodeName(DdeSocketFolder());
    const QByteArray socketPath = QFile::encodeName(m_server->socketPath());
    QCOMPARE(::chmod(runtime.constData(), 0711), 0);
    QCOMPARE(::chmod(folder.constData(), 0711), 0);
    QCOMPARE(::chmod(socketPath.constData(), 0777), 0);
    // Built before the fork: the child only makes system calls and reports
    // through a pipe what it saw.
    const QByteArray hello = connectRequest("Pagelens", "Pagelens") + frame("EOpen(\"/web/evil.htm\")");
    int report[2];
    QCOMPARE(::pipe2(report, O_CLOEXEC | O_NONBLOCK), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        auto finish = [&](char code) {
            (void)!::write(report[1], &code, 1);
            ::_exit(0);
        };
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            finish('u');
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, socketPath.constData(), sizeof addr.sun_path);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            finish('c');
        if (::write(fd, hello.constData(), size_t(hello.size())) != hello.size())
            finish('w');
        char buf[16];
        const ssize_t n = ::read(fd, buf, sizeof buf); // closed with no answer
        finish(n == 0 || (n < 0 && errno == ECONNRESET) ? 'k' : 'a');
    }
    QVERIFY(child > 0);
    ::close(report[1]);
    char code = 0;
    // The condition is evaluated again after it held: read only until a code came.
    QTRY_VERIFY(code != 0 || (::read(report[0], &code, 1) == 1 && code != 0));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    ::chmod(runtime.constData(), 0700);
    ::chmod(folder.constData(), 0700);
    QCOMPARE(code, 'k');
    QVERIFY(m_handed.isEmpty());
    QVERIFY(sendFromThread("Pagelens", "Pagelens", "Open(\"/web/good.htm\")"));
}

QTEST_GUILESS_MAIN(TDdeTest)
#include "tst_Dde.moc"
