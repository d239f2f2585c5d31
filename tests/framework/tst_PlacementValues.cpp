// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"
#include "framework/IniFile.h"
#include "framework/PlacementValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TPlacementValuesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void toolbarPlace();
    void toolbarPlaceJunk();
    void toolbarPlaceSave();
    void placementApplies_data();
    void placementApplies();
    void placementState_data();
    void placementState();
    void placementRoundTrip();

private:
    void writeFile(const QByteArray &text);
    QByteArray readFile();
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

void TPlacementValuesTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("Pagelens.ini");
}

void TPlacementValuesTest::writeFile(const QByteArray &text)
{
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray TPlacementValuesTest::readFile()
{
    return testfiles::readFile(m_path);
}

void TPlacementValuesTest::toolbarPlaceJunk()
{
    writeFile("[Toolbar]\nRev=2\nVisible=maybe\nDockRow=x\nDockPos=3\n");
    TIniFile ini(m_path);
    TToolbarPlace t;
    t.load(ini);
    QVERIFY(t.valid);
    QVERIFY(!t.visible.has_value());
    QVERIFY(!t.dockRow.has_value());
    QCOMPARE(t.dockPos, std::optional<int>(3));
    QVERIFY(t.dockedTo.isEmpty());
}

void TPlacementValuesTest::toolbarPlaceSave()
{
    TToolbarPlace t;
    t.dockedTo = TToolbarPlace::FloatingDock;
    t.floatLeft = -5;
    t.floatTop = 70;
    {
        TIniFile ini(m_path);
        t.save(ini, "Other");
        QVERIFY(ini.UpdateFile());
    }
    QCOMPARE(readFile(), QByteArray("[Other]\nRev=2\nVisible=1\nDockedTo=+\nDockRow=0\nDockPos=0\n"
                                    "FloatLeft=-5\nFloatTop=70\n"));
    TIniFile ini(m_path);
    TToolbarPlace u;
    u.load(ini, "Other");
    QVERIFY(u.valid);
    QVERIFY(u.floating());
    QCOMPARE(u.visible, std::optional<bool>(true));
    QCOMPARE(u.dockRow, std::optional<int>(0));
    QCOMPARE(u.floatLeft, -5);
    QCOMPARE(u.floatTop, 70);
}

void TPlacementValuesTest::toolbarPlace()
{
    writeFile("[Toolbar]\nRev=1\nVisible=0\nDockedTo=LeftDock\n");
    {
        TIniFile ini(m_path);
        TToolbarPlace t;
        t.load(ini);
        QVERIFY(!t.valid); // another revision is not used at all
        QVERIFY(!t.visible.has_value());
        QVERIFY(t.dockedTo.isEmpty());
    }
    writeFile("[Toolbar]\nRev=2\nVisible=0\nDockedTo=+\nFloatLeft=$20\nFloatTop=40\n");
    TIniFile ini(m_path);
    TToolbarPlace t;
    t.load(ini);
    QVERIFY(t.valid);
    QCOMPARE(t.visible, std::optional<bool>(false));
    QVERIFY(t.floating());
    QCOMPARE(t.floatLeft, 32);
    QCOMPARE(t.floatTop, 40);
    QVERIFY(!t.dockRow.has_value());
}

void TPlacementValuesTest::placementApplies_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("applies");
    QTest::newRow("same resolution") << QByteArray("PixelsPerInch=96\nNormPos=10,20,610,420\n") << 96 << true;
    QTest::newRow("saved at 96, screen at 120")
        << QByteArray("PixelsPerInch=96\nNormPos=10,20,610,420\n") << 120 << false;
    QTest::newRow("no resolution saved") << QByteArray("NormPos=10,20,610,420\n") << 120 << true;
    QTest::newRow("no position saved") << QByteArray("PixelsPerInch=96\nShowCmd=3\n") << 96 << false;
    QTest::newRow("only min-max position, empty rectangle") << QByteArray("MinMaxPos=-1,-1,0,0\n") << 96 << false;
    QTest::newRow("empty rectangle") << QByteArray("NormPos=600,20,600,420\n") << 96 << false;
    QTest::newRow("malformed rectangle") << QByteArray("NormPos=10,20,610\n") << 96 << false;
    QTest::newRow("zero height") << QByteArray("NormPos=10,20,610,20\n") << 96 << false;
    QTest::newRow("unreadable resolution") << QByteArray("PixelsPerInch=wide\nNormPos=10,20,610,420\n") << 96 << false;
    QTest::newRow("hexadecimal resolution") << QByteArray("PixelsPerInch=$60\nNormPos=10,20,610,420\n") << 96 << true;
}

void TPlacementValuesTest::placementApplies()
{
    QFETCH(QByteArray, section);
    QFETCH(int, screen);
    QFETCH(bool, applies);
    writeFile("[TMainForm]\n" + section);
    TIniFile ini(m_path);
    TWindowPlacement p;
    p.load(ini);
    QCOMPARE(p.appliesTo(screen), applies);
}

void TPlacementValuesTest::placementState_data()
{
    QTest::addColumn<int>("showCmd");
    QTest::addColumn<int>("state");
    for (int cmd : {1, 5, 9, 0, 42})
        QTest::addRow("%d normal", cmd) << cmd << int(TWindowPlacement::wsNormal);
    QTest::newRow("3 maximised") << 3 << int(TWindowPlacement::wsMaximized);
    for (int cmd : {2, 6, 7})
        QTest::addRow("%d minimised", cmd) << cmd << int(TWindowPlacement::wsMinimized);
}

void TPlacementValuesTest::placementState()
{
    QFETCH(int, showCmd);
    QFETCH(int, state);
    TWindowPlacement p;
    p.showCmd = showCmd;
    QCOMPARE(int(p.state()), state);
}

void TPlacementValuesTest::placementRoundTrip()
{
    TWindowPlacement p;
    p.flags = 0;
    p.showCmd = TWindowPlacement::showCmdFor(TWindowPlacement::wsMaximized);
    p.pixelsPerInch = 120;
    p.minX = p.minY = -1;
    p.maxX = -8;
    p.maxY = -8;
    p.left = 10;
    p.top = 20;
    p.right = 810;
    p.bottom = 620;
    {
        TIniFile ini(m_path);
        p.save(ini, "TSearchForm");
        QVERIFY(ini.UpdateFile());
    }
    QCOMPARE(readFile(), QByteArray("[TSearchForm]\nFlags=0\nShowCmd=3\nPixelsPerInch=120\n"
                                    "MinMaxPos=-1,-1,-8,-8\nNormPos=10,20,810,620\nVisible=1\n"));
    TIniFile ini(m_path);
    TWindowPlacement q;
    q.load(ini, "TSearchForm");
    QCOMPARE(q.state(), TWindowPlacement::wsMaximized);
    QCOMPARE(q.pixelsPerInch, std::optional<int>(120));
    QCOMPARE(q.maxX, -8);
    QCOMPARE(q.right, 810);
    QVERIFY(q.appliesTo(120));
}

QTEST_GUILESS_MAIN(TPlacementValuesTest)
#include "tst_PlacementValues.moc"
