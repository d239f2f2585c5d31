// SPDX-License-Identifier: GPL-3.0-or-later
// A file opened by the desktop's own openers reaches the running instance
// through the association that the Options dialog writes: xdg-open on a
// desktop it does not know (generic mode) and gio open. needs-display
#include "PagelensRun.h"

#include "options/RegAssoc.h"

#include <QStandardPaths>

using namespace e2e;

namespace {

// Processes started from exe (its path is their first argument).
int instancesOf(const QString &exe)
{
    int n = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray cmdline = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.isEmpty() && QFile::decodeName(cmdline.left(cmdline.indexOf('\0'))) == exe)
            ++n;
    }
    return n;
}

} // namespace

class TDesktopOpenE2ETest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reachesTheRunningInstance_data();
    void reachesTheRunningInstance();
};

void TDesktopOpenE2ETest::reachesTheRunningInstance_data()
{
    QTest::addColumn<QStringList>("opener");
    QTest::newRow("xdg-open, generic mode") << QStringList{"xdg-open"};
    QTest::newRow("gio open") << QStringList{"gio", "open"};
}

void TDesktopOpenE2ETest::reachesTheRunningInstance()
{
    QFETCH(QStringList, opener);
    if (QStandardPaths::findExecutable(opener.first()).isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(opener.first())));

    TPagelensRun run;
    QVERIFY(run.install());
    QTemporaryDir docs;
    const QString first = docs.filePath("first.htm");
    const QString second = docs.filePath("second page.htm");
    QVERIFY(writeFile(first, titledPage("First")));
    QVERIFY(writeFile(second, titledPage("Second")));

    // The associations as the Options dialog writes them, in the run's home.
    const QString config = run.home() + "/.config";
    const QString data = run.home() + "/.local/share";
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    {
        TRegAssoc assoc;
        QCOMPARE(assoc.ApplicationsDir(), data + "/applications");
        for (const TFileTypeGroup &g : TRegAssoc::FileTypeGroups())
            QVERIFY(assoc.RegisterGroup(g, run.exe()));
    }

    QVERIFY(run.start({first}));
    QVERIFY2(run.waitCaption("First - Pagelens"), qPrintable(run.caption()));
    QCOMPARE(instancesOf(run.exe()), 1);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No known desktop: xdg-open runs the entry's Exec line itself.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "DE", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "BROWSER"})
        env.remove(QString::fromLatin1(name));
    env.insert("HOME", run.home());
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    env.insert("XDG_CONFIG_DIRS", "/etc/xdg");
    env.insert("XDG_RUNTIME_DIR", run.home() + "/run");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QProcess open;
    open.setProcessEnvironment(env);
    open.setProcessChannelMode(QProcess::ForwardedChannels);
    open.start(opener.first(), opener.mid(1) << second);
    QVERIFY(open.waitForFinished(60000));
    QCOMPARE(open.exitCode(), 0);

    QVERIFY2(run.waitCaption("Second - Pagelens"), qPrintable(run.caption()));
    // The hand-over client has ended; no second window was started.
    QTRY_COMPARE_WITH_TIMEOUT(instancesOf(run.exe()), 1, 60000);
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
}

QTEST_MAIN(TDesktopOpenE2ETest)
#include "tst_DesktopOpenE2E.moc"
