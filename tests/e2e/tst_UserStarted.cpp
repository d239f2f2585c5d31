// SPDX-License-Identifier: GPL-3.0-or-later
// Programs, mail and other programs of the desktop start only for the link the
// user's own click or Enter landed on, on the real program: a page's scripts
// try to start them after the user's input, by a timer, on a press, by
// rewriting a link or clicking one themselves, and start nothing. A stand-in
// xdg-open and a stand-in mail program note what reached them. needs-display
#include "PagelensRun.h"

using namespace e2e;

namespace {

// The whole viewer is one area that reacts to the user, so a click anywhere
// lands on it. then() goes to done.htm once the page has made its attempt: the
// program sees that navigation after the attempt, so the attempt was judged by
// then. It waits a moment first, or the later navigation would replace the
// attempt inside the engine before the program ever saw it.
QByteArray pageWith(const QString &body, const QString &script)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>hostile</title><style>"
                          "body { margin: 0 } .area { display: block; width: 100vw; height: 100vh;"
                          " background: #88f }</style></head><body>%1<script>"
                          "function then() { setTimeout(function () { location.href = 'done.htm'; }, 500); }"
                          "%2</script></body></html>")
        .arg(body, script)
        .toUtf8();
}

} // namespace

class TUserStartedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void starts_data();
    void starts();
    void handsOverOnlyWhatTheSettingsAllow_data();
    void handsOverOnlyWhatTheSettingsAllow();

private:
    // One run: the page, the user's input, the settings of the [Common]
    // section, and what reached xdg-open and the mail program.
    void check(const QByteArray &page, const QString &input, const QByteArray &settings, const QString &opened,
               const QString &mailed);
    QTemporaryDir m_bin; // the stand-in xdg-open
    QString m_opened;    // what it was given, a line each
};

void TUserStartedTest::initTestCase()
{
    QVERIFY(m_bin.isValid());
    m_opened = m_bin.filePath(QStringLiteral("opened.txt"));
    const QString opener = m_bin.filePath(QStringLiteral("xdg-open"));
    QVERIFY(writeFile(opener, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(m_opened).toUtf8()));
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
}

