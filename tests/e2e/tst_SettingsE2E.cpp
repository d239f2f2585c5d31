// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as the real program meets it (needs-display): a
// byte-order mark, a FIFO, a link to /dev/zero, panel sizes at the ends of the
// integer range; and the help and version texts without any display.
#include "PagelensRun.h"

#include <sys/stat.h>

using namespace e2e;

// This environment without any display, as help2man, an ssh session or a package build has it.
static QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QLatin1String(name));
    return env;
}

class TSettingsE2ETest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsFile_data();
    void settingsFile();
    void helpWithoutDisplay_data();
    void helpWithoutDisplay();
    void usageErrorWithoutDisplay_data();
    void usageErrorWithoutDisplay();
};

void TSettingsE2ETest::settingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("byte-order mark") << "bom";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("WDiv and HDiv at the ends") << "extremes";
}

void TSettingsE2ETest::settingsFile()
{
    QFETCH(QString, kind);
    QTemporaryDir site;
    const QString docs = site.filePath(QStringLiteral("docs"));
    QVERIFY(writeFile(docs + QStringLiteral("/a.htm"), titledPage(QStringLiteral("A"))));
    TPagelensRun run;
    QVERIFY(run.install());
    const QByteArray lastDir = "[File]\nLastDir=" + docs.toUtf8() + "\n";
    if (kind == "bom") {
        QVERIFY(run.writeSettings("\xEF\xBB\xBF[Common]\nWDiv=300\nCloseOnEscape=1\n" + lastDir));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(run.settingsFile()).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), run.settingsFile()));
    } else {
        QVERIFY(run.writeSettings("[Common]\nWDiv=-2147483648\nHDiv=2147483647\n" + lastDir));
    }
    // The window comes: nothing blocks or reads without end before it.
    QVERIFY(run.start({}));
    QStringList messages;
    QVERIFY(run.close(&messages));
    QVERIFY(run.exitedCleanly());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1String(" | "))));

    if (kind == "bom") {
        const QByteArray text = run.settings();
        QVERIFY(text.startsWith("\xEF\xBB\xBF[Common]\n"));
        QCOMPARE(text.count("[Common]"), 1);
        QCOMPARE(iniValue(text.mid(3), QStringLiteral("Common"), QStringLiteral("WDiv")), QStringLiteral("300"));
        QCOMPARE(iniValue(text, QStringLiteral("File"), QStringLiteral("LastDir")), docs);
    } else if (kind == "fifo" || kind == "zero") {
        // Left as it was; the settings went to the user's own file.
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(run.settingsFile()).constData(), &st), 0);
        QVERIFY(kind == "fifo" ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
        QVERIFY(QFileInfo::exists(run.userSettingsFile()));
        QVERIFY(iniValue(readFile(run.userSettingsFile()), QStringLiteral("Common"), QStringLiteral("WDiv"))
                == QStringLiteral("156"));
    } else {
        const QByteArray text = run.settings();
        // The smallest width the file browser's splitter allows.
        QCOMPARE(iniValue(text, QStringLiteral("Common"), QStringLiteral("WDiv")), QStringLiteral("100"));
        QCOMPARE(iniValue(text, QStringLiteral("Common"), QStringLiteral("HDiv")), QStringLiteral("16384"));
    }
}

void TSettingsE2ETest::helpWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start");
    QTest::newRow("--help") << "--help"
                            << "Usage: ";
    QTest::newRow("-h") << "-h"
                        << "Usage: ";
    QTest::newRow("--version") << "--version"
                               << "Pagelens ";
}

void TSettingsE2ETest::helpWithoutDisplay()
{
    // As help2man, an ssh session or a package build runs it.
    QFETCH(QString, option);
    QFETCH(QString, start);
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.start(QStringLiteral(PAGELENS_EXE), {option});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(start), qPrintable(out));
    if (option != "--version")
        QVERIFY(out.contains(QStringLiteral("--dde")));
}

// A mistyped option is a usage error with its reason, not an abort for the
// missing display.
void TSettingsE2ETest::usageErrorWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown long option") << QStringList{"--bogus"} << "Unknown option 'bogus'";
    QTest::newRow("unknown short option") << QStringList{"-x", "a.htm"} << "Unknown option 'x'";
    QTest::newRow("a value for a switch") << QStringList{"--dde=a.htm"} << "Unexpected value after '--dde'";
    QTest::newRow("after Qt's own options")
        << QStringList{"-platform", "offscreen", "-style=fusion", "--bogus"} << "Unknown option 'bogus'";
}

void TSettingsE2ETest::usageErrorWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.start(QStringLiteral(PAGELENS_EXE), arguments);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(reason), qPrintable(err));
}

// The test holds a connection to the display: when the last client leaves,
// the X server resets and refuses the next program's connection for a moment.
QTEST_MAIN(TSettingsE2ETest)
#include "tst_SettingsE2E.moc"
