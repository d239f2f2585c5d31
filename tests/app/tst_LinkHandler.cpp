// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinkHandler.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TLinkHandlerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void checks_data();
    void checks();
    void mailProgramGetsTheAddressAsOneArgument();

private:
    QTemporaryDir m_dir;
    QString m_program; // an existing "program" file
    QString m_text;    // an existing file that is no program
};

void TLinkHandlerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath("tools/setup.exe");
    m_text = m_dir.filePath("tools/readme.txt");
    QDir().mkpath(m_dir.filePath("tools"));
    for (const QString &path : {m_program, m_text}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

// Columns: the navigation, the settings that matter, and what the user sees:
// whether the browser goes on, and which program, file or number was started.
void TLinkHandlerTest::checks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("userLink"); // a link the user clicked in the main frame
    QTest::addColumn<bool>("linkType"); // a link navigation at all (not the program's own)
    QTest::addColumn<QString>("mailer");
    QTest::addColumn<bool>("phoneLinks");
    QTest::addColumn<bool>("execLocal");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("started"); // "mail:<arg>", "run:<path>", "dial:<number>" or empty

    const QString exe = QStringLiteral("@exe"), txt = QStringLiteral("@txt");
    QTest::newRow("mail link with a mail program")
        << "mailto:x" << true << true << "Mailer" << true << true << true << "mail:mailto:x";
    QTest::newRow("mailer name ignores case")
        << "mailto:x" << true << true << "mAILER" << true << true << true << "mail:mailto:x";
    QTest::newRow("no mailer: the browser") << "mailto:x" << true << true << "" << true << true << false << "";
    QTest::newRow("unknown mailer: the browser")
        << "mailto:x" << true << true << "Other" << true << true << false << "";
    QTest::newRow("mail link loses its attachments")
        << "mailto:x?subject=s&attach=/root/.ssh/id_rsa&Attachment=%2Fetc%2Fpasswd" << true << true << "Mailer" << true
        << true << true << "mail:mailto:x?subject=s";
    QTest::newRow("script mail link runs nothing")
        << "mailto:x" << false << true << "Mailer" << true << true << true << "";
    QTest::newRow("phone link, browser goes on")
        << "phone://0123" << true << true << "" << true << true << false << "dial:0123";
    QTest::newRow("phone links off") << "phone://0123" << true << true << "" << false << true << false << "";
    QTest::newRow("tel: link dials") << "tel:+49-30-1234" << true << true << "" << true << true << false
                                     << "dial:+49-30-1234";
    QTest::newRow("callto: link dials") << "callto:0123" << true << true << "" << true << true << false << "dial:0123";
    QTest::newRow("callto:// link dials")
        << "callto://0123" << true << true << "" << true << true << false << "dial:0123";
    QTest::newRow("tel: link, phone links off") << "tel:0123" << true << true << "" << false << true << false << "";
    QTest::newRow("script tel: link dials nothing") << "tel:0123" << false << true << "" << true << true << false << "";
    QTest::newRow("script phone link dials nothing")
        << "phone://0123" << false << true << "" << true << true << false << "";
    QTest::newRow("local program runs") << exe << true << true << "" << true << true << true << "run:@exe";
    QTest::newRow("local text file is shown") << txt << true << true << "" << true << true << false << "";
    QTest::newRow("exec local files off") << exe << true << true << "" << true << false << false << "";
    QTest::newRow("missing program: the browser")
        << "/nowhere/setup.exe" << true << true << "" << true << true << false << "";
    QTest::newRow("script to a program is refused") << exe << false << true << "" << true << true << true << "";
    QTest::newRow("own load of a program file") << exe << false << false << "" << true << true << false << "";
    QTest::newRow("web address") << "https://example.org/a.exe" << true << true << "" << true << true << false << "";
}

void TLinkHandlerTest::checks()
{
    QFETCH(QString, address);
    QFETCH(bool, userLink);
    QFETCH(bool, linkType);
    QFETCH(QString, mailer);
    QFETCH(bool, phoneLinks);
    QFETCH(bool, execLocal);
    QFETCH(bool, cancelled);
    QFETCH(QString, started);
    address.replace("@exe", m_program).replace("@txt", m_text);
    started.replace("@exe", m_program);

    TLinkHandler handler;
    handler.setMailClients({"Mailer"}, {"mailer.desktop"});
    QStringList log;
    handler.setMailLauncher([&log](const QString &id, const QString &a) {
        log << (id == "mailer.desktop" ? "mail:" + a : "wrong program " + id);
        return true;
    });
    handler.setFileRunner([&log](const QString &p) {
        log << "run:" + p;
        return true;
    });
    handler.setPhoneDialer([&log](const QString &n) { log << "dial:" + n; });

    TNavigationRequest request;
    request.address = address;
    request.linkClicked = linkType;
    request.userStarted = userLink;
    TLinkSettings settings;
    settings.mailer = mailer;
    settings.phoneLinks = phoneLinks;
    settings.execLocalFiles = execLocal;

    QCOMPARE(handler.WebBrowserBeforeNavigate(request, settings), cancelled);
    QCOMPARE(log, started.isEmpty() ? QStringList() : QStringList{started});
}

void TLinkHandlerTest::mailProgramGetsTheAddressAsOneArgument()
{
    // A real mail program found through the desktop's entries: a script that
    // writes each argument on a line of its own.
    QTemporaryDir home;
    const QString record = home.filePath("args.txt");
    const QString script = home.filePath("my mail.sh");
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8()
                + ".tmp\"\n"
                  "mv \""
                + record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n");
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    QDir().mkpath(home.filePath("data/applications"));
    {
        QFile f(home.filePath("data/applications/testmail.desktop"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Test Mail\nExec=\"" + script.toUtf8()
                + "\" --compose %u\nMimeType=x-scheme-handler/mailto;\n");
    }
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_DATA_DIRS", home.filePath("none").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());

    QStringList names, ids;
    TLinkHandler::ReadMailClients(names, ids);
    QCOMPARE(names, QStringList{"Test Mail"});

    TLinkHandler handler;
    handler.setMailClients(names, ids);
    TNavigationRequest request;
    request.address = QStringLiteral("mailto:\"Jo Doe\" <jo@example.org>?subject=a b");
    request.linkClicked = request.userStarted = true;
    TLinkSettings settings;
    settings.mailer = QStringLiteral("Test Mail");
    QVERIFY(handler.WebBrowserBeforeNavigate(request, settings));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 60000);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), "--compose\n" + request.address + "\n");
}

QTEST_GUILESS_MAIN(TLinkHandlerTest)
#include "tst_LinkHandler.moc"
