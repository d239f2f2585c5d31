// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/IniFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

class TIniFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void integers_data();
    void integers();
    void handMadeFileSurvives();
    void junkIsReadAsFarAsItGoes();
    void mixedLineEndsSurvive();
    void failedWriteKeepsOldFile();
    void fullDiskKeepsOldFile();
    void byteOrderMarkKeepsFirstSection();
    void specialFilesFailClearly_data();
    void specialFilesFailClearly();
};

void TIniFileTest::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "156" << 156;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("0x hex") << "0x100" << 256;
    QTest::newRow("dollar hex") << "$1F" << 31;
    QTest::newRow("0x alone is no number") << "0x" << 7;
    QTest::newRow("blanks around") << "  12 " << 12;
    QTest::newRow("trailing junk") << "12abc" << 7;
    QTest::newRow("empty") << "" << 7;
    QTest::newRow("signed hex") << "0x-5" << 7;
    QTest::newRow("32-bit wrap") << "$FFFFFFFF" << -1;
    QTest::newRow("too large") << "99999999999" << 7;
}

void TIniFileTest::integers()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(TIniFile::ParseInteger(text, 7), expected);
}

void TIniFileTest::handMadeFileSurvives()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Pagelens.ini");
    const QByteArray original = "; my notes\r\n[common]\r\n  WDiv =  0x100  \r\nUnknown=keep me\r\n\r\n"
                                "[Other]\r\nx=1\r\n[File]\r\nAutoLoad=/web/a.htm\r\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    TIniFile ini(path);
    QCOMPARE(ini.ReadInteger("Common", "wdiv", 156), 256);
    QCOMPARE(ini.ReadString("FILE", "autoload", ""), QString("/web/a.htm"));
    ini.WriteInteger("Common", "WDiv", 200);
    ini.WriteString("Common", "Sync", "1");
    ini.WriteString("File", "LastDir", "/srv/R&D=x#y");
    QVERIFY(ini.UpdateFile());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("; my notes\r\n[common]\r\nWDiv=200\r\nUnknown=keep me\r\nSync=1\r\n\r\n"
                                     "[Other]\r\nx=1\r\n[File]\r\nAutoLoad=/web/a.htm\r\nLastDir=/srv/R&D=x#y\r\n"));
    TIniFile again(path);
    QCOMPARE(again.ReadString("File", "LastDir", ""), QString("/srv/R&D=x#y"));
}

void TIniFileTest::junkIsReadAsFarAsItGoes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Pagelens.ini");
    QByteArray junk("[Common]\nWDiv=90\n\x01\xff\xfe\x00garbage\n");
    junk += QByteArray(qsizetype(3) * 1024 * 1024, 'z');
    junk += "\n[File]\nMask=" + QByteArray(5000, 'm'); // no newline at the end
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    TIniFile ini(path);
    QCOMPARE(ini.ReadInteger("Common", "WDiv", 156), 90);
    QCOMPARE(ini.ReadString("File", "Mask", "").size(), TIniFile::StringLimit);
    QCOMPARE(ini.ReadBool("Common", "Sync", false), false);
    QCOMPARE(ini.Text(), junk); // nothing it does not own is changed
}

void TIniFileTest::mixedLineEndsSurvive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Pagelens.ini");
    const QByteArray original = "[Common]\r\nWDiv=90\nkeep\r\n\n[Other]\nx=1\r\ny=\r";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    TIniFile ini(path);
    QCOMPARE(ini.Text(), original);

    // Random bytes (CR, LF, NUL and all) read and written back unchanged.
    QRandomGenerator random(12345);
    QByteArray noise(qsizetype(4) * 1024 * 1024, Qt::Uninitialized);
    for (char &c : noise)
        c = char(random.bounded(256));
    const QString noisePath = dir.filePath("noise.ini");
    {
        QFile f(noisePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(noise);
    }
    QCOMPARE(TIniFile(noisePath).Text(), noise);

    ini.WriteInteger("Common", "WDiv", 91);
    ini.WriteInteger("Other", "z", 2);
    QCOMPARE(ini.Text(), QByteArray("[Common]\r\nWDiv=91\nkeep\r\n\n[Other]\nx=1\r\ny=\r\r\nz=2"));
}

void TIniFileTest::failedWriteKeepsOldFile()
{
    // A path whose folder is a regular file cannot be written, even by root.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("notafolder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("old");
    blocker.close();
    TIniFile ini(dir.filePath("notafolder/Pagelens.ini"));
    ini.WriteBool("Common", "Sync", true);
    QString error;
    QVERIFY(!ini.UpdateFile(&error));
    QCOMPARE(error, "Unable to write to " + dir.filePath("notafolder/Pagelens.ini"));
    QVERIFY(blocker.open(QIODevice::ReadOnly));
    QCOMPARE(blocker.readAll(), QByteArray("old"));
    QCOMPARE(ini.ReadBool("Common", "Sync", false), true); // memory still holds it
}

void TIniFileTest::fullDiskKeepsOldFile()
{
    // A file-size limit fails writes as a full disk does, and works as root.
    QTemporaryDir dir;
    const QString path = dir.filePath("Pagelens.ini");
    {
        TIniFile ini(path);
        ini.WriteString("Common", "WDiv", "200");
        QVERIFY(ini.UpdateFile());
    }
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    TIniFile ini(path);
    ini.WriteString("File", "LastDir", QString(200, 'x'));
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 16;
    signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    QString error;
    const bool written = ini.UpdateFile(&error);
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!written);
    QCOMPARE(error, "Unable to write to " + path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pagelens.ini"});
}

void TIniFileTest::byteOrderMarkKeepsFirstSection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Pagelens.ini");
    const QByteArray original = "\xEF\xBB\xBF[Common]\nWDiv=300\n[File]\nMask=*.htm\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    TIniFile ini(path);
    QCOMPARE(ini.ReadInteger("Common", "WDiv", 156), 300);
    QCOMPARE(ini.ReadSection("Common"), QStringList{"WDiv"});
    ini.WriteInteger("Common", "WDiv", 310);
    ini.WriteBool("Common", "Sync", true);
    QVERIFY(ini.UpdateFile());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One "[Common]", the mark kept where it was.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF[Common]\nWDiv=310\nSync=1\n[File]\nMask=*.htm\n"));
}

void TIniFileTest::specialFilesFailClearly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo"
                          << "is not a regular file";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is a folder, not a settings file";
    QTest::newRow("beyond the size limit") << "huge"
                                           << "is larger than 128 MB: too large for a settings file";
}

void TIniFileTest::specialFilesFailClearly()
{
    // Each returns at once (a FIFO without a writer would block a plain
    // read; /dev/zero never ends), with a reason, and is never replaced.
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("Pagelens.ini");
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("Pagelens.ini"));
    } else {
        QFile f(path); // sparse: no disk space is used
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(TIniFile::SizeLimit + 1));
    }
    TIniFile ini(path);
    QVERIFY(ini.FileExists());
    QCOMPARE(ini.ReadError(), path + " " + reason);
    QCOMPARE(ini.ReadInteger("Common", "WDiv", 156), 156);
    QCOMPARE(ini.Text(), QByteArray());
}

QTEST_GUILESS_MAIN(TIniFileTest)
#include "tst_IniFile.moc"