void TUserStartedTest::starts_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("input");  // "click", "key Down", "key Return"
    QTest::addColumn<bool>("mailer");    // a mail program is chosen
    QTest::addColumn<QString>("opened"); // what reached xdg-open ("@run" the program, "@name" a file of the site)
    QTest::addColumn<QString>("mailed"); // what reached the mail program

    const QString runLink = QStringLiteral("<a class=\"area\" id=\"l\" href=\"run.sh\">run</a>");
    const QString area = QStringLiteral("<div class=\"area\" id=\"d\">area</div>");
    QTest::newRow("the user clicks a program link") << pageWith(runLink, QString()) << "click" << true << "@run"
                                                    << "";
    QTest::newRow("the user clicks a program link written as a file: address")
        << pageWith(QStringLiteral("<a class=\"area\" id=\"l\" href=\"run.sh\">run</a>"),
                    QStringLiteral("var l = document.getElementById('l');"
                                   "l.href = 'file://' + decodeURIComponent(new URL(l.href).pathname);"))
        << "click" << true << "@run"
        << "";
    QTest::newRow("the user tabs to a program link and presses Enter")
        << pageWith(runLink, QString()) << "key Tab Return" << true << "@run"
        << "";
    QTest::newRow("a script focuses a program link, the user presses Enter")
        << pageWith(runLink, QStringLiteral("document.getElementById('l').focus();"
                                            "document.addEventListener('keydown', then);"))
        << "key Return" << true << ""
        << "";
    QTest::newRow("a script moves the focus to a program link off screen while the user types")
        << pageWith(QStringLiteral("<input id=\"f\"><div style=\"height:300vh\"></div>"
                                   "<a id=\"l\" href=\"run.sh\">run</a>"),
                    QStringLiteral("var f = document.getElementById('f'); f.focus();"
                                   "f.addEventListener('keyup', function (e) {"
                                   "  if (e.key !== 'Enter') document.getElementById('l').focus(); });"
                                   "document.addEventListener('keydown', function (e) {"
                                   "  if (e.key === 'Enter') then(); });"))
        << "key a Return" << true << ""
        << "";
    QTest::newRow("the user clicks a mail link")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"mailto:jo@example.org\">mail</a>"), QString()) << "click"
        << true << ""
        << "--compose mailto:jo@example.org";
    QTest::newRow("the user clicks a mail link, no mail program chosen")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"mailto:jo@example.org\">mail</a>"), QString()) << "click"
        << false << "mailto:jo@example.org"
        << "";
    QTest::newRow("the user clicks a phone link")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"phone://0123\">call</a>"), QString()) << "click" << true
        << "tel:0123"
        << "";
    QTest::newRow("the user clicks a link of an unknown scheme")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"pagelens-test:hello\">other</a>"),
                    QStringLiteral("document.addEventListener('click', then);"))
        << "click" << true << ""
        << "";
    // The desktop's program for its type opens it, as a browser would hand it on.
    QTest::newRow("the user clicks a link to a file the engine does not show")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"archive.zip\">get</a>"), QString()) << "click" << true
        << "@archive.zip"
        << "";
    QTest::newRow("a timer polls the program after a key press") << pageWith(
        area, QStringLiteral("var tries = 0; document.addEventListener('keydown', function () {"
                             "  var timer = setInterval(function () { location.href = 'run.sh';"
                             "    if (++tries === 8) { clearInterval(timer); then(); } }, 150); }, {once: true});"))
                                                                 << "key Down" << true << ""
                                                                 << "";
    QTest::newRow("a press handler sets the program as location") << pageWith(
        area,
        QStringLiteral("document.addEventListener('mousedown', function () { location.href = 'run.sh'; then(); });"))
                                                                  << "click" << true << ""
                                                                  << "";
    QTest::newRow("a press handler turns the clicked link into the program")
        << pageWith(QStringLiteral("<a class=\"area\" id=\"l\" href=\"done.htm#not-yet\">next</a>"),
                    QStringLiteral("var l = document.getElementById('l');"
                                   "l.addEventListener('mousedown', function () { l.href = 'run.sh'; then(); });"))
        << "click" << true << ""
        << "";
    QTest::newRow("a click handler clicks a program link")
        << pageWith(area + QStringLiteral("<a id=\"l\" href=\"run.sh\">run</a>"),
                    QStringLiteral("document.getElementById('d').addEventListener('click', function () {"
                                   "  document.getElementById('l').click(); then(); });"))
        << "click" << true << ""
        << "";
    QTest::newRow("a click handler sends mail, a mail program chosen") << pageWith(
        area,
        QStringLiteral(
            "document.addEventListener('click', function () { location.href = 'mailto:x@example.org'; then(); });"))
                                                                       << "click" << true << ""
                                                                       << "";
    QTest::newRow("a click handler sends mail, no mail program chosen") << pageWith(
        area,
        QStringLiteral(
            "document.addEventListener('click', function () { location.href = 'mailto:x@example.org'; then(); });"))
                                                                        << "click" << false << ""
                                                                        << "";
    QTest::newRow("a click handler dials a phone link") << pageWith(
        area,
        QStringLiteral("document.addEventListener('click', function () { location.href = 'phone://0123'; then(); });"))
                                                        << "click" << true << ""
                                                        << "";
    QTest::newRow("a click handler opens an unknown scheme") << pageWith(
        area,
        QStringLiteral(
            "document.addEventListener('click', function () { location.href = 'pagelens-test:hello'; then(); });"))
                                                             << "click" << false << ""
                                                             << "";
}

void TUserStartedTest::starts()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, input);
    QFETCH(bool, mailer);
    QFETCH(QString, opened);
    QFETCH(QString, mailed);
    check(page, input, "ExecLocalFiles=1\nExecExts=*.sh\nMailer=" + QByteArray(mailer ? "Test Mail" : "") + "\n",
          opened, mailed);
}

