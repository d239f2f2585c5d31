// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Paths.h"

#include <QTest>

// The trailing "/" rule that every folder path of the program goes through:
// the root and "no folder" survive both ways.
class TPathsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trailingSlash_data();
    void trailingSlash();
};

void TPathsTest::trailingSlash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("without");
    QTest::newRow("folder") << "/home/a"
                            << "/home/a/"
                            << "/home/a";
    QTest::newRow("folder with slash") << "/home/a/"
                                       << "/home/a/"
                                       << "/home/a";
    QTest::newRow("doubled slash") << "/home/a//"
                                   << "/home/a//"
                                   << "/home/a";
    QTest::newRow("root") << "/"
                          << "/"
                          << "/";
    QTest::newRow("doubled root") << "//"
                                  << "//"
                                  << "/";
    QTest::newRow("no folder") << ""
                               << ""
                               << "";
    QTest::newRow("relative") << "a"
                              << "a/"
                              << "a";
}

void TPathsTest::trailingSlash()
{
    QFETCH(QString, path);
    QFETCH(QString, with);
    QFETCH(QString, without);
    QCOMPARE(withTrailingSlash(path), with);
    QCOMPARE(withoutTrailingSlash(path), without);
    // The byte form (native paths) follows the same rule.
    QCOMPARE(withTrailingSlash(path.toUtf8()), with.toUtf8());
    QCOMPARE(withoutTrailingSlash(path.toUtf8()), without.toUtf8());
}

QTEST_GUILESS_MAIN(TPathsTest)
#include "tst_Paths.moc"
