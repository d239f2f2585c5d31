#include "app/MainSettings.h"
#include "framework/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TMainSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void missingFileGivesDefaultsAndFullSave();
    void handMadeFileSurvives();
    void junkValuesGiveDefaults();
    void lastDirThatCannotComeBackIsSavedEmpty_data();
    void lastDirThatCannotComeBackIsSavedEmpty();
    void toolbarPlace();
    void placementApplies_data();
    void placementApplies();
    void placementState_data();
    void placementState();
    void placementRoundTrip();

private:
    QString writeFile(const QByteArray &text);
    QByteArray readFile();
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

void TMainSettingsTest::init()
{
    m_dir.emplace();
    m_path = m_dir->filePath("Pagelens.ini");
}

QString TMainSettingsTest::writeFile(const QByteArray &text)
{
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(text);
    return m_path;
}

QByteArray TMainSettingsTest::readFile()
{
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TMainSettingsTest::missingFileGivesDefaultsAndFullSave()
{
    TMainSettings s;
    {
        TIniFile ini(m_path);
        s.load(ini);
    }
    QCOMPARE(s.closeOnEscape, true);
    QCOMPARE(s.flatButtons, true);
    QCOMPARE(s.sync, false);
    QCOMPARE(s.mask, QString("*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;"));
    QCOMPARE(s.wDiv, 156);
    QCOMPARE(s.hDiv, 168);
    QCOMPARE(s.charset, 1);
    QCOMPARE(s.execExts, QString("*.exe;*.lnk"));
    QCOMPARE(s.execLocalFiles, true);
    QCOMPARE(s.phoneLinks, true);
    QCOMPARE(s.details, true);
    QVERIFY(!s.toolbar.valid);
    QVERIFY(s.programs.isEmpty());

    s.lastDir = "/home/u/web";
    s.toolbar.visible = true;
    s.toolbar.dockedTo = "TopDock";
    s.toolbar.dockRow = 0;
    s.toolbar.dockPos = 11;
    s.programs = {"\"/usr/bin/gimp\" %1"};
    TIniFile ini(m_path);
    s.save(ini);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(readFile(),
             QByteArray("[Toolbar]\nRev=2\nVisible=1\nDockedTo=TopDock\nDockRow=0\nDockPos=11\n"
                        "FloatLeft=0\nFloatTop=0\n\n"
                        "[Common]\nCloseOnEscape=1\nFlatButtons=1\nWDiv=156\nHDiv=168\n"
                        "OfflineMode=0\nSilentMode=0\nSync=0\nShowHS=0\nExecLocalFiles=1\n"
                        "ExecExts=*.exe;*.lnk\nBmView=0\nMailer=\nPhoneLinks=1\nEnableMonitor=0\n\n"
                        "[File]\nLastDir=/home/u/web\nMask=*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;\n\n"
                        "[Programs]\n0=\"/usr/bin/gimp\" %1\n"));
}

void TMainSettingsTest::handMadeFileSurvives()
{
    const QByteArray original =
        "; written by hand\r\n"
        "[common]\r\nwdiv = 0x100\r\nSync=2\r\nCharset=204\r\nMyOwn=keep\r\n"
        "[File]\r\nAutoLoad=/web/start.htm#top\r\nSortBy=2\r\nLastDir=/gone/folder\r\n"
        "[Programs]\r\n5=\"/usr/bin/viewer\" --title=a=b %1\r\n7=\r\n2=/usr/bin/gimp %1\r\n"
        "[Bookmarks]\r\nItem_0=/web/a.htm\r\n"
        "[ColWidths]\r\nclName=200\r\n";
    writeFile(original);

    for (int run = 0; run < 2; ++run) {
        TMainSettings s;
        {
            TIniFile ini(m_path);
            s.load(ini);
        }
        QCOMPARE(s.wDiv, 256);
        QCOMPARE(s.sync, true);
        QCOMPARE(s.charset, 204);
        QCOMPARE(s.autoLoad, QString("/web/start.htm#top"));
        QCOMPARE(s.sortBy, 2);
        QCOMPARE(s.programs,
                 (QStringList{"\"/usr/bin/viewer\" --title=a=b %1", "/usr/bin/gimp %1"}));
        TIniFile ini(m_path);
        s.save(ini);
        QVERIFY(ini.UpdateFile());
    }

    TIniFile ini(m_path);
    QCOMPARE(ini.ReadString("Common", "Sync", ""), QString("1"));
    QCOMPARE(ini.ReadString("Common", "Charset", ""), QString("204"));
    QCOMPARE(ini.ReadString("Common", "MyOwn", ""), QString("keep"));
    QCOMPARE(ini.ReadString("File", "AutoLoad", ""), QString("/web/start.htm#top"));
    QCOMPARE(ini.ReadString("File", "SortBy", ""), QString("2"));
    QCOMPARE(ini.ReadSection("Programs"), (QStringList{"0", "1"}));
    QCOMPARE(ini.ReadString("Programs", "0", ""), QString("\"/usr/bin/viewer\" --title=a=b %1"));
    QCOMPARE(ini.ReadString("Programs", "1", ""), QString("/usr/bin/gimp %1"));
    QCOMPARE(ini.ReadString("Bookmarks", "Item_0", ""), QString("/web/a.htm"));
    QCOMPARE(ini.ReadString("ColWidths", "clName", ""), QString("200"));
    const QByteArray text = readFile();
    QVERIFY(text.startsWith("; written by hand\r\n[common]\r\nWDiv=256\r\nSync=1\r\nCharset=204\r\n"));
    QVERIFY(!text.contains("\n") || text.count("\n") == text.count("\r\n"));
}

void TMainSettingsTest::junkValuesGiveDefaults()
{
    writeFile("[Common]\nWDiv=wide\nCloseOnEscape=yes\nHDiv=12px\nPhoneLinks=\n"
              "[Toolbar]\nRev=2\nVisible=maybe\nDockRow=x\nDockPos=3\n");
    TIniFile ini(m_path);
    TMainSettings s;
    s.load(ini);
    QCOMPARE(s.wDiv, 156);
    QCOMPARE(s.hDiv, 168);
    QCOMPARE(s.closeOnEscape, true);
    QCOMPARE(s.phoneLinks, true);
    QVERIFY(s.toolbar.valid);
    QVERIFY(!s.toolbar.visible.has_value());
    QVERIFY(!s.toolbar.dockRow.has_value());
    QCOMPARE(s.toolbar.dockPos, std::optional<int>(3));
}

void TMainSettingsTest::lastDirThatCannotComeBackIsSavedEmpty_data()
{
    QTest::addColumn<QString>("lastDir");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain") << "/srv/R&D=x#y" << "/srv/R&D=x#y";
    QTest::newRow("line feed") << "/tmp/a\n[Common]\nMailer=x" << "";
    QTest::newRow("carriage return") << "/tmp/a\rb" << "";
    QTest::newRow("longer than a read returns") << "/" + QString(1023, 'd') << "";
}

void TMainSettingsTest::lastDirThatCannotComeBackIsSavedEmpty()
{
    QFETCH(QString, lastDir);
    QFETCH(QString, saved);
    TMainSettings s;
    s.lastDir = lastDir;
    {
        TIniFile ini(m_path);
        s.save(ini);
        QVERIFY(ini.UpdateFile());
    }
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadString("File", "LastDir", "?"), saved);
    QCOMPARE(ini.ReadString("Common", "Mailer", "?"), QString());
}

