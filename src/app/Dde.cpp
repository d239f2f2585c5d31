// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dde.h"
#include "framework/Addresses.h"
#include "framework/NativeNames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Wire format: every message is a 4-byte big-endian length and that many
// bytes (1 to DdeMaxMessage), whose first byte says what it is:
//   client  'C' service '\0' topic     connect request (empty service: any)
//           'A' token                  the launcher's activation token, before 'E'
//           'E' command                execute request, UTF-8 text
//   server  'C' 1 | 0                  accepted | refused
//           'E' u32 result             DdeAck or DdeNotProcessed

namespace {

constexpr char ConnectType = 'C';
constexpr char ExecuteType = 'E';
constexpr char ActivationType = 'A';

QByteArray frame(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

// Strict UTF-8: a text that does not decode is malformed, not replaced.
bool decodeUtf8(const QByteArray &bytes, QString *out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decoder(bytes);
    return !decoder.hasError();
}

bool peerIsOwnUser(int fd)
{
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

// "<service>.<pid>": the service name holds no "." by construction.
bool parseSocketName(const QString &name, QString *service, qint64 *pid)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    bool ok = false;
    const qint64 p = name.mid(dot + 1).toLongLong(&ok);
    if (!ok || p <= 0 || name.mid(dot + 1) != QString::number(p))
        return false;
    *service = name.left(dot);
    *pid = p;
    return true;
}

bool processIsGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool isOwnSocket(const QString &path, struct stat *st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0 && S_ISSOCK(st->st_mode) && st->st_uid == ::geteuid();
}

// Reads one framed message within the deadline; empty on error or timeout.
QByteArray readMessage(QLocalSocket &socket, const QDeadlineTimer &deadline)
{
    QByteArray buffer;
    while (true) {
        buffer += socket.readAll();
        if (buffer.size() >= 4) {
            const quint32 len = qFromBigEndian<quint32>(buffer.constData());
            if (len == 0 || len > quint32(DdeMaxMessage))
                return QByteArray();
            if (buffer.size() >= 4 + qsizetype(len))
                return buffer.mid(4, len);
        }
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return QByteArray();
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            if (socket.bytesAvailable() == 0)
                return QByteArray();
    }
}

bool writeAll(QLocalSocket &socket, const QByteArray &data, const QDeadlineTimer &deadline)
{
    if (socket.write(data) != data.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return true;
}

} // namespace

QString DdeServiceName(const QString &programPath)
{
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
#ifdef Q_OS_WIN
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
#endif
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool DdeConnectAccepted(const QString &service, const QString &topic)
{
    return (service.isEmpty() || service == DdeServiceText) && topic == DdeTopicText;
}

QString OpenCommandPath(const QString &line)
{
    if (!line.startsWith(QLatin1String("Open")))
        return QString();
    return line.split(QLatin1Char('"'), Qt::SkipEmptyParts).value(1);
}

QStringList DdeCommandLines(const QString &text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

namespace {

// Quotes cut the path and only the first line counts; a name that is no
// UTF-8 cannot be sent as text. Its URL escapes all of these.
bool carriedAsItStands(const QString &file)
{
    return !file.contains(QLatin1Char('"')) && !file.contains(QLatin1Char('\r')) && !file.contains(QLatin1Char('\n'))
           && !HasForeignBytes(file) && !file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

} // namespace

QString DdeOpenCommand(const QString &file)
{
    return QStringLiteral("Open(\"%1\")").arg(carriedAsItStands(file) ? file : PathToFileUrl(file));
}

bool DdeCanCarry(const QString &file)
{
    // The server reads the text up to a zero byte: a path with one would arrive
    // cut. A URL names a full path only (the client sends nothing else).
    return !file.isEmpty() && !file.contains(QChar(0))
           && (carriedAsItStands(file) || file.startsWith(QLatin1Char('/')));
}

QString DdeCommandFile(const QString &line)
{
    const QString path = OpenCommandPath(line);
    QString address;
    if (FileUrlToAddress(path, &address))
        return address;
    return path;
}

QString DdeSocketFolder(QString *error)
{
    auto noFolder = [error](const QString &text) {
        if (error)
            *error = text;
        return QString();
    };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return noFolder(QStringLiteral("No runtime folder (XDG_RUNTIME_DIR) for the request channel"));
    QString folder = QDir(runtime).filePath(QStringLiteral("pagelens"));
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) == 0)
        ::chmod(native.constData(), 0700); // whatever the umask left
    else if (errno != EEXIST)
        return noFolder(QStringLiteral("Cannot create %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno))));
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 07777) != 0700)
        return noFolder(QStringLiteral("%1 is not a private folder of this user").arg(folder));
    return folder;
}

// --- Server ---

TDdeServer::TDdeServer(QObject *parent) : QObject(parent)
{}

TDdeServer::~TDdeServer()
{
    stop();
}

bool TDdeServer::isListening() const
{
    return m_server && m_server->isListening();
}

int TDdeServer::connectionCount() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const QPointer<QLocalSocket> &s) { return !s.isNull(); }));
}

