// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TDesktopEntryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void splitExec_data();
    void splitExec();
    void commandFor_data();
    void commandFor();
    void parseKeepsUnlocalisedValues();
    void usableRules_data();
    void usableRules();
    void applicationsForMimeType();
    void mailClients();
    void startPassesOneArgument();

private:
    void writeEntry(const QString &folder, const QString &relPath, const QString &body);
    std::optional<QTemporaryDir> m_dir;
    QByteArray m_env[4];
};

static const char *const envNames[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};

void TDesktopEntryTest::init()
{
    m_dir.emplace();
    for (int i = 0; i < 4; ++i)
        m_env[i] = qgetenv(envNames[i]);
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir->filePath("sys1") + ":" + m_dir->filePath("sys2")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir->filePath("etc")));
    qunsetenv("XDG_CURRENT_DESKTOP");
}

void TDesktopEntryTest::cleanup()
{
    for (int i = 0; i < 4; ++i)
        qputenv(envNames[i], m_env[i]);
}

void TDesktopEntryTest::writeEntry(const QString &folder, const QString &relPath, const QString &body)
{
    const QString path = m_dir->filePath(folder + "/" + relPath);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(body.toUtf8());
}

void TDesktopEntryTest::splitExec_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "mailer -compose %u" << QStringList{"mailer", "-compose", "%u"} << true;
    QTest::newRow("quoted program with blank")
        << R"("/opt/My App/run" %f)" << QStringList{"/opt/My App/run", "%f"} << true;
    QTest::newRow("escapes in quotes") << R"(sh "a \"b\" \$HOME \\ \`x\`")" << QStringList{"sh", R"(a "b" $HOME \ `x`)"}
                                       << true;
    QTest::newRow("several blanks") << "a   b\tc" << QStringList{"a", "b", "c"} << true;
    QTest::newRow("quote inside a word") << R"(--name="a b")" << QStringList{"--name=a b"} << true;
    QTest::newRow("unterminated") << R"(a "b)" << QStringList{} << false;
}

void TDesktopEntryTest::splitExec()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    bool parsed = !ok;
    QCOMPARE(SplitDesktopExec(exec, &parsed), args);
    QCOMPARE(parsed, ok);
}

void TDesktopEntryTest::commandFor_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("command");
    const QString odd = "/web/a b;$(rm -rf ~)&.htm";
    QTest::newRow("%f is one argument") << "viewer %f" << odd << QStringList{"viewer", odd};
    QTest::newRow("%U is one argument") << "viewer --new %U"
                                        << "mailto:x@y?subject=a b"
                                        << QStringList{"viewer", "--new", "mailto:x@y?subject=a b"};
    QTest::newRow("%% and dropped codes") << "viewer %i %c %k --pct=100%% %f"
                                          << "/a" << QStringList{"viewer", "--pct=100%", "/a"};
    QTest::newRow("inside a word") << "viewer --open=%u"
                                   << "/a" << QStringList{"viewer", "--open=/a"};
    QTest::newRow("no field code") << "viewer"
                                   << "/a" << QStringList{"viewer", "/a"};
    QTest::newRow("two codes, one file") << "viewer %f %u"
                                         << "/a" << QStringList{"viewer", "/a"};
    QTest::newRow("no argument") << "viewer %f"
                                 << "" << QStringList{"viewer"};
    QTest::newRow("invalid") << "viewer \"%f"
                             << "/a" << QStringList{};
}

void TDesktopEntryTest::commandFor()
{
    QFETCH(QString, exec);
    QFETCH(QString, argument);
    QFETCH(QStringList, command);
    TDesktopEntry e;
    e.Exec = exec;
    QCOMPARE(e.CommandFor(argument), command);
}

void TDesktopEntryTest::parseKeepsUnlocalisedValues()
{
    const auto e = TDesktopEntry::Parse("# comment\n[Other]\nName=Wrong\n[Desktop Entry]\nName[de]=Post\n"
                                        "Name=Mailer\nName=Second\nType=Application\n"
                                        "Exec=mail\\s--x \"%u\"\nMimeType=x-scheme-handler/mailto;text/html;\n"
                                        "Terminal=false\n[Desktop Action new]\nExec=other\n",
                                        "mail.desktop");
    QVERIFY(e);
    QCOMPARE(e->Name, QString("Mailer"));
    QCOMPARE(e->Exec, QString("mail --x \"%u\""));
    QCOMPARE(e->MimeTypes, (QStringList{"x-scheme-handler/mailto", "text/html"}));
    QCOMPARE(e->CommandFor("mailto:a"), (QStringList{"mail", "--x", "mailto:a"}));
    QVERIFY(!TDesktopEntry::Parse("[Other]\nName=x\n"));
}

