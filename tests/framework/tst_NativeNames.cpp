// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/NativeNames.h"

#include <QTest>

// Names are bytes: every name read from a directory comes back to the same
// bytes, and only names that are no UTF-8 show U+FFFD.
class TNativeNamesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void textOfThePlatform();
};

void TNativeNamesTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("ascii") << QByteArray("index.htm") << QStringLiteral("index.htm") << false;
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac.htm") << QStringLiteral("café €.htm") << false;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x92\x80.htm") << QStringLiteral("\U0001F480.htm") << false;
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9.htm") << QStringLiteral("caf\uFFFD.htm") << true;
    QTest::newRow("two bad bytes") << QByteArray("bad\xff\xfe") << QStringLiteral("bad\uFFFD\uFFFD") << true;
    QTest::newRow("cut sequence") << QByteArray("x\xe2\x82") << QStringLiteral("x\uFFFD\uFFFD") << true;
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << QStringLiteral("a\uFFFD\uFFFD") << true;
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xbf") << QStringLiteral("\uFFFD\uFFFD\uFFFD") << true;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")
                                   << true;
    QTest::newRow("bad byte after a pair")
        << QByteArray("\xf0\x9f\x92\x80\xff") << QStringLiteral("\U0001F480\uFFFD") << true;
}

void TNativeNamesTest::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, foreign);
    const QString name = NameFromNative(bytes);
    QCOMPARE(NativeName(name), bytes);
    QCOMPARE(ShownName(name), shown);
    QCOMPARE(HasForeignBytes(name), foreign);
    // Paths keep them too.
    QCOMPARE(NativeName(QStringLiteral("/tmp/") + name + QStringLiteral("/x")), "/tmp/" + bytes + "/x");
}

void TNativeNamesTest::textOfThePlatform()
{
    // Text typed by the user is UTF-8 on disk, whatever it holds.
    QCOMPARE(NativeName(QStringLiteral("new \uFFFD.htm")), QByteArray("new \xef\xbf\xbd.htm"));
    QVERIFY(!HasForeignBytes(QStringLiteral("\uFFFD")));
    QCOMPARE(NativeName(QString(QChar(0xD800))), QByteArray("\xef\xbf\xbd")); // half a pair
}

QTEST_GUILESS_MAIN(TNativeNamesTest)
#include "tst_NativeNames.moc"
