// SPDX-License-Identifier: GPL-3.0-or-later
// The offline gate on real sockets: while closed, no TCP connection, no
// datagram and no name lookup leaves this process; local sockets still work.
#include "web/OfflineGate.h"

#include <QHostInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

class TOfflineGateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closedGateLetsNothingOut_data();
    void closedGateLetsNothingOut();
    void closedWhileAnyHolderKeepsItClosed();
    void localSocketsPass();
};

namespace {

bool tcpConnects(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(60000);
}

// Sends a datagram to a bound socket and tells whether it arrived.
bool datagramArrives()
{
    QUdpSocket receiver;
    if (!receiver.bind(QHostAddress::LocalHost, 0))
        return false;
    QUdpSocket sender;
    if (sender.writeDatagram("x", QHostAddress::LocalHost, receiver.localPort()) != 1)
        return false;
    return receiver.waitForReadyRead(60000) && receiver.receiveDatagram().data() == "x";
}

bool nameResolves()
{
    return QHostInfo::fromName(QStringLiteral("localhost")).error() == QHostInfo::NoError;
}

} // namespace

void TOfflineGateTest::closedGateLetsNothingOut_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("open") << false;
    QTest::newRow("closed") << true;
}

void TOfflineGateTest::closedGateLetsNothingOut()
{
    QFETCH(bool, closed);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TOfflineGate gate;
    gate.SetClosed(closed);
    QCOMPARE(TOfflineGate::ProcessClosed(), closed);
    QCOMPARE(tcpConnects(server.serverPort()), !closed);
    QCOMPARE(datagramArrives(), !closed);
    QCOMPARE(nameResolves(), !closed);
}

void TOfflineGateTest::closedWhileAnyHolderKeepsItClosed()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    {
        TOfflineGate first;
        TOfflineGate second;
        first.SetClosed(true);
        second.SetClosed(true);
        first.SetClosed(false);
        QVERIFY(!tcpConnects(server.serverPort()));
        second.SetClosed(true); // a repeat changes nothing
        second.SetClosed(false);
        QVERIFY(tcpConnects(server.serverPort()));
        first.SetClosed(true);
    }
    // A holder that goes away opens its part of the gate.
    QVERIFY(!TOfflineGate::ProcessClosed());
    QVERIFY(tcpConnects(server.serverPort()));
}

void TOfflineGateTest::localSocketsPass()
{
    QLocalServer server;
    QVERIFY(server.listen(QStringLiteral("pagelens-gate-test-%1").arg(QCoreApplication::applicationPid())));
    TOfflineGate gate;
    gate.SetClosed(true);
    QLocalSocket socket;
    socket.connectToServer(server.fullServerName());
    QVERIFY(socket.waitForConnected(60000));
}

QTEST_GUILESS_MAIN(TOfflineGateTest)
#include "tst_OfflineGate.moc"
