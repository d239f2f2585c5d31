// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/MRUList.h"
#include "framework/IniFile.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool ignoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringList captions(const TMRUManager &m)
{
    QStringList c;
    for (QAction *a : m.MenuActions())
        c << a->text();
    return c;
}

} // namespace

class TMRUListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addAppendAndInsert()
    {
        TRecentStrings s;
        s.SetCapacity(3);
        s.SetMode(rmAppend);
        for (const char *p : {"/a", "/b", "/c", "/d"})
            QVERIFY(s.Add(p));
        QCOMPARE(s.Texts(), QStringList({"/b", "/c", "/d"})); // trimmed from the top
        s.SetMode(rmInsert);
        QVERIFY(s.Add("/e"));
        QCOMPARE(s.Texts(), QStringList({"/e", "/b", "/c"})); // trimmed from the bottom
        s.SetCapacity(0);
        QCOMPARE(s.Capacity(), 1);
        QCOMPARE(s.Texts(), QStringList({"/e"}));
    }

    void addingAgainMovesAndKeepsSpelling()
    {
        TRecentStrings s;
        s.SetCapacity(20);
        s.SetMode(rmAppend);
        s.SetComparer(ignoringCase);
        s.Add("/media/STICK/Docs");
        s.Add("/b");
        QSignalSpy changed(&s, &TRecentStrings::Changed);
        QVERIFY(s.Add("/media/stick/docs", 7));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s.Texts(), QStringList({"/b", "/media/STICK/Docs"}));
        QCOMPARE(s.UserData(1), 7);
    }

    void exactComparisonKeepsTwoEntries()
    {
        TRecentStrings s; // the default: names differing in case are different files
        s.Add("/web/a.htm");
        s.Add("/web/A.htm");
        QCOMPARE(s.Count(), 2);
    }

    void refusesWhatCannotBeStored_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("line feed") << "/tmp/a\nb";
        QTest::newRow("carriage return") << "/tmp/a\rb";
        QTest::newRow("1024 characters") << QString(1024, QLatin1Char('x')).replace(0, 1, "/");
        QTest::newRow("empty") << "";
    }
    void refusesWhatCannotBeStored()
    {
        QFETCH(QString, path);
        TRecentStrings s;
        QSignalSpy changed(&s, &TRecentStrings::Changed);
        QVERIFY(!s.Add(path));
        QCOMPARE(s.Count(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void loadClosesGapsAndIgnoresBeyondCapacity()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Pagelens.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Bookmarks]\nItem_7=/c\nItem_0=/a\nItem_3=\nItem_5=/b\nItem_20=/ignored\n[Other]\nx=1\n");
        f.close();
        TMRUManager m;
        m.SetCapacity(20);
        m.SetMode(rmAppend);
        TIniFile ini(file);
        m.LoadFromIni(ini, "Bookmarks");
        QCOMPARE(m.Strings()->Texts(), QStringList({"/a", "/b", "/c"}));
        QCOMPARE(m.Mode(), rmAppend);
        m.SaveToIni(ini, "Bookmarks");
        QCOMPARE(ini.ReadSection("Bookmarks"), QStringList({"Item_0", "Item_1", "Item_2"}));
        QCOMPARE(ini.ReadString("Bookmarks", "Item_2", ""), QStringLiteral("/c"));
        QCOMPARE(ini.ReadString("Other", "x", ""), QStringLiteral("1"));
    }

    void loadOfEqualValues()
    {
        // Of two values equal ignoring case: one entry, at the lower key, spelled as the higher key.
        QTemporaryDir dir;
        const QString file = dir.filePath("Pagelens.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Bookmarks]\nItem_0=/Stick/A\nItem_1=/x\nItem_2=/stick/a\n");
        f.close();
        TMRUManager m;
        m.SetCapacity(20);
        m.Strings()->SetComparer(ignoringCase);
        m.LoadFromIni(TIniFile(file), "Bookmarks");
        QCOMPARE(m.Strings()->Texts(), QStringList({"/stick/a", "/x"}));
    }

    void pathsSurviveSaveAndLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("equals sign") << "/srv/a=b/c==d";
        QTest::newRow("hash and semicolon") << "/srv/#notes/;x#y.htm";
        QTest::newRow("non-ASCII letters") << QString::fromUtf8("/home/jürgen/Ελληνικά/日本語/ß.htm");
        QTest::newRow("ampersand and bar") << "/srv/R&D/a|b.htm";
        QTest::newRow("brackets") << "/srv/[Bookmarks]";
        QTest::newRow("1000 characters") << QLatin1Char('/') + QString(999, QLatin1Char('n'));
        QTest::newRow("1023 characters") << QLatin1Char('/') + QString(1022, QChar(0x00e9));
        QTest::newRow("leading blank inside") << "/ lead/x";
        QTest::newRow("trailing blank") << "/tmp/name ";
        QTest::newRow("relative, leading blank") << " name";
        QTest::newRow("quotes around") << "\"/srv/q\"";
    }
    void pathsSurviveSaveAndLoad()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString file = dir.filePath("Pagelens.ini");
        {
            TMRUManager m;
            m.SetCapacity(20);
            m.SetMode(rmAppend);
            QVERIFY(m.Add("/first"));
            QVERIFY(m.Add(path));
            QVERIFY(m.Add("/last"));
            TIniFile ini(file);
            m.SaveToIni(ini, "Bookmarks");
            QString error;
            QVERIFY2(ini.UpdateFile(&error), qPrintable(error));
        }
        TMRUManager loaded;
        loaded.SetCapacity(20);
        loaded.LoadFromIni(TIniFile(file), "Bookmarks");
        QCOMPARE(loaded.Strings()->Texts(), QStringList({"/first", path, "/last"}));
    }

    void overLongValueIsKeptWhole()
    {
        // Written by hand beyond the string limit: a cut copy would name
        // another path, so it is neither listed nor cut, and it is saved back as it was.
        QTemporaryDir dir;
        const QString file = dir.filePath("Pagelens.ini");
        const QString tooLong = QLatin1Char('/') + QString(1099, QChar(0x00e9));
        const QString atLimit = QLatin1Char('/') + QString(1022, QLatin1Char('n'));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Bookmarks]\nItem_0=/a\nItem_1 = " + tooLong.toUtf8() + "  \nItem_2=" + atLimit.toUtf8()
                + "\n[Other]\nItem_1=/other\n");
        f.close();
        TMRUManager m;
        m.SetCapacity(20);
        TIniFile ini(file);
        m.LoadFromIni(ini, "Bookmarks");
        QCOMPARE(m.Strings()->Texts(), QStringList({"/a", atLimit}));
        QCOMPARE(m.UnheldEntries(), QStringList{tooLong});
        m.SaveToIni(ini, "Bookmarks");
        QString error;
        QVERIFY2(ini.UpdateFile(&error), qPrintable(error));
        const QByteArray text = TIniFile(file).Text();
        QVERIFY(text.contains("Item_2=" + tooLong.toUtf8() + "\n"));
        QVERIFY(text.contains("Item_1=" + atLimit.toUtf8() + "\n"));

        // Reloaded, the same again; removing a listed entry leaves it alone.
        TMRUManager again;
        again.SetCapacity(20);
        again.LoadFromIni(TIniFile(file), "Bookmarks");
        QCOMPARE(again.Strings()->Texts(), QStringList({"/a", atLimit}));
        QCOMPARE(again.UnheldEntries(), QStringList{tooLong});
    }

    void accelerators_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("1") << 1 << "&1 ";
        QTest::newRow("9") << 9 << "&9 ";
        QTest::newRow("10") << 10 << "&A ";
        QTest::newRow("11") << 11 << "&B ";
        QTest::newRow("20") << 20 << "&K ";
        QTest::newRow("above 100") << 101 << "  ";
    }
    void accelerators()
    {
        QFETCH(int, n);
        QFETCH(QString, prefix);
        QCOMPARE(TMRUManager::AccelPrefix(n, adSpace), prefix);
    }

    void menuCaptions()
    {
        QMenu menu;
        menu.addAction("Add folder bookmark");
        TMRUManager m;
        m.SetCapacity(20);
        m.SetMode(rmAppend);
        m.SetAccelDelimiter(adSpace);
        m.SetRecentMenu(&menu);
        QCOMPARE(menu.actions().size(), 1); // an empty list adds no separator
        m.Add("/srv/R&D");
        m.Add("/srv/a|b");
        for (int i = 2; i < 11; ++i)
            m.Add(QStringLiteral("/p%1").arg(i));
        const QStringList c = captions(m);
        QCOMPARE(c.size(), 11);
        QCOMPARE(c[0], QStringLiteral("&1 /srv/R&&D"));
        QCOMPARE(c[1], QStringLiteral("&2 /srv/a|b")); // never split at "|"
        QCOMPARE(c[10], QStringLiteral("&B /p10"));    // the eleventh
        QCOMPARE(menu.actions().size(), 1 + 1 + 11);   // fixed item, separator, bookmarks
        QVERIFY(menu.actions().at(1)->isSeparator());
        QCOMPARE(m.MenuActions().at(0)->toolTip(), QStringLiteral("/srv/R&D"));

        QSignalSpy clicked(&m, &TMRUManager::Click);
        m.MenuActions().at(1)->trigger();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("/srv/a|b"));
        menu.actions().at(0)->trigger(); // a fixed item is not a bookmark
        QCOMPARE(clicked.count(), 1);

        m.Strings()->Clear();
        QCOMPARE(menu.actions().size(), 1);
    }

    void longPathIsElidedInTheMiddle()
    {
        QMenu menu;
        TMRUManager m;
        m.SetRecentMenu(&menu);
        m.SetMaxCaptionWidth(200);
        const QString path = QLatin1String("/start/") + QString(300, QLatin1Char('m')) + QLatin1String("/end.htm");
        m.Add(path);
        const QString c = m.MenuActions().at(0)->text();
        QVERIFY(c.size() < path.size());
        QVERIFY(c.contains(QChar(0x2026)));
        QVERIFY(c.endsWith(QLatin1String("end.htm")));
        QCOMPARE(m.MenuActions().at(0)->toolTip(), path);
    }

    void separateSize()
    {
        QMenu menu;
        TMRUManager m;
        m.SetCapacity(10);
        m.SetMode(rmAppend);
        m.SetSeparateSize(2);
        m.SetRecentMenu(&menu);
        for (const char *p : {"/a", "/b", "/c", "/d", "/e"})
            m.Add(p);
        int separators = 0;
        for (QAction *a : menu.actions())
            separators += a->isSeparator();
        QCOMPARE(separators, 2);
    }
};

QTEST_MAIN(TMRUListTest)
#include "tst_MRUList.moc"