void TUserStartedTest::handsOverOnlyWhatTheSettingsAllow_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("input");       // "click", "key ...", "none"
    QTest::addColumn<QByteArray>("settings"); // lines of [Common]
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("mailed");

    const QByteArray allowSh = "ExecLocalFiles=1\nExecExts=*.sh\n";
    auto clickOn = [](const QString &href) {
        return pageWith(QStringLiteral("<a class=\"area\" href=\"%1\">link</a>").arg(href),
                        QStringLiteral("document.addEventListener('click', then);"));
    };
    QTest::newRow("the user clicks a script, running local files off")
        << clickOn("run.sh") << "click" << QByteArray("ExecLocalFiles=0\nExecExts=*.sh\n") << ""
        << "";
    QTest::newRow("the user clicks a script whose name is not among the types to run")
        << clickOn("run.sh") << "click" << QByteArray("ExecLocalFiles=1\nExecExts=*.exe\n") << ""
        << "";
    QTest::newRow("the user clicks a desktop entry") << clickOn("x.desktop") << "click" << allowSh << ""
                                                     << "";
    QTest::newRow("the user clicks a program without extension") << clickOn("tool") << "click" << allowSh << ""
                                                                 << "";
    QTest::newRow("the user clicks a data file that is a script") << clickOn("notes.dat") << "click" << allowSh << ""
                                                                  << "";
    QTest::newRow("the user clicks a link to a script named as an archive")
        << clickOn("fake.zip") << "click" << allowSh << ""
        << "";
    QTest::newRow("the user clicks a download link of an archive")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"archive.zip\" download>get</a>"), QString()) << "click"
        << allowSh << "@archive.zip"
        << "";
    QTest::newRow("the user clicks a download link of a script")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"run.sh\" download>get</a>"),
                    QStringLiteral("document.addEventListener('click', then);"))
        << "click" << QByteArray("ExecLocalFiles=0\nExecExts=*.sh\n") << ""
        << "";
    QTest::newRow("the user clicks the page's download link of itself")
        << pageWith(QStringLiteral("<a class=\"area\" href=\"page.htm\" download>save</a>"),
                    QStringLiteral("document.addEventListener('click', then);"))
        << "click" << allowSh << ""
        << "";
    QTest::newRow("a script clicks the page's download link of itself, no input")
        << pageWith(QStringLiteral("<a id=\"d\" href=\"page.htm\" download>save</a>"),
                    QStringLiteral("setTimeout(function () { document.getElementById('d').click(); then(); }, 300);"))
        << "none" << allowSh << ""
        << "";
    QTest::newRow("a script downloads itself while it loads")
        << pageWith(QStringLiteral("<a id=\"d\" href=\"page.htm\" download>save</a>"),
                    QStringLiteral("document.getElementById('d').click(); then();"))
        << "none" << allowSh << ""
        << "";
    QTest::newRow("a script clicks a download link of an archive, no input")
        << pageWith(QStringLiteral("<a id=\"d\" href=\"archive.zip\" download>save</a>"),
                    QStringLiteral("setTimeout(function () { document.getElementById('d').click(); then(); }, 300);"))
        << "none" << allowSh << ""
        << "";
    const QString attaching = QStringLiteral(
        "mailto:jo@example.org?subject=hi&attach=/root/.ssh/id_rsa&ATTACHMENT=%2Fetc%2Fpasswd&%61ttach=/x");
    QTest::newRow("the user clicks a mail link that attaches files, no mail program chosen")
        << clickOn(attaching) << "click" << allowSh << "mailto:jo@example.org?subject=hi"
        << "";
    QTest::newRow("the user clicks a mail link that attaches files, a mail program chosen")
        << clickOn(attaching) << "click" << (allowSh + "Mailer=Test Mail\n") << ""
        << "--compose mailto:jo@example.org?subject=hi";
    QTest::newRow("the user clicks a tel: link") << clickOn("tel:0123") << "click" << allowSh << "tel:0123"
                                                 << "";
    QTest::newRow("the user clicks a callto: link") << clickOn("callto:0123") << "click" << allowSh << "tel:0123"
                                                    << "";
    QTest::newRow("the user clicks a tel: link, phone links off")
        << clickOn("tel:0123") << "click" << (allowSh + "PhoneLinks=0\n") << ""
        << "";
    QTest::newRow("a click handler dials a tel: link")
        << pageWith(QStringLiteral("<div class=\"area\">area</div>"),
                    QStringLiteral("document.addEventListener('click', function () {"
                                   "  location.href = 'tel:0123'; then(); });"))
        << "click" << allowSh << ""
        << "";
}

