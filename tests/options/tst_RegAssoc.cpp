// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/RegAssoc.h"

#include "framework/DesktopEntry.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Associations in a temporary home: what the files hold, what the system's
// own lookup (xdg-mime) answers, and that other programs' lines survive.
class TRegAssocTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip();
    void execForms_data();
    void execForms();
    void oldQuotedExecStillSplits();
    void handMadeListSurvives();
    void foreignCommandIsLeftAlone();
    void otherCopyIsNotOurs();
    void oldUnquotedCommandIsOurs();
    void takenOverTypeIsNotAssociated();
    void desktopSpecificList();
    void failedWriteReportsFailure();
    void notificationBuildsCache();

private:
    QString path(const QString &rel) const { return m_dir->filePath(rel); }
    static QByteArray read(const QString &file);
    static bool write(const QString &file, const QByteArray &text);
    static QString xdgDefault(const QString &mime);
    void registerAll(TRegAssoc &assoc);
    bool replaceStoredCommand(const QString &entry, const QByteArray &command);

    std::optional<QTemporaryDir> m_dir;
    QString m_exe;
};

QByteArray TRegAssocTest::read(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool TRegAssocTest::write(const QString &file, const QByteArray &text)
{
    return testfiles::writeFile(file, text);
}

QString TRegAssocTest::xdgDefault(const QString &mime)
{
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<xdg-mime did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void TRegAssocTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_DATA_HOME", path("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
    qputenv("XDG_DATA_DIRS", path("sysdata").toUtf8());
    qputenv("XDG_CONFIG_DIRS", path("sysconfig").toUtf8());
    for (const char *name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX"})
        qunsetenv(name);
    QVERIFY(QDir().mkpath(path("sysdata/applications")));
    QVERIFY(write(path("sysdata/applications/firefox.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n"
                  "MimeType=text/html;\n"));
    m_exe = path("my apps/pagelens");
}

void TRegAssocTest::cleanup()
{
    m_dir.reset();
}

void TRegAssocTest::registerAll(TRegAssoc &assoc)
{
    for (const TFileTypeGroup &g : TRegAssoc::FileTypeGroups())
        QVERIFY(assoc.RegisterGroup(g, m_exe));
}

// Puts another open command into a registered entry, as another program or
// an older version would have left it.
bool TRegAssocTest::replaceStoredCommand(const QString &entry, const QByteArray &command)
{
    QByteArray text = read(entry);
    const QByteArray ours = "X-Pagelens-Command=\"" + m_exe.toUtf8() + "\" \"%1\"";
    if (!text.contains(ours))
        return false;
    return write(entry, text.replace(ours, "X-Pagelens-Command=" + command));
}

void TRegAssocTest::roundTrip()
{
    TRegAssoc assoc;
    const auto &groups = TRegAssoc::FileTypeGroups();
    QCOMPARE(assoc.ApplicationsDir(), path("data/applications"));
    for (const TFileTypeGroup &g : groups)
        QVERIFY(!assoc.IsGroupAssociated(g, m_exe));

    registerAll(assoc);
    for (const TFileTypeGroup &g : groups)
        QVERIFY(assoc.IsGroupAssociated(g, m_exe));
    const QByteArray entry = read(assoc.DesktopPath("htmlfile"));
    QVERIFY2(entry.contains("\nExec=\"" + m_exe.toUtf8() + "\" --dde %f\n"), entry); // a blank in the path
    QVERIFY(entry.contains("\nMimeType=text/html;application/x-asp;\n"));
    QVERIFY(entry.contains("\nX-Pagelens-Command=\"" + m_exe.toUtf8() + "\" \"%1\"\n"));
    QVERIFY(entry.contains("\nX-Pagelens-DefaultIcon=" + m_exe.toUtf8() + ",1\n"));
    QVERIFY(entry.contains("\nX-Pagelens-DDEExec=Open(\"%1\")\n"));
    QVERIFY(entry.contains("\nX-Pagelens-DDEApplication=Pagelens\n"));
    QVERIFY(entry.contains("\nX-Pagelens-DDETopic=Pagelens\n"));
    QVERIFY(entry.contains("\nX-Pagelens-Description=HTML document\n"));

    QCOMPARE(xdgDefault("text/html"), QString("pagelens-htmlfile.desktop"));
    QCOMPARE(xdgDefault("application/x-asp"), QString("pagelens-htmlfile.desktop"));
    QCOMPARE(xdgDefault("image/jpeg"), QString("pagelens-jpegfile.desktop"));
    QCOMPARE(xdgDefault("image/gif"), QString("pagelens-giffile.desktop"));

    for (const TFileTypeGroup &g : groups)
        QVERIFY(assoc.UnregisterGroup(g, m_exe));
    for (const TFileTypeGroup &g : groups)
        QVERIFY(!assoc.IsGroupAssociated(g, m_exe));
    const QByteArray after = read(assoc.DesktopPath("htmlfile"));
    QVERIFY2(after.contains("\nX-Pagelens-Command=\n"), after);
    QVERIFY(after.contains("\nX-Pagelens-Description=HTML document\n"));
    QVERIFY(!after.contains("MimeType="));
    QVERIFY(!read(assoc.MimeAppsPath()).contains("pagelens"));
    QVERIFY(xdgDefault("text/html") != QString("pagelens-htmlfile.desktop"));
    QVERIFY(xdgDefault("image/gif").isEmpty());
    // Unregistering a type key that was never written answers false.
    QVERIFY(!assoc.Unregister("nosuchfile", TRegAssoc::OpenCommand(m_exe)));
}

// The Exec line quotes the program only where the Desktop Entry rules need
// it, and the desktop's own reading of the line gives the program back.
void TRegAssocTest::execForms_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QByteArray>("line"); // as the entry file holds it
    QTest::newRow("plain") << "/usr/bin/pagelens" << QByteArray("/usr/bin/pagelens --dde %f");
    QTest::newRow("equals and plus") << "/opt/a=b+c/pagelens" << QByteArray("/opt/a=b+c/pagelens --dde %f");
    QTest::newRow("non-ASCII") << "/opt/\u00e9t\u00e9/pagelens"
                               << QByteArray("/opt/\xc3\xa9t\xc3\xa9/pagelens --dde %f");
    QTest::newRow("percent") << "/opt/100%/pagelens" << QByteArray("/opt/100%%/pagelens --dde %f");
    QTest::newRow("blank") << "/opt/my apps/pagelens" << QByteArray("\"/opt/my apps/pagelens\" --dde %f");
    QTest::newRow("double quote") << "/opt/a\"b/pagelens" << QByteArray("\"/opt/a\\\\\"b/pagelens\" --dde %f");
    QTest::newRow("dollar") << "/opt/$HOME/pagelens" << QByteArray("\"/opt/\\\\$HOME/pagelens\" --dde %f");
    QTest::newRow("backslash") << "/opt/a\\b/pagelens" << QByteArray("\"/opt/a\\\\\\\\b/pagelens\" --dde %f");
    QTest::newRow("hash and tilde") << "/opt/~x#1/pagelens" << QByteArray("\"/opt/~x#1/pagelens\" --dde %f");
    QTest::newRow("ampersand, percent") << "/opt/R&D 5%/pagelens" << QByteArray("\"/opt/R&D 5%%/pagelens\" --dde %f");
}

void TRegAssocTest::execForms()
{
    QFETCH(QString, exe);
    QFETCH(QByteArray, line);
    TRegAssoc assoc;
    const auto &html = TRegAssoc::FileTypeGroups().first();
    QVERIFY(assoc.RegisterGroup(html, exe));
    const QByteArray entry = read(assoc.DesktopPath("htmlfile"));
    QVERIFY2(entry.contains("\nExec=" + line + "\n"), entry);
    const auto parsed = TDesktopEntry::Load(assoc.DesktopPath("htmlfile"), TRegAssoc::DesktopId("htmlfile"));
    QVERIFY(parsed);
    QCOMPARE(parsed->CommandFor("/web/a b.htm"), (QStringList{exe, "--dde", "/web/a b.htm"}));
    QVERIFY(assoc.IsGroupAssociated(html, exe));
}

// Entries written before always quoted the program; they still run it.
void TRegAssocTest::oldQuotedExecStillSplits()
{
    const auto old = TDesktopEntry::Parse("[Desktop Entry]\nType=Application\nName=Pagelens\n"
                                          "Exec=\"/usr/bin/pagelens\" --dde %f\n");
    QVERIFY(old);
    QCOMPARE(old->CommandFor("/web/a.htm"), (QStringList{"/usr/bin/pagelens", "--dde", "/web/a.htm"}));
}

void TRegAssocTest::handMadeListSurvives()
{
    const QByteArray original = "# my own defaults\n"
                                "[Default Applications]\n"
                                "text/html=firefox.desktop;\n"
                                "image/png=eog.desktop;\n"
                                "x-scheme-handler/mailto=thunderbird.desktop\n"
                                "\n"
                                "[Added Associations]\n"
                                "text/html=firefox.desktop;chromium.desktop;\n"
                                "image/png = eog.desktop;gimp.desktop;\n"
                                "\n"
                                "[Removed Associations]\n"
                                "text/plain=gedit.desktop;\n";
    TRegAssoc assoc;
    QVERIFY(write(assoc.MimeAppsPath(), original));
    QCOMPARE(xdgDefault("text/html"), QString("firefox.desktop"));

    registerAll(assoc);
    const QByteArray changed = read(assoc.MimeAppsPath());
    QVERIFY2(changed.startsWith("# my own defaults\n[Default Applications]\n"
                                "text/html=pagelens-htmlfile.desktop;firefox.desktop;\n"
                                "image/png=eog.desktop;\n"
                                "x-scheme-handler/mailto=thunderbird.desktop\n"),
             changed);
    QVERIFY(changed.contains("text/html=pagelens-htmlfile.desktop;firefox.desktop;chromium.desktop;\n"
                             "image/png = eog.desktop;gimp.desktop;\n"));
    QVERIFY(changed.contains("image/gif=pagelens-giffile.desktop;\n"));
    QVERIFY(changed.endsWith("[Removed Associations]\ntext/plain=gedit.desktop;\n"));
    QCOMPARE(xdgDefault("text/html"), QString("pagelens-htmlfile.desktop"));

    for (const TFileTypeGroup &g : TRegAssoc::FileTypeGroups())
        QVERIFY(assoc.UnregisterGroup(g, m_exe));
    QCOMPARE(read(assoc.MimeAppsPath()), original);
    QCOMPARE(xdgDefault("text/html"), QString("firefox.desktop"));
}

void TRegAssocTest::foreignCommandIsLeftAlone()
{
    TRegAssoc assoc;
    registerAll(assoc);
    const QString file = assoc.DesktopPath("htmlfile");
    QVERIFY(replaceStoredCommand(file, "/usr/bin/other \"%1\""));
    const QByteArray text = read(file);
    const QByteArray apps = read(assoc.MimeAppsPath());
    const auto &html = TRegAssoc::FileTypeGroups().first();
    QVERIFY(!assoc.IsGroupAssociated(html, m_exe));
    QVERIFY(assoc.UnregisterGroup(html, m_exe));
    QCOMPARE(read(file), text);
    QCOMPARE(read(assoc.MimeAppsPath()), apps);
}

void TRegAssocTest::otherCopyIsNotOurs()
{
    TRegAssoc assoc;
    registerAll(assoc);
    const auto &html = TRegAssoc::FileTypeGroups().first();
    QVERIFY(!assoc.IsGroupAssociated(html, path("elsewhere/pagelens")));
    QVERIFY(!assoc.IsGroupAssociated(html, path("my apps/Pagelens")));
    QVERIFY(assoc.IsGroupAssociated(html, m_exe));
}

void TRegAssocTest::oldUnquotedCommandIsOurs()
{
    TRegAssoc assoc;
    registerAll(assoc);
    const QString file = assoc.DesktopPath("giffile");
    QVERIFY(replaceStoredCommand(file, m_exe.toUtf8() + " \"%1\""));
    const auto &gif = TRegAssoc::FileTypeGroups().last();
    QVERIFY(assoc.IsGroupAssociated(gif, m_exe));
    QVERIFY(assoc.UnregisterGroup(gif, m_exe));
    QVERIFY(read(file).contains("\nX-Pagelens-Command=\n"));
    QVERIFY(!assoc.IsGroupAssociated(gif, m_exe));
}

void TRegAssocTest::takenOverTypeIsNotAssociated()
{
    TRegAssoc assoc;
    registerAll(assoc);
    QByteArray apps = read(assoc.MimeAppsPath());
    apps.replace("[Default Applications]\ntext/html=", "[Default Applications]\ntext/html=firefox.desktop;");
    QVERIFY(write(assoc.MimeAppsPath(), apps));
    QCOMPARE(assoc.EffectiveDefault("text/html"), QString("firefox.desktop"));
    QVERIFY(!assoc.IsGroupAssociated(TRegAssoc::FileTypeGroups().first(), m_exe));
    // Registering again takes the type back.
    QVERIFY(assoc.RegisterGroup(TRegAssoc::FileTypeGroups().first(), m_exe));
    QVERIFY(assoc.IsGroupAssociated(TRegAssoc::FileTypeGroups().first(), m_exe));
}

void TRegAssocTest::desktopSpecificList()
{
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QByteArray kde = "[Default Applications]\ntext/html=firefox.desktop;\n";
    QVERIFY(write(path("config/kde-mimeapps.list"), kde));
    TRegAssoc assoc;
    QCOMPARE(assoc.EffectiveDefault("text/html"), QString("firefox.desktop"));
    registerAll(assoc);
    const QByteArray changed = read(path("config/kde-mimeapps.list"));
    QVERIFY2(changed.startsWith("[Default Applications]\n"
                                "text/html=pagelens-htmlfile.desktop;firefox.desktop;\n"),
             changed);
    QVERIFY(!changed.contains("image/gif")); // that file names no default for it
    QVERIFY(assoc.IsGroupAssociated(TRegAssoc::FileTypeGroups().first(), m_exe));
    QVERIFY(assoc.UnregisterGroup(TRegAssoc::FileTypeGroups().first(), m_exe));
    QCOMPARE(read(path("config/kde-mimeapps.list")), kde);
}

void TRegAssocTest::failedWriteReportsFailure()
{
    // A regular file where the data folder should be: nothing can be created
    // below it, even as root.
    QVERIFY(write(path("blocker"), "x"));
    qputenv("XDG_DATA_HOME", path("blocker").toUtf8());
    TRegAssoc assoc;
    const auto &html = TRegAssoc::FileTypeGroups().first();
    QVERIFY(!assoc.RegisterGroup(html, m_exe));
    QVERIFY(!assoc.IsGroupAssociated(html, m_exe));
    QCOMPARE(read(path("blocker")), QByteArray("x"));
    QVERIFY(!QFile::exists(assoc.MimeAppsPath()));
}

void TRegAssocTest::notificationBuildsCache()
{
    TRegAssoc assoc;
    registerAll(assoc);
    assoc.NotifyAssocChanged();
    const QByteArray cache = read(path("data/applications/mimeinfo.cache"));
    QVERIFY2(cache.contains("image/gif=pagelens-giffile.desktop;"), cache);
}

QTEST_GUILESS_MAIN(TRegAssocTest)
#include "tst_RegAssoc.moc"