void TDesktopEntryTest::usableRules_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << "" << true;
    QTest::newRow("hidden") << "Hidden=true\n" << false;
    QTest::newRow("terminal") << "Terminal=true\n" << false;
    QTest::newRow("no display still handles files") << "NoDisplay=true\n" << true;
    QTest::newRow("TryExec found") << "TryExec=sh\n" << true;
    QTest::newRow("TryExec missing") << "TryExec=/nonexistent/pagelens-none\n" << false;
    QTest::newRow("a link, not an application") << "Type=Link\n" << false;
}

void TDesktopEntryTest::usableRules()
{
    QFETCH(QString, extra);
    QFETCH(bool, usable);
    const auto e =
        TDesktopEntry::Parse(("[Desktop Entry]\n" + extra + "Type=Application\nName=A\nExec=a %f\n").toUtf8());
    QVERIFY(e);
    QCOMPARE(e->Usable(), usable);
}

void TDesktopEntryTest::applicationsForMimeType()
{
    const QString entry = "[Desktop Entry]\nType=Application\nName=%1\nExec=%1 %f\nMimeType=%2\n";
    writeEntry("home/applications", "mine.desktop", entry.arg("mine", "text/html;"));
    writeEntry("sys1/applications", "org/browser.desktop", entry.arg("browser", "text/html;"));
    writeEntry("sys1/applications", "editor.desktop", entry.arg("editor", "text/plain;"));
    writeEntry("sys2/applications", "viewer.desktop", entry.arg("viewer", "text/html;"));
    writeEntry("sys2/applications", "gone.desktop", entry.arg("gone", "text/html;"));
    writeEntry("sys1/applications", "gone.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
    writeEntry("sys2/applications", "unwanted.desktop", entry.arg("unwanted", "text/html;"));
    writeEntry("config", "mimeapps.list",
               "[Default Applications]\ntext/html=missing.desktop;viewer.desktop;\n"
               "[Added Associations]\ntext/html=editor.desktop;\n"
               "[Removed Associations]\ntext/html=unwanted.desktop;\n");

    QStringList ids;
    for (const TDesktopEntry &e : ApplicationsForMimeType("text/html"))
        ids << e.Id;
    QCOMPARE(ids, (QStringList{"viewer.desktop", "editor.desktop", "mine.desktop", "org-browser.desktop"}));
    QCOMPARE(DefaultApplicationFor("text/html")->Name, QString("viewer"));
    QVERIFY(FindDesktopEntry("org-browser.desktop"));
    QCOMPARE(FindDesktopEntry("org-browser.desktop")->Name, QString("browser"));
    QVERIFY(!DefaultApplicationFor("image/none"));
}

void TDesktopEntryTest::mailClients()
{
    const QString entry = "[Desktop Entry]\nType=Application\nName=%1\nName[fr]=Courrier\nExec=%2 %u\n"
                          "MimeType=x-scheme-handler/mailto;\n%3";
    writeEntry("home/applications", "b-mail.desktop", entry.arg("Mailer", "bmail", ""));
    writeEntry("sys1/applications", "a-mail.desktop", entry.arg("Mailer", "amail", ""));
    writeEntry("sys1/applications", "solo.desktop", entry.arg("Solo", "solo", ""));
    writeEntry("sys1/applications", "term.desktop", entry.arg("Term", "term", "Terminal=true\n"));
    writeEntry("sys2/applications", "b-mail.desktop", entry.arg("Shadowed", "old", ""));
    QStringList names, ids;
    QVERIFY(ReadMailClients(names, ids));
    QCOMPARE(names, (QStringList{"Mailer (b-mail.desktop)", "Mailer (a-mail.desktop)", "Solo"}));
    QCOMPARE(ids, (QStringList{"b-mail.desktop", "a-mail.desktop", "solo.desktop"}));
}

void TDesktopEntryTest::startPassesOneArgument()
{
    const QString out = m_dir->filePath("args.txt");
    const QString script = m_dir->filePath("bin/record args");
    QVERIFY(QDir().mkpath(m_dir->filePath("bin")));
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    writeEntry("home/applications", "rec.desktop",
               QString("[Desktop Entry]\nType=Application\nName=Rec\nExec=\"%1\" --mail %u\n"
                       "MimeType=x-scheme-handler/mailto;\n")
                   .arg(script));
    const QString address = "mailto:a@b?subject=x y;$(touch pwned)";
    QString error;
    QVERIFY2(StartDesktopEntry("rec.desktop", address, &error), qPrintable(error));
    QTRY_VERIFY(QFileInfo::exists(out));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), "--mail\n" + address + "\n");
    QVERIFY(!QFileInfo::exists(QDir::current().filePath("pwned")));
    QVERIFY(!StartDesktopEntry("none.desktop", address, &error));
    QVERIFY(error.contains("none.desktop"));
}

QTEST_GUILESS_MAIN(TDesktopEntryTest)
#include "tst_DesktopEntry.moc"
