// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The local request channel through which another start of the program (the
// file manager's "open", via `pagelens --dde FILE`) hands a file to a running
// instance: one Unix domain socket per instance in a private per-user folder.

inline constexpr int DdeAck = 0x8000; // acknowledged
inline constexpr int DdeNotProcessed = 0;
inline constexpr int DdeMaxMessage = 64 * 1024; // payload bytes of one message

inline const QString DdeServiceText = QStringLiteral("Pagelens");
inline const QString DdeTopicText = QStringLiteral("Pagelens");

// The program file's name without folder and without anything from its first
// "." on: '/usr/bin/pagelens' gives 'pagelens', 'Pagelens.exe' 'Pagelens'.
QString DdeServiceName(const QString &programPath);
// Connect rule: the service is absent (empty) or exactly "Pagelens", and the
// topic is exactly "Pagelens".
bool DdeConnectAccepted(const QString &service, const QString &topic);
// The path of an 'Open("...")' line: empty unless its first four characters
// are exactly "Open"; then the second field when cut at runs of '"'.
QString OpenCommandPath(const QString &line);
// An execute text split into lines at CR LF, LF or CR.
QStringList DdeCommandLines(const QString &text);
// 'Open("FILE")'. A name the quotes cannot carry as it stands (one with '"',
// CR or LF, bytes that are no UTF-8, or one that reads as a URL) goes as its
// file URL instead, 'Open("file:///a%22b.htm")', which DdeCommandFile reads back.
QString DdeOpenCommand(const QString &file);
// False for an empty file, one with a zero (no system name holds one), and a
// relative name the plain form cannot carry.
bool DdeCanCarry(const QString &file);
// The file an 'Open' line names: OpenCommandPath, with a "file:" URL (any
// client may send one) turned into its local path.
QString DdeCommandFile(const QString &line);
// The private socket folder ($XDG_RUNTIME_DIR/pagelens), created with mode
// 0700 and checked with lstat (a real folder, ours, 0700). Empty, with *error
// set, when there is no runtime folder or the folder is not private.
QString DdeSocketFolder(QString *error = nullptr);

class TDdeServer : public QObject
{
    Q_OBJECT
public:
    // Called synchronously with the lines of every execute request, before the
    // request is acknowledged. It decides itself whether to act (active form).
    using THandler = std::function<void(const QStringList &lines)>;

    explicit TDdeServer(QObject *parent = nullptr);
    ~TDdeServer() override;

    // Computes the service name from the program path, removes stale sockets
    // of dead instances and listens on "<folder>/<service>.<pid>".
    bool start(const QString &programPath, QString *error = nullptr);
    void stop();
    bool isListening() const;
    QString serviceName() const { return m_service; }
    QString socketPath() const { return m_path; }

    void setHandler(THandler handler) { m_handler = std::move(handler); }
    // While the handler runs: the activation token the client forwarded (the
    // launcher's XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID), else empty.
    QByteArray activationToken() const { return m_activationToken; }
    // Whether a token is one the channel carries: printable ASCII, 1 to 1024 bytes.
    static bool IsActivationToken(const QByteArray &token);
    // A connection that sends no complete message for this long is closed.
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }
    int idleTimeout() const { return m_idleTimeoutMs; }
    // Beyond this many open connections the oldest one is closed.
    void setMaxConnections(int count) { m_maxConnections = count; }
    int connectionCount() const;

    // Removes sockets in folder whose process no longer exists; returns how many.
    static int removeStaleSockets(const QString &folder);

private:
    void acceptConnections();
    void readMessages(QLocalSocket *socket);
    bool handleMessage(QLocalSocket *socket, const QByteArray &message);
    void answer(QLocalSocket *socket, const QByteArray &reply);

    QLocalServer *m_server = nullptr;
    QString m_service;
    QString m_path;
    THandler m_handler;
    QByteArray m_activationToken;
    int m_idleTimeoutMs = 3000;
    int m_maxConnections = 64;
    QList<QPointer<QLocalSocket>> m_connections; // oldest first
};

class TDdeClient
{
public:
    // Sends the command to the running instances whose service name equals
    // `service` ignoring case, newest first, until one acknowledges it; each
    // instance gets at most timeoutMs. True when one acknowledged.
    // activationToken: the launcher's token, handed on so that the instance
    // may raise its window (sent only when IsActivationToken holds).
    static bool sendExecute(const QString &service, const QString &topic, const QString &command, int timeoutMs = 3000,
                            const QByteArray &activationToken = QByteArray());
};

// The per-user start-up lock (flock on a file in the socket folder): held from
// the client step until this instance listens, so files opened together reach
// one instance. Without a socket folder nothing is locked.
class TDdeStartupLock
{
public:
    explicit TDdeStartupLock(int timeoutMs = 10000);
    ~TDdeStartupLock();
    TDdeStartupLock(const TDdeStartupLock &) = delete;
    TDdeStartupLock &operator=(const TDdeStartupLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};
