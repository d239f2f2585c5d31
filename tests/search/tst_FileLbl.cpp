// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FileLbl.h"

#include <QtTest>

class TFileLabelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shortened_data();
    void shortened();
    void labelFollowsItsWidth();
};

void TFileLabelTest::shortened_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("width"); // in characters: each is one unit wide here
    QTest::addColumn<QString>("expected");
    const QString win = "C:\\work\\site\\web\\docs\\index.htm"; // 31 characters
    QTest::newRow("fits whole") << win << "\\" << int(drFromLeft) << 31 << win;
    QTest::newRow("empty") << ""
                           << "\\" << int(drFromLeft) << 0 << "";
    QTest::newRow("from left keeps the end") << win << "\\" << int(drFromLeft) << 26 << "C:\\...\\web\\docs\\index.htm";
    QTest::newRow("from right keeps the start")
        << win << "\\" << int(drFromRight) << 27 << "C:\\work\\site\\...\\index.htm";
    QTest::newRow("equal width fits") << win << "\\" << int(drFromLeft) << 21 << "C:\\...\\docs\\index.htm";
    QTest::newRow("only the last part and the ellipsis") << win << "\\" << int(drFromLeft) << 16 << "...\\index.htm";
    QTest::newRow("last part alone") << win << "\\" << int(drFromLeft) << 13 << "index.htm";
    QTest::newRow("Linux path, no drive") << "/home/ann/site/web/index.htm"
                                          << "/" << int(drFromLeft) << 22 << ".../site/web/index.htm";
    QTest::newRow("status line") << " /home/ann/site/web/"
                                 << "/" << int(drFromLeft) << 15 << ".../site/web/";
    QTest::newRow("colon alone is no drive") << ":\\a\\b\\c\\d.htm"
                                             << "\\" << int(drFromLeft) << 11 << "...\\c\\d.htm";
}

void TFileLabelTest::shortened()
{
    QFETCH(QString, name);
    QFETCH(QString, separator);
    QFETCH(int, direction);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QString got = TFileLabel::ShortenedText(name, separator, TDirection(direction), width,
                                                  [](const QString &s) { return int(s.size()); });
    QCOMPARE(got, expected);
    QVERIFY(got.size() <= width || got == name.split(separator).last());
}

void TFileLabelTest::labelFollowsItsWidth()
{
    TFileLabel label;
    label.show(); // a hidden widget gets its resize events only when shown
    label.SetFileName("/a/very/long/folder/path/that/cannot/fit/file.htm");
    label.resize(2000, 20);
    QCOMPARE(label.text(), label.FileName());
    label.resize(label.fontMetrics().horizontalAdvance(".../fit/file.htm") + 2, 20);
    QVERIFY2(label.text().startsWith("...") && label.text().endsWith("/file.htm"), qPrintable(label.text()));
    label.SetDirection(drFromRight);
    QVERIFY2(label.text().endsWith(".../file.htm"), qPrintable(label.text()));
}

QTEST_MAIN(TFileLabelTest)
#include "tst_FileLbl.moc"