int TDdeServer::removeStaleSockets(const QString &folder)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        QString service;
        qint64 pid;
        struct stat st;
        const QString path = QDir(folder).filePath(name);
        if (parseSocketName(name, &service, &pid) && isOwnSocket(path, &st) && processIsGone(pid)
            && ::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
    }
    return removed;
}

bool TDdeServer::start(const QString &programPath, QString *error)
{
    stop();
    m_service = DdeServiceName(programPath);
    if (m_service.isEmpty()) {
        if (error)
            *error = QStringLiteral("No service name in %1").arg(programPath);
        return false;
    }
    const QString folder = DdeSocketFolder(error);
    if (folder.isEmpty())
        return false;
    removeStaleSockets(folder);
    m_path = QDir(folder).filePath(QStringLiteral("%1.%2").arg(m_service).arg(QCoreApplication::applicationPid()));
    QLocalServer::removeServer(m_path); // our own stale name (a reused pid)

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TDdeServer::acceptConnections);
    if (!m_server->listen(m_path)) {
        if (error)
            *error = QStringLiteral("Cannot listen on %1: %2").arg(m_path, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void TDdeServer::stop()
{
    for (const QPointer<QLocalSocket> &s : std::as_const(m_connections))
        if (s)
            s->abort();
    m_connections.clear();
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
        QFile::remove(m_path);
    }
}

void TDdeServer::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsOwnUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.removeAll(QPointer<QLocalSocket>());
        while (m_connections.size() >= m_maxConnections) {
            QPointer<QLocalSocket> oldest = m_connections.takeFirst();
            if (oldest) {
                oldest->abort();
                oldest->deleteLater();
            }
        }
        m_connections.append(socket);

        auto *idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("idle"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket]() {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(m_idleTimeoutMs);
        socket->setProperty("conversation", false);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readMessages(socket); });
        if (socket->bytesAvailable() > 0)
            readMessages(socket);
    }
}

void TDdeServer::readMessages(QLocalSocket *socket)
{
    QPointer<QLocalSocket> guard(socket);
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    while (buffer.size() >= 4) {
        const quint32 len = qFromBigEndian<quint32>(buffer.constData());
        if (len == 0 || len > quint32(DdeMaxMessage)) {
            socket->abort(); // a bad length: nothing more can be framed
            socket->deleteLater();
            return;
        }
        if (buffer.size() < 4 + qsizetype(len))
            break;
        const QByteArray message = buffer.mid(4, len);
        buffer.remove(0, 4 + len);
        // Stored before the handler runs: a nested event loop in it may read
        // this socket again and must not see the message twice.
        socket->setProperty("buffer", buffer);
        if (QTimer *idle = socket->findChild<QTimer *>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly))
            idle->start(m_idleTimeoutMs);
        if (!handleMessage(socket, message) || !guard)
            return;
        if (socket->state() != QLocalSocket::ConnectedState)
            return;
        buffer = socket->property("buffer").toByteArray() + socket->readAll();
    }
    socket->setProperty("buffer", buffer);
}

bool TDdeServer::handleMessage(QLocalSocket *socket, const QByteArray &message)
{
    auto drop = [socket]() {
        socket->abort();
        socket->deleteLater();
        return false;
    };
    const char type = message.at(0);
    const QByteArray body = message.mid(1);
    const bool inConversation = socket->property("conversation").toBool();

    if (type == ConnectType && !inConversation) {
        const qsizetype zero = body.indexOf('\0');
        QString service, topic;
        if (zero < 0 || body.indexOf('\0', zero + 1) >= 0 || !decodeUtf8(body.left(zero), &service)
            || !decodeUtf8(body.mid(zero + 1), &topic))
            return drop();
        const bool accepted = DdeConnectAccepted(service, topic);
        answer(socket, QByteArray(1, ConnectType) + char(accepted ? 1 : 0));
        if (!accepted) {
            socket->disconnectFromServer(); // after the refusal is written
            return false;
        }
        socket->setProperty("conversation", true);
        return true;
    }
    if (type == ActivationType && inConversation) {
        // A token that is no token is left out; the request still counts.
        socket->setProperty("activation", IsActivationToken(body) ? body : QByteArray());
        return true;
    }
    if (type == ExecuteType && inConversation) {
        // The text ends at its first zero byte, as a zero-terminated block would.
        const qsizetype zero = body.indexOf('\0');
        QString text;
        QByteArray result(5, Qt::Uninitialized);
        result[0] = ExecuteType;
        if (!decodeUtf8(zero < 0 ? body : body.left(zero), &text)) {
            qToBigEndian<quint32>(quint32(DdeNotProcessed), result.data() + 1);
            answer(socket, result);
            socket->disconnectFromServer();
            return false;
        }
        QPointer<QLocalSocket> guard(socket);
        m_activationToken = socket->property("activation").toByteArray();
        socket->setProperty("activation", QByteArray()); // one request, one use
        if (m_handler)
            m_handler(DdeCommandLines(text));
        m_activationToken.clear();
        if (!guard)
            return false;
        qToBigEndian<quint32>(quint32(DdeAck), result.data() + 1);
        answer(socket, result);
        return guard && socket->state() == QLocalSocket::ConnectedState;
    }
    return drop();
}

