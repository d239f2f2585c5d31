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

private:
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
    QTest::newRow("the user presses Enter on a program link")
        << pageWith(runLink, QStringLiteral("document.getElementById('l').focus();")) << "key Return" << true << "@run"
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
    QFile::remove(m_opened);

    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("page.htm")), page));
    QVERIFY(writeFile(site.filePath(QStringLiteral("done.htm")), titledPage(QStringLiteral("done"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("run.sh")), "#!/bin/sh\n"));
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
    QVERIFY(program.writeSettings("[Common]\nCloseOnEscape=1\nExecLocalFiles=1\nExecExts=*.sh\nMailer="
                                  + QByteArray(mailer ? "Test Mail" : "") + "\n"));
    QVERIFY(program.start({site.filePath(QStringLiteral("page.htm"))}));
    QVERIFY2(program.waitCaption(QStringLiteral("hostile - Pagelens")), qPrintable(program.caption()));

    if (input == QLatin1String("click"))
        program.click(450, 320);
    else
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
