// SPDX-License-Identifier: GPL-3.0-or-later
// The startup notification that a hand-over client completes before it
// exits, as the launcher reads it: the "remove" message, its pieces of 20
// bytes, and the launch time a startup id carries.
#include "app/StartupNotice.h"

#include <QTest>

class TStartupNoticeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void removeMessage_data();
    void removeMessage();
    void chunks_data();
    void chunks();
    void launchTime_data();
    void launchTime();
    void handOverTokenPrefersWayland();
};

void TStartupNoticeTest::removeMessage_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("plain") << QByteArray("host;1;2;pagelens_TIME77")
                           << QByteArray("remove: ID=host;1;2;pagelens_TIME77");
    QTest::newRow("blank") << QByteArray("a b") << QByteArray("remove: ID=\"a b\"");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("remove: ID=\"a\\\"b\\\\c\"");
}

void TStartupNoticeTest::removeMessage()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, message);
    QCOMPARE(StartupRemoveMessage(id), message);
}

void TStartupNoticeTest::chunks_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("count");
    QTest::newRow("short") << QByteArray("remove: ID=x") << 1;
    QTest::newRow("19 bytes and its zero") << QByteArray(19, 'a') << 1;
    QTest::newRow("20 bytes: the zero goes on") << QByteArray(20, 'a') << 2;
    QTest::newRow("long") << QByteArray("remove: ID=host;1700000000;12;pagelens_TIME123456") << 3;
}

void TStartupNoticeTest::chunks()
{
    QFETCH(QByteArray, message);
    QFETCH(int, count);
    const QList<QByteArray> pieces = StartupMessageChunks(message);
    QCOMPARE(pieces.size(), count);
    QByteArray joined;
    for (const QByteArray &piece : pieces) {
        QCOMPARE(piece.size(), 20);
        joined += piece;
    }
    QCOMPARE(joined.left(message.size()), message);
    QCOMPARE(joined.at(message.size()), '\0'); // terminated
}

void TStartupNoticeTest::launchTime_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<quint32>("time");
    QTest::newRow("launcher") << QByteArray("host;1700000000;12;pagelens_TIME123456") << quint32(123456);
    QTest::newRow("none") << QByteArray("token-without-time") << quint32(0);
    QTest::newRow("not a number") << QByteArray("x_TIMEabc") << quint32(0);
}

void TStartupNoticeTest::launchTime()
{
    QFETCH(QByteArray, id);
    QFETCH(quint32, time);
    QCOMPARE(StartupIdTime(id), time);
}

void TStartupNoticeTest::handOverTokenPrefersWayland()
{
    QCOMPARE((TStartupNotice{"x11-id", "wl-token"}).HandOverToken(), QByteArray("wl-token"));
    QCOMPARE((TStartupNotice{"x11-id", {}}).HandOverToken(), QByteArray("x11-id"));
    QCOMPARE((TStartupNotice{}).HandOverToken(), QByteArray());
}

QTEST_GUILESS_MAIN(TStartupNoticeTest)
#include "tst_StartupNotice.moc"
