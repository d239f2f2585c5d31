// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Request channel. checkOpenCommand: the execute text's lines and the path of
// an 'Open("...")' line, and the round trip of every path the client accepts
// through the command and the server's reading of it. checkDdeMessages: raw
// bytes sent to a real server over its socket, in chunks, against a model of
// the framing rules: the same answers and the same hand-overs.

#include "Scratch.h"

#include "app/Dde.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QtEndian>

#include <memory>

namespace FuzzCheck {

namespace dde {

inline bool strictUtf8(const QByteArray &bytes, QString *out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decoder(bytes);
    return !decoder.hasError();
}

// What the server makes of an execute body: the text up to its first zero byte.
inline QStringList linesOnArrival(const QByteArray &body, bool *valid)
{
    const qsizetype zero = body.indexOf('\0');
    QString text;
    *valid = strictUtf8(zero < 0 ? body : body.left(zero), &text);
    return DdeCommandLines(text);
}

struct Server
{
    std::unique_ptr<TDdeServer> server;
    QList<QStringList> handed;
};

inline Server &server()
{
    static Server s = [] {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "pagelens-fuzz";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        const QString runtime = scratchPath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        Server st;
        st.server = std::make_unique<TDdeServer>();
        QString error;
        if (!st.server->start(QStringLiteral("/opt/fuzz/pagelens"), &error))
            qFatal("request channel: %s", qPrintable(error));
        return st;
    }();
    return s;
}

inline QByteArray reply(char type, const QByteArray &body)
{
    QByteArray payload = type + body;
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

} // namespace dde

inline QString checkOpenCommand(const QByteArray &data)
{
    using namespace dde;
    const QString text = QString::fromUtf8(data);
    const QStringList lines = DdeCommandLines(text);
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            return QStringLiteral("a line keeps a line end: %1").arg(shown(line));
    if (QStringList(lines).join(QString()).size() > text.size())
        return QStringLiteral("lines longer than the text");
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && lines != (text.isEmpty() ? QStringList() : QStringList{text}))
        return QStringLiteral("a text of one line gives %1 lines").arg(lines.size());
    const QString path = OpenCommandPath(lines.value(0));
    if (path.contains(QLatin1Char('"')))
        return QStringLiteral("the path keeps a quote: %1").arg(shown(path));
    if (!lines.value(0).startsWith(QLatin1String("Open")) && !path.isEmpty())
        return QStringLiteral("not an Open command, yet path %1").arg(shown(path));

    // Whatever the client agrees to carry arrives as the same path.
    if (DdeCanCarry(text)) {
        const QByteArray wire = DdeOpenCommand(text).toUtf8();
        bool valid = false;
        const QStringList arrived = linesOnArrival(wire, &valid);
        const QString got = DdeCommandFile(arrived.value(0));
        if (!valid || got != text)
            return QStringLiteral("path %1 arrives as %2").arg(shown(text), shown(got));
    }
    return QString();
}

// Input: one byte, the chunk size for the writes (0: all at once), then the
// bytes the client sends.
inline QString checkDdeMessages(const QByteArray &data)
{
    using namespace dde;
    if (data.isEmpty())
        return QString();
    const int chunk = static_cast<unsigned char>(data[0]);
    const QByteArray bytes = data.mid(1);

    // The model: answers, hand-overs and how the conversation ends.
    enum End { StaysOpen, Closed, Aborted };
    QByteArray expected;
    QList<QStringList> expectedHanded;
    End end = StaysOpen;
    bool conversation = false;
    qsizetype pos = 0;
    for (; end == StaysOpen && bytes.size() - pos >= 4;) {
        const quint32 len = qFromBigEndian<quint32>(bytes.constData() + pos);
        if (len == 0 || len > quint32(DdeMaxMessage)) {
            end = Aborted;
            break;
        }
        if (bytes.size() - pos - 4 < qsizetype(len))
            break;
        const QByteArray message = bytes.mid(pos + 4, len);
        pos += 4 + len;
        const char type = message[0];
        const QByteArray body = message.mid(1);
        if (type == 'C' && !conversation) {
            const qsizetype zero = body.indexOf('\0');
            QString service, topic;
            if (zero < 0 || body.indexOf('\0', zero + 1) >= 0 || !strictUtf8(body.left(zero), &service)
                || !strictUtf8(body.mid(zero + 1), &topic)) {
                end = Aborted;
                break;
            }
            const bool ok = DdeConnectAccepted(service, topic);
            expected += reply('C', QByteArray(1, ok ? 1 : 0));
            if (!ok)
                end = Closed;
            conversation = ok;
        } else if (type == 'E' && conversation) {
            bool valid = false;
            const QStringList lines = linesOnArrival(body, &valid);
            QByteArray result(4, Qt::Uninitialized);
            qToBigEndian<quint32>(quint32(valid ? DdeAck : DdeNotProcessed), result.data());
            if (valid)
                expectedHanded.append(lines);
            expected += reply('E', result);
            if (!valid)
                end = Closed;
        } else {
            end = Aborted;
        }
    }

    // A server that closes with bytes of ours still unread resets the
    // connection, and the kernel may drop its last answer: a client that keeps
    // sending after a refusal may miss the refusal (ours waits for each answer).
    const bool mayLoseAnswers = end == Aborted || (end == Closed && pos < bytes.size() && chunk != 0);

    Server &s = server();
    s.handed.clear();
    s.server->setHandler([&s](const QStringList &lines) { s.handed.append(lines); });
    QLocalSocket client;
    client.connectToServer(s.server->socketPath());
    if (!client.waitForConnected(2000))
        return QStringLiteral("cannot connect to the server");
    QByteArray received;
    bool closed = false;
    QObject::connect(&client, &QLocalSocket::disconnected, [&closed]() { closed = true; });
    auto pump = [&](int ms, const std::function<bool()> &done) {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            received += client.readAll();
        }
        return done();
    };
    const qsizetype step = chunk == 0 ? qMax<qsizetype>(bytes.size(), 1) : chunk;
    for (qsizetype at = 0; at < bytes.size() && !closed; at += step) {
        client.write(bytes.mid(at, step));
        client.flush();
        QCoreApplication::processEvents();
        received += client.readAll();
    }
    const bool settled = pump(3000, [&] { return end == StaysOpen ? received.size() >= expected.size() : closed; });
    if (!settled)
        return QStringLiteral("no %1 within 3 s (%2 of %3 answer bytes)")
            .arg(end == StaysOpen ? QStringLiteral("answer") : QStringLiteral("close"))
            .arg(received.size())
            .arg(expected.size());
    if (end == StaysOpen)
        pump(2, [] { return false; });
    const bool closedByServer = closed;
    client.abort();
    QCoreApplication::processEvents();

    // An aborted connection may lose answers not yet sent; never others.
    const bool answersOk = mayLoseAnswers ? expected.startsWith(received) : received == expected;
    if (!answersOk)
        return QStringLiteral("answers %1, expected %2")
            .arg(QString::fromLatin1(received.toHex()), QString::fromLatin1(expected.toHex()));
    if (end == StaysOpen && closedByServer)
        return QStringLiteral("the server closed a valid conversation");
    if (s.handed != expectedHanded)
        return QStringLiteral("%1 hand-overs, expected %2").arg(s.handed.size()).arg(expectedHanded.size());
    s.server->setHandler(nullptr);
    return QString();
}

} // namespace FuzzCheck