bool TDdeServer::IsActivationToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > 1024)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

void TDdeServer::answer(QLocalSocket *socket, const QByteArray &reply)
{
    socket->write(frame(reply));
    // A client that never reads must not make answers pile up here.
    if (socket->bytesToWrite() > DdeMaxMessage) {
        socket->abort();
        socket->deleteLater();
    }
}

// --- Client ---

namespace {

struct TInstance
{
    QString path;
    qint64 pid = 0;
    qint64 mtimeNs = 0;
};

QList<TInstance> instancesOf(const QString &folder, const QString &service)
{
    QList<TInstance> found;
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        QString s;
        qint64 pid;
        struct stat st;
        const QString path = QDir(folder).filePath(name);
        if (!parseSocketName(name, &s, &pid) || s.compare(service, Qt::CaseInsensitive) != 0 || !isOwnSocket(path, &st))
            continue;
        found.append({path, pid, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    std::sort(found.begin(), found.end(), [](const TInstance &a, const TInstance &b) {
        return a.mtimeNs != b.mtimeNs ? a.mtimeNs > b.mtimeNs : a.pid > b.pid;
    });
    return found;
}

bool tryInstance(const TInstance &instance, const QString &service, const QString &topic, const QString &command,
                 int timeoutMs, const QByteArray &activationToken)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(instance.path);
    if (!socket.waitForConnected(timeoutMs)) {
        if (processIsGone(instance.pid))
            ::unlink(QFile::encodeName(instance.path).constData());
        return false;
    }
    if (!peerIsOwnUser(int(socket.socketDescriptor())))
        return false;
    if (!writeAll(socket, frame(ConnectType + service.toUtf8() + '\0' + topic.toUtf8()), deadline))
        return false;
    const QByteArray accepted = readMessage(socket, deadline);
    if (accepted != QByteArray(1, ConnectType) + char(1))
        return false;
    if (TDdeServer::IsActivationToken(activationToken)
        && !writeAll(socket, frame(ActivationType + activationToken), deadline))
        return false;
    const QByteArray text = command.toUtf8();
    if (text.size() + 1 > DdeMaxMessage || !writeAll(socket, frame(ExecuteType + text), deadline))
        return false;
    const QByteArray result = readMessage(socket, deadline);
    if (result.size() != 5 || result.at(0) != ExecuteType)
        return false;
    socket.disconnectFromServer();
    return qFromBigEndian<quint32>(result.constData() + 1) == quint32(DdeAck);
}

} // namespace

bool TDdeClient::sendExecute(const QString &service, const QString &topic, const QString &command, int timeoutMs,
                             const QByteArray &activationToken)
{
    if (service.isEmpty())
        return false;
    const QString folder = DdeSocketFolder();
    if (folder.isEmpty())
        return false;
    for (const TInstance &instance : instancesOf(folder, service))
        if (tryInstance(instance, service, topic, command, timeoutMs, activationToken))
            return true;
    return false;
}

// --- Start-up lock ---

TDdeStartupLock::TDdeStartupLock(int timeoutMs)
{
    const QString folder = DdeSocketFolder();
    if (folder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("startup.lock")));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // flock has no timeout: poll, so a hung holder cannot stop this start.
    QElapsedTimer clock;
    clock.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return;
        }
        if (clock.elapsed() >= timeoutMs) {
            ::close(fd);
            return;
        }
        QThread::msleep(20);
    }
    m_fd = fd;
}

TDdeStartupLock::~TDdeStartupLock()
{
    release();
}

void TDdeStartupLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