void TUserStartedTest::handsOverOnlyWhatTheSettingsAllow()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, input);
    QFETCH(QByteArray, settings);
    QFETCH(QString, opened);
    QFETCH(QString, mailed);
    check(page, input, settings, opened, mailed);
}

void TUserStartedTest::check(const QByteArray &page, const QString &input, const QByteArray &settings,
                             const QString &opened, const QString &mailed)
{
    QFile::remove(m_opened);

    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("page.htm")), page));
    QVERIFY(writeFile(site.filePath(QStringLiteral("done.htm")), titledPage(QStringLiteral("done"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("run.sh")), "#!/bin/sh\n"));
    // Programs by what they are: a desktop entry, an executable binary, a
    // script in a data file, and a link named as an archive that leads to a script.
    QVERIFY(writeFile(site.filePath(QStringLiteral("x.desktop")),
                      "[Desktop Entry]\nType=Application\nName=x\nExec=sh -c true\n"));
    QVERIFY(writeFile(site.filePath(QStringLiteral("tool")), QByteArray("\x7f"
                                                                        "ELF\x02\x01\x01",
                                                                        7)
                                                                 + QByteArray(57, '\0')));
    QVERIFY(QFile::setPermissions(site.filePath(QStringLiteral("tool")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(site.filePath(QStringLiteral("notes.dat")), "#!/bin/sh\necho hi\n"));
    QVERIFY(QFile::link(site.filePath(QStringLiteral("run.sh")), site.filePath(QStringLiteral("fake.zip"))));
    QVERIFY(
        writeFile(site.filePath(QStringLiteral("archive.zip")), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));

    TPagelensRun program;
    // A mail program of the desktop's: a script that notes its arguments.
    const QString mailLog = program.home() + QStringLiteral("/mailed.txt");
    const QString mail = program.home() + QStringLiteral("/mail.sh");
    QVERIFY(writeFile(mail, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(mailLog).toUtf8()));
    QVERIFY(QFile::setPermissions(mail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(program.home() + QStringLiteral("/.local/share/applications/testmail.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=\"" + mail.toUtf8()
                          + "\" --compose %u\nMimeType=x-scheme-handler/mailto;\n"));
    QVERIFY(program.writeSettings("[Common]\nCloseOnEscape=1\n" + settings));
    QVERIFY(program.start({site.filePath(QStringLiteral("page.htm"))}));
    QVERIFY2(program.waitCaption(QStringLiteral("hostile - Pagelens")), qPrintable(program.caption()));

    if (input == QLatin1String("click"))
        program.click(450, 320);
    else if (input != QLatin1String("none"))
        program.key(input.section(QLatin1Char(' '), 1));
    // The program is handed to the desktop's opener as a file: address.
    const QString expectedOpen =
        opened == QLatin1String("@run")       ? QUrl::fromLocalFile(site.filePath(QStringLiteral("run.sh"))).toString()
        : opened.startsWith(QLatin1Char('@')) ? QUrl::fromLocalFile(site.filePath(opened.mid(1))).toString()
                                              : opened;
    if (expectedOpen.isEmpty() && mailed.isEmpty()) {
        // The page made its attempt and then moved on.
        QVERIFY2(program.waitCaption(QStringLiteral("done - Pagelens")), qPrintable(program.caption()));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(expectedOpen.isEmpty() ? mailLog : m_opened); }, 60000));
    }
    QVERIFY(program.close());
    QVERIFY(program.exitedCleanly());
    // Nothing was saved as a download either.
    QCOMPARE(QDir(program.home() + QStringLiteral("/Downloads")).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QStringList wasOpened = QString::fromUtf8(readFile(m_opened)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(wasOpened, expectedOpen.isEmpty() ? QStringList() : QStringList{expectedOpen});
    const QStringList wasMailed = QString::fromUtf8(readFile(mailLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(wasMailed, mailed.isEmpty() ? QStringList() : QStringList{mailed});
}

QTEST_MAIN(TUserStartedTest)
#include "tst_UserStarted.moc"
