// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"
#include "app/MainSettings.h"
#include "framework/IniFile.h"
#include "framework/PlacementValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TMainSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void missingFileGivesDefaultsAndFullSave();
    void handMadeFileSurvives();
    void junkValuesGiveDefaults();
    void panelSizesClampedOnRead_data();
    void panelSizesClampedOnRead();
    void lastDirThatCannotComeBackIsSavedEmpty_data();
    void lastDirThatCannotComeBackIsSavedEmpty();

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
    return testfiles::readFile(m_path);
}

void TMainSettingsTest::missingFileGivesDefaultsAndFullSave()
{
    TMainSettings s;
    TToolbarPlace toolbar;
    {
        TIniFile ini(m_path);
        s.load(ini);
        toolbar.load(ini);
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
    QVERIFY(!toolbar.valid);
    QVERIFY(s.programs.isEmpty());

    s.lastDir = "/home/u/web";
    toolbar.visible = true;
    toolbar.dockedTo = "TopDock";
    toolbar.dockRow = 0;
    toolbar.dockPos = 11;
    s.programs = {"\"/usr/bin/gimp\" %1"};
    // The main settings step: the toolbar first, then these settings.
    TIniFile ini(m_path);
    toolbar.save(ini);
    s.save(ini);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(readFile(), QByteArray("[Toolbar]\nRev=2\nVisible=1\nDockedTo=TopDock\nDockRow=0\nDockPos=11\n"
                                    "FloatLeft=0\nFloatTop=0\n\n"
                                    "[Common]\nCloseOnEscape=1\nFlatButtons=1\nWDiv=156\nHDiv=168\n"
                                    "OfflineMode=0\nSilentMode=0\nSync=0\nShowHS=0\nExecLocalFiles=1\n"
                                    "ExecExts=*.exe;*.lnk\nBmView=0\nMailer=\nPhoneLinks=1\nEnableMonitor=0\n\n"
                                    "[File]\nLastDir=/home/u/web\nMask=*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;\n\n"
                                    "[Programs]\n0=\"/usr/bin/gimp\" %1\n"));
}

void TMainSettingsTest::handMadeFileSurvives()
{
    const QByteArray original = "; written by hand\r\n"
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
        QCOMPARE(s.programs, (QStringList{"\"/usr/bin/viewer\" --title=a=b %1", "/usr/bin/gimp %1"}));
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
    TToolbarPlace toolbar;
    toolbar.load(ini);
    QCOMPARE(s.wDiv, 156);
    QCOMPARE(s.hDiv, 168);
    QCOMPARE(s.closeOnEscape, true);
    QCOMPARE(s.phoneLinks, true);
    QVERIFY(toolbar.valid);
    QVERIFY(!toolbar.visible.has_value());
    QVERIFY(!toolbar.dockRow.has_value());
    QCOMPARE(toolbar.dockPos, std::optional<int>(3));
}

void TMainSettingsTest::panelSizesClampedOnRead_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    const int minW = TMainSettings::MinFileBrowserWidth, minH = TMainSettings::MinFolderPanelHeight;
    QTest::newRow("-2^31") << "-2147483648" << minW << minH;
    QTest::newRow("2^31 - 1") << "2147483647" << TMainSettings::MaxPanelExtent << TMainSettings::MaxPanelExtent;
    QTest::newRow("hex -2^31") << "$80000000" << minW << minH;
    QTest::newRow("negative") << "-5" << minW << minH;
    QTest::newRow("-50: the folder tree stays reachable") << "-50" << minW << minH;
    QTest::newRow("zero") << "0" << minW << minH;
    QTest::newRow("below the splitters' limits") << "89" << minW << minH;
    QTest::newRow("between the limits") << "95" << minW << 95;
    QTest::newRow("ordinary") << "0x100" << 256 << 256;
}

void TMainSettingsTest::panelSizesClampedOnRead()
{
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(int, height);
    writeFile(QStringLiteral("[Common]\nWDiv=%1\nHDiv=%1\n").arg(value).toUtf8());
    TMainSettings s;
    {
        TIniFile ini(m_path);
        s.load(ini);
    }
    QCOMPARE(s.wDiv, width);
    QCOMPARE(s.hDiv, height);
    TIniFile ini(m_path);
    s.save(ini);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(TIniFile(m_path).ReadString("Common", "WDiv", ""), QString::number(width));
    QCOMPARE(TIniFile(m_path).ReadString("Common", "HDiv", ""), QString::number(height));
}

void TMainSettingsTest::lastDirThatCannotComeBackIsSavedEmpty_data()
{
    QTest::addColumn<QString>("lastDir");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain") << "/srv/R&D=x#y"
                           << "/srv/R&D=x#y";
    QTest::newRow("line feed") << "/tmp/a\n[Common]\nMailer=x"
                               << "";
    QTest::newRow("carriage return") << "/tmp/a\rb"
                                     << "";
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

QTEST_GUILESS_MAIN(TMainSettingsTest)
#include "tst_MainSettings.moc"
