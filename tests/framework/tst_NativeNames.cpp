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
    void visibleOnOneLine_data();
    void visibleOnOneLine();
    void editKeepsUntouchedBytes_data();
    void editKeepsUntouchedBytes();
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

void TNativeNamesTest::visibleOnOneLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("visible");
    QTest::newRow("plain") << QByteArray("a b.htm") << QStringLiteral("a b.htm");
    QTest::newRow("newline") << QByteArray("two\nlines.htm") << QStringLiteral("two\u240Alines.htm");
    QTest::newRow("tab, return, escape, delete")
        << QByteArray("a\tb\rc\x1b\x7f") << QStringLiteral("a\u2409b\u240Dc\u241B\u2421");
    QTest::newRow("kept byte and newline") << QByteArray("caf\xe9\n") << QStringLiteral("caf\uFFFD\u240A");
}

void TNativeNamesTest::visibleOnOneLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, visible);
    QCOMPARE(VisibleName(NameFromNative(bytes)), visible);
}

void TNativeNamesTest::editKeepsUntouchedBytes_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("typed before the extension")
        << QByteArray("x\xe9y.htm") << QStringLiteral("x\uFFFDy2.htm") << QByteArray("x\xe9y2.htm");
    QTest::newRow("typed at the start") << QByteArray("x\xe9y.htm") << QStringLiteral("new x\uFFFDy.htm")
                                        << QByteArray("new x\xe9y.htm");
    QTest::newRow("extension replaced") << QByteArray("\xff\xfe.htm") << QStringLiteral("\uFFFD\uFFFD.html")
                                        << QByteArray("\xff\xfe.html");
    QTest::newRow("kept byte typed over")
        << QByteArray("caf\xe9.htm") << QStringLiteral("caf\u00e9.htm") << QByteArray("caf\xc3\xa9.htm");
    QTest::newRow("all new") << QByteArray("caf\xe9.htm") << QStringLiteral("z.htm") << QByteArray("z.htm");
    QTest::newRow("unchanged") << QByteArray("a\xe9"
                                             "b\xe9"
                                             "c")
                               << QStringLiteral("a\uFFFDb\uFFFDc")
                               << QByteArray("a\xe9"
                                             "b\xe9"
                                             "c");
    QTest::newRow("utf-8 name") << QByteArray("caf\xc3\xa9.htm") << QStringLiteral("cafe.htm")
                                << QByteArray("cafe.htm");
}

void TNativeNamesTest::editKeepsUntouchedBytes()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, edited);
    QFETCH(QByteArray, onDisk);
    const QString name = NameFromNative(original);
    QCOMPARE(NativeName(EditedName(name, ShownName(name), edited)), onDisk);
}

QTEST_GUILESS_MAIN(TNativeNamesTest)
#include "tst_NativeNames.moc"