void TMainSettingsTest::toolbarPlace()
{
    writeFile("[Toolbar]\nRev=1\nVisible=0\nDockedTo=LeftDock\n");
    {
        TIniFile ini(m_path);
        TToolbarPlace t;
        t.load(ini);
        QVERIFY(!t.valid);      // another revision is not used at all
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

void TMainSettingsTest::placementApplies_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("applies");
    QTest::newRow("same resolution")
        << QByteArray("PixelsPerInch=96\nNormPos=10,20,610,420\n") << 96 << true;
    QTest::newRow("saved at 96, screen at 120")
        << QByteArray("PixelsPerInch=96\nNormPos=10,20,610,420\n") << 120 << false;
    QTest::newRow("no resolution saved")
        << QByteArray("NormPos=10,20,610,420\n") << 120 << true;
    QTest::newRow("no position saved") << QByteArray("PixelsPerInch=96\nShowCmd=3\n") << 96 << false;
    QTest::newRow("only min-max position, empty rectangle")
        << QByteArray("MinMaxPos=-1,-1,0,0\n") << 96 << false;
    QTest::newRow("empty rectangle") << QByteArray("NormPos=600,20,600,420\n") << 96 << false;
    QTest::newRow("malformed rectangle") << QByteArray("NormPos=10,20,610\n") << 96 << false;
}

void TMainSettingsTest::placementApplies()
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

void TMainSettingsTest::placementState_data()
{
    QTest::addColumn<int>("showCmd");
    QTest::addColumn<int>("state");
    for (int cmd : {1, 5, 9, 0, 42})
        QTest::addRow("%d normal", cmd) << cmd << int(TWindowPlacement::wsNormal);
    QTest::newRow("3 maximised") << 3 << int(TWindowPlacement::wsMaximized);
    for (int cmd : {2, 6, 7})
        QTest::addRow("%d minimised", cmd) << cmd << int(TWindowPlacement::wsMinimized);
}

void TMainSettingsTest::placementState()
{
    QFETCH(int, showCmd);
    QFETCH(int, state);
    TWindowPlacement p;
    p.showCmd = showCmd;
    QCOMPARE(int(p.state()), state);
}

void TMainSettingsTest::placementRoundTrip()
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

QTEST_GUILESS_MAIN(TMainSettingsTest)
#include "tst_MainSettings.moc"
