// SPDX-License-Identifier: GPL-3.0-or-later
// The browser control on the real web engine (needs-display: runs under Xvfb).
#include "web/LocalScheme.h"
#include "web/Wb2.h"

#include "TestFiles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

QByteArray page(const QString &title, const QString &body = QString())
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

// A tiny HTTP server that records the paths it is asked for.
class TRecordingServer : public QObject
{
public:
    TRecordingServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    const QByteArray &buffer = m_buffers[socket];
                    if (!buffer.contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
                    if (first.size() >= 2)
                        paths << QString::fromLatin1(first.at(1));
                    m_buffers.remove(socket);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                  "Cache-Control: no-store\r\nAccess-Control-Allow-Origin: *\r\n"
                                  "Content-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool listening() const { return m_server.isListening(); }

    QStringList paths;
    int connections = 0;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

QVariant evaluate(TWb2 &view, const QString &script)
{
    std::optional<QVariant> result;
    view.page()->runJavaScript(script, [&result](const QVariant &v) { result = v; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 60000))
        return QStringLiteral("<no answer>");
    return *result;
}

} // namespace

class TWb2Test : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void navigatesToAwkwardNames_data();
    void navigatesToAwkwardNames();
    void addressConversion_data();
    void addressConversion();
    void commandStatesFollowHistory();
    void commandStatesFollowAnchors();
    void refusedNavigationReportsNothing();
    void desktopHandlerIsWatched();
    void phoneLinkKeepsPageText_data();
    void phoneLinkKeepsPageText();
    void scriptPhoneNavigationIsNotTheUsers_data();
    void scriptPhoneNavigationIsNotTheUsers();
    void newWindowOpensHere_data();
    void newWindowOpensHere();
    void scriptPopupIsRefused();
    void largePageIsStreamedWhole();
    void hoveredLinkIsAPath();
    void queryReachesAPageOfAnotherFolder();
    void backFromAWebPage();
    void zoomSteps();
    void ctrlWheelStepsTextSize();
    void offlineLetsNoRequestOut();
    void goingOfflineEndsThePagesConnections();
    void pagesHaveNoPeerConnections_data();
    void pagesHaveNoPeerConnections();
    void offlineWebLinkSaysSo_data();
    void offlineWebLinkSaysSo();
    void enterCountsOnlyOnALinkTheUserFocused_data();
    void enterCountsOnlyOnALinkTheUserFocused();
    void localPageScriptReadsStayInItsFolder();
    void silentSuppressesAlert();
    void userInitiatedOnlyForRealInput();
    void helperProcessIsInstalled();
    void forgettingSiteDataStartsAfresh();
    void missingDocumentNamesNoInternalAddress();

private:
    bool load(const QString &path, const QString &anchor = QString());
    QStringList desktopOpened() const;
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TWb2> m_view;
    QTemporaryDir m_desktop; // a stand-in xdg-open that notes what it was given
};

void TWb2Test::initTestCase()
{
    QVERIFY(m_desktop.isValid());
    const QString script = m_desktop.filePath("xdg-open");
    QVERIFY(writeFile(
        script,
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(m_desktop.filePath("opened.txt")).toUtf8()));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_desktop.path()) + ':' + qgetenv("PATH"));
}

QStringList TWb2Test::desktopOpened() const
{
    QFile file(m_desktop.filePath("opened.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TWb2Test::init()
{
    QFile::remove(m_desktop.filePath("opened.txt"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_view = std::make_unique<TWb2>();
    m_view->resize(640, 480);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TWb2Test::cleanup()
{
    m_view.reset();
    m_dir.reset();
}

bool TWb2Test::load(const QString &file, const QString &anchor)
{
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    m_view->NavigateFile(file, anchor);
    return complete.wait(60000);
}

void TWb2Test::navigatesToAwkwardNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("percent") << "100%25 done.htm"
                             << "";
    QTest::newRow("percent sign") << "50% off.htm"
                                  << "";
    QTest::newRow("blanks") << "my folder/a page.htm"
                            << "";
    QTest::newRow("question mark") << "what?.htm"
                                   << "";
    QTest::newRow("hash in name") << "c#/notes#1.htm"
                                  << "";
    QTest::newRow("hash in name, anchor") << "c#/notes#1.htm"
                                          << "part 2";
    QTest::newRow("plain with anchor") << "index.htm"
                                       << "top";
    QTest::newRow("backslash") << "a\\b.htm"
                               << "";
    QTest::newRow("escape as written") << "%41%2F%zz.htm"
                                       << "";
    QTest::newRow("delimiters") << "a;b&c=d+e,f'g(h)!$*@[i]:j.htm"
                                << "";
    QTest::newRow("beyond ASCII") << QStringLiteral("\u00fcber \u6587/\u00e9t\u00e9.htm") << "\u00e0 la";
}

void TWb2Test::navigatesToAwkwardNames()
{
    QFETCH(QString, name);
    QFETCH(QString, anchor);
    QVERIFY(writeFile(path(name), page(QStringLiteral("marker ") + name)));
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QSignalSpy before(m_view.get(), &TWb2::BeforeNavigate);
    m_view->NavigateFile(path(name), anchor);
    QVERIFY(complete.wait(60000));
    const QString expected = anchor.isEmpty() ? path(name) : path(name) + "#" + anchor;
    QCOMPARE(complete.first().first().toString(), expected);
    QCOMPARE(m_view->LocationURL(), expected);
    QCOMPARE(before.first().first().toString(), expected);
    QCOMPARE(before.first().at(3).value<QWebEnginePage::NavigationType>(), QWebEnginePage::NavigationTypeTyped);
    QTRY_COMPARE(m_view->title(), QStringLiteral("marker ") + name);
}

void TWb2Test::addressConversion_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << QUrl::fromLocalFile("/web/a b.htm") << "/web/a b.htm";
    QTest::newRow("file, anchor") << TWb2::UrlOfFile("/web/a.htm", "top") << "/web/a.htm#top";
    QTest::newRow("file, percent") << QUrl::fromLocalFile("/web/50%.htm") << "/web/50%.htm";
    QTest::newRow("file, hash") << QUrl::fromLocalFile("/web/a#b.htm") << "/web/a#b.htm";
    QTest::newRow("web") << QUrl("http://example.org/a?b=1#c") << "http://example.org/a?b=1#c";
    QTest::newRow("mail") << QUrl("mailto:x@example.org") << "mailto:x@example.org";
}

void TWb2Test::addressConversion()
{
    QFETCH(QUrl, url);
    QFETCH(QString, address);
    QCOMPARE(TWb2::AddressOfUrl(url), address);
}

void TWb2Test::commandStatesFollowHistory()
{
    QVERIFY(writeFile(path("a.htm"), page("A")));
    QVERIFY(writeFile(path("b.htm"), page("B")));
    QCOMPARE(m_view->LocationURL(), QString());
    QSignalSpy states(m_view.get(), &TWb2::CommandStateChange);
    QVERIFY(load(path("a.htm")));
    QCOMPARE(states.size(), 3);
    QCOMPARE(states.at(0), (QList<QVariant>{-1, true}));
    QCOMPARE(states.at(1), (QList<QVariant>{2, false}));
    QCOMPARE(states.at(2), (QList<QVariant>{1, false}));
    states.clear();
    QVERIFY(load(path("b.htm")));
    QVERIFY(states.size() >= 3);
    QCOMPARE(states.at(states.size() - 3), (QList<QVariant>{-1, true}));
    QCOMPARE(states.at(states.size() - 2), (QList<QVariant>{2, true}));
    QCOMPARE(states.at(states.size() - 1), (QList<QVariant>{1, false}));
    states.clear();
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QSignalSpy before(m_view.get(), &TWb2::BeforeNavigate);
    m_view->GoBack();
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.first().first().toString(), path("a.htm"));
    QCOMPARE(before.first().at(3).value<QWebEnginePage::NavigationType>(), QWebEnginePage::NavigationTypeBackForward);
    QTRY_VERIFY(states.size() >= 2);
    QCOMPARE(states.at(states.size() - 2), (QList<QVariant>{2, false}));
    QCOMPARE(states.at(states.size() - 1), (QList<QVariant>{1, true}));
}

void TWb2Test::commandStatesFollowAnchors()
{
    // Links within the page move in the history without a load.
    QVERIFY(writeFile(path("a.htm"), page("A", "<a id=\"go\" href=\"#end\" style=\"display:block;"
                                               "height:100px\">end</a><div style=\"height:3000px\">"
                                               "</div><p id=\"end\">end</p>"
                                               "<a href=\"#go\" style=\"display:block;height:3000px\">top</a>")));
    QVERIFY(load(path("a.htm")));
    QSignalSpy states(m_view.get(), &TWb2::CommandStateChange);
    auto last = [&states](int command) {
        for (qsizetype i = states.size() - 1; i >= 0; --i)
            if (states.at(i).at(0).toInt() == command)
                return states.at(i).at(1).toBool() ? 1 : 0;
        return -1;
    };
    QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 50));
    QTRY_COMPARE(m_view->LocationURL(), path("a.htm") + "#end");
    QTRY_COMPARE(last(TWb2::cmdBack), 1);
    m_view->GoBack();
    QTRY_COMPARE(m_view->LocationURL(), path("a.htm"));
    QTRY_COMPARE(last(TWb2::cmdForward), 1);
    QCOMPARE(last(TWb2::cmdBack), 0);
    // Another anchor drops the forward entry.
    QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 50));
    QTRY_COMPARE(m_view->LocationURL(), path("a.htm") + "#end");
    QTRY_COMPARE(last(TWb2::cmdForward), 0);
    QCOMPARE(last(TWb2::cmdBack), 1);
}

void TWb2Test::refusedNavigationReportsNothing()
{
    QVERIFY(writeFile(path("a.htm"), page("A")));
    QVERIFY(writeFile(path("b.htm"), page("B")));
    QVERIFY(load(path("a.htm")));
    connect(m_view.get(), &TWb2::BeforeNavigate, this,
            [](const QString &address, bool *cancel) { *cancel = address.endsWith("b.htm"); });
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QSignalSpy before(m_view.get(), &TWb2::BeforeNavigate);
    m_view->NavigateFile(path("b.htm"));
    QVERIFY(before.wait(60000));
    // A following navigation that goes through proves the refused one is over.
    QVERIFY(writeFile(path("c.htm"), page("C")));
    m_view->NavigateFile(path("c.htm"));
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.size(), 1);
    QCOMPARE(complete.first().first().toString(), path("c.htm"));
}

void TWb2Test::phoneLinkKeepsPageText_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("address");
    const QString plain = QStringLiteral("<a id=\"p\" href=\"%1\">call</a>");
    QTest::newRow("numeric host") << plain.arg("phone://0123") << false << "phone://0123";
    QTest::newRow("numeric host, Enter") << plain.arg("phone://0123") << true << "phone://0123";
    QTest::newRow("blanks") << plain.arg("phone://+49 (30) 1234") << false << "phone://+49 (30) 1234";
    QTest::newRow("encoded blanks") << plain.arg("phone://+49%20(30)%201234") << false << "phone://+49 (30) 1234";
    QTest::newRow("encoded line break") << plain.arg("phone://12%0A34") << false << "phone://12%0A34";
    QTest::newRow("blanks around") << plain.arg("  phone://555-0123 ") << false << "phone://555-0123";
    QTest::newRow("new window") << "<a id=\"p\" href=\"phone://0123\" target=\"_blank\">call</a>" << false
                                << "phone://0123";
    QTest::newRow("click on inner text") << "<a id=\"p\" href=\"phone://0123\"><span>call</span></a>" << false
                                         << "phone://0123";
}

void TWb2Test::phoneLinkKeepsPageText()
{
    QFETCH(QString, link);
    QFETCH(bool, byKey);
    QFETCH(QString, address);
    QVERIFY(writeFile(path("a.htm"), page("A", "<style>a, span { display: block; width: 400px;"
                                               " height: 200px }</style>"
                                                   + link)));
    QVERIFY(load(path("a.htm")));
    QSignalSpy before(m_view.get(), &TWb2::BeforeNavigate);
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QWidget *proxy = m_view->focusProxy();
    QVERIFY(proxy);
    if (byKey) {
        // The user's own Tab puts the focus on the link.
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        proxy->setFocus();
        QTest::keyClick(proxy, Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(*m_view, "document.activeElement.id").toString(), QStringLiteral("p"),
                                  60000);
        QTest::keyClick(proxy, Qt::Key_Return);
    } else {
        QTest::mouseClick(proxy, Qt::LeftButton, {}, QPoint(60, 40));
    }
    QVERIFY(before.wait(60000));
    QCOMPARE(before.first().at(0).toString(), address);
    QCOMPARE(before.first().at(2).toBool(), true);
    QCOMPARE(before.first().at(3).value<QWebEnginePage::NavigationType>(), QWebEnginePage::NavigationTypeLinkClicked);
    QCOMPARE(before.first().at(4).toBool(), true);
    // Once only, also after the page's answer could no longer come in time.
    QVERIFY(!before.wait(int(TWb2::UserInputWindowMs) + 300));
    QCOMPARE(before.size(), 1);
    QVERIFY(complete.isEmpty());
    QCOMPARE(m_view->LocationURL(), path("a.htm"));
    QCOMPARE(desktopOpened(), QStringList());
}

void TWb2Test::scriptPhoneNavigationIsNotTheUsers_data()
{
    QTest::addColumn<bool>("duringClick");
    QTest::newRow("script alone") << false;
    QTest::newRow("script in the user's click on other text") << true;
}

void TWb2Test::scriptPhoneNavigationIsNotTheUsers()
{
    QFETCH(bool, duringClick);
    QVERIFY(writeFile(path("a.htm"), page("A", "<a id=\"p\" href=\"phone://0123\">call</a>"
                                               "<div id=\"d\" style=\"width:400px;height:200px\""
                                               " onclick=\"document.getElementById('p').click()\">x</div>")));
    QVERIFY(load(path("a.htm")));
    QSignalSpy before(m_view.get(), &TWb2::BeforeNavigate);
    if (duringClick) {
        QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(60, 100));
        QVERIFY(before.wait(60000));
    } else {
        evaluate(*m_view, "document.getElementById('p').click()");
        before.wait(int(TWb2::UserInputWindowMs)); // the engine may drop it at once
    }
    QVERIFY(!before.wait(int(TWb2::UserInputWindowMs) + 300));
    for (const QList<QVariant> &report : before)
        QCOMPARE(report.at(4).toBool(), false);
    QCOMPARE(m_view->LocationURL(), path("a.htm"));
    QCOMPARE(desktopOpened(), QStringList());
}

void TWb2Test::newWindowOpensHere_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("usersLink"); // the user activated a link to it
    const QString blank = QStringLiteral("<a href=\"b.htm\" target=\"_blank\">open</a>");
    const QString open = QStringLiteral("<div onclick=\"window.open('b.htm')\">open</div>");
    QTest::newRow("target _blank") << blank << false << true;
    QTest::newRow("window.open on click") << open << false << false;
    QTest::newRow("target _blank, refused") << blank << true << true;
    QTest::newRow("named window") << "<a href=\"b.htm\" target=\"other\">open</a>" << false << true;
}

void TWb2Test::newWindowOpensHere()
{
    QFETCH(QString, link);
    QFETCH(bool, refuse);
    QFETCH(bool, usersLink);
    QVERIFY(writeFile(path("b.htm"), page("B")));
    QVERIFY(writeFile(path("a.htm"), page("A", "<style>a, div { display: block; width: 400px;"
                                               " height: 200px }</style>"
                                                   + link)));
    QVERIFY(load(path("a.htm")));
    const int windows = QApplication::topLevelWidgets().size();
    QList<QList<QVariant>> seen;
    connect(m_view.get(), &TWb2::BeforeNavigate, this,
            [&seen, refuse](const QString &address, bool *cancel, bool isMainFrame, QWebEnginePage::NavigationType type,
                            bool user) {
                seen.append({address, isMainFrame, QVariant::fromValue(type), user});
                *cancel = refuse;
            });
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(60, 40));
    if (refuse) {
        QTRY_VERIFY(!seen.isEmpty());
        QVERIFY(!complete.wait(1000));
        QCOMPARE(m_view->LocationURL(), path("a.htm"));
    } else {
        QVERIFY(complete.wait(60000));
        QCOMPARE(complete.first().first().toString(), path("b.htm"));
        QCOMPARE(m_view->LocationURL(), path("b.htm"));
        QVERIFY(m_view->history()->canGoBack());
    }
    // Link handling saw it once, as a link, the user's only when the user's
    // click landed on a link to it, and no window came up.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first(),
             (QList<QVariant>{path("b.htm"), true, QVariant::fromValue(QWebEnginePage::NavigationTypeLinkClicked),
                              usersLink}));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void TWb2Test::scriptPopupIsRefused()
{
    QVERIFY(writeFile(path("b.htm"), page("B")));
    QVERIFY(writeFile(path("a.htm"), page("A", "<script>var w = window.open('b.htm');"
                                               "setTimeout(function () { document.title = 'tried'; }, 200);"
                                               "</script>")));
    QSignalSpy before(m_view.get(), &TWb2::BeforeNavigate);
    QVERIFY(load(path("a.htm")));
    QTRY_COMPARE(m_view->title(), QStringLiteral("tried"));
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QVERIFY(!complete.wait(1000));
    QCOMPARE(m_view->LocationURL(), path("a.htm"));
    for (const QList<QVariant> &report : before)
        QVERIFY(!report.first().toString().endsWith("b.htm"));
}

void TWb2Test::desktopHandlerIsWatched()
{
    // Proves the stand-in catches what the engine would hand to the desktop.
    QVERIFY(QDesktopServices::openUrl(QUrl("phone:1")));
    QTRY_COMPARE(desktopOpened(), QStringList{"phone:1"});
}

void TWb2Test::largePageIsStreamedWhole()
{
    // Larger than what is read in one go: read on, in chunks, to the last byte.
    QByteArray body;
    while (body.size() < 3 * 1024 * 1024)
        body += "<p>filler filler filler filler filler filler filler filler</p>\n";
    QVERIFY(writeFile(path("large.htm"), page("Large", QString::fromLatin1(body) + "<p id=\"end\">end</p>")));
    QVERIFY(load(path("large.htm")));
    QCOMPARE(evaluate(*m_view, "document.getElementById('end') ? document.querySelectorAll('p').length : 0").toInt(),
             body.count("<p>") + 1);
}

void TWb2Test::hoveredLinkIsAPath()
{
    QVERIFY(writeFile(path("a.htm"), page("A", "<a href=\"sub/b%20c.htm#x\" style=\"display:block;"
                                               "width:400px;height:200px\">go</a>")));
    QVERIFY(load(path("a.htm")));
    QSignalSpy status(m_view.get(), &TWb2::StatusTextChange);
    QTest::mouseMove(m_view->focusProxy(), QPoint(60, 40));
    QTRY_VERIFY(!status.isEmpty());
    QCOMPARE(status.last().first().toString(), path("sub/b c.htm") + "#x");
}

void TWb2Test::queryReachesAPageOfAnotherFolder()
{
    // A search box in library/ asks ../search.htm, which reads its words from
    // the query, on its way to its own folder's origin.
    QVERIFY(writeFile(path("search.htm"), page("search", "<script>document.title = location.search;</script>")));
    QVERIFY(writeFile(path("library/a.htm"),
                      page("A", "<form id=\"f\" action=\"../search.htm\"><input name=\"q\" value=\"two words\">"
                                "</form>")));
    QVERIFY(load(path("library/a.htm")));
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    evaluate(*m_view, "document.getElementById('f').submit()");
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.first().first().toString(), path("search.htm"));
    QTRY_COMPARE(m_view->title(), QStringLiteral("?q=two+words"));
}

void TWb2Test::backFromAWebPage()
{
    // A web page may not load local files, but the program's own Back may.
    TRecordingServer server;
    QVERIFY(server.listening());
    QVERIFY(writeFile(path("a.htm"), page("A")));
    QVERIFY(load(path("a.htm")));
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    m_view->Navigate(server.base() + "/web");
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.takeFirst().first().toString(), server.base() + "/web");
    m_view->GoBack();
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.takeFirst().first().toString(), path("a.htm"));
    QTRY_COMPARE(m_view->title(), QStringLiteral("A"));
}

void TWb2Test::zoomSteps()
{
    QCOMPARE(m_view->GetZoom(), 2);
    m_view->SetZoom(4);
    QCOMPARE(m_view->GetZoom(), 2); // no document: nothing to zoom
    QVERIFY(writeFile(path("a.htm"), page("A")));
    QVERIFY(writeFile(path("b.htm"), page("B")));
    QVERIFY(load(path("a.htm")));
    QCOMPARE(m_view->GetZoom(), 2);
    for (int step : {0, 1, 3, 4, 2}) {
        m_view->SetZoom(step);
        QCOMPARE(m_view->GetZoom(), step);
        QCOMPARE(m_view->zoomFactor(), TWb2::ZoomFactors[step]);
    }
    m_view->SetZoom(4);
    QVERIFY(load(path("b.htm")));
    QCOMPARE(m_view->GetZoom(), 4); // kept across navigations
    m_view->setZoomFactor(1.2);     // as Ctrl+wheel may leave it
    QCOMPARE(m_view->GetZoom(), 3);
    m_view->setZoomFactor(0.3);
    QCOMPARE(m_view->GetZoom(), 0);
}

void TWb2Test::ctrlWheelStepsTextSize()
{
    // Ctrl+wheel moves by the text size steps, so one notch is one step and
    // the page never shows a size between them.
    QVERIFY(writeFile(path("a.htm"), page("A", "<div style=\"height:5000px\"></div>")));
    QVERIFY(load(path("a.htm")));
    QWidget *page = m_view->focusProxy();
    QVERIFY(page);
    auto wheel = [page](int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(50, 50);
        QWheelEvent event(at, page->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(page, &event);
    };
    wheel(120, Qt::ControlModifier);
    QTRY_COMPARE(m_view->zoomFactor(), TWb2::ZoomFactors[3]);
    wheel(60, Qt::ControlModifier); // half a notch: not yet a step
    QCOMPARE(m_view->zoomFactor(), TWb2::ZoomFactors[3]);
    wheel(60, Qt::ControlModifier);
    QTRY_COMPARE(m_view->zoomFactor(), TWb2::ZoomFactors[4]);
    wheel(120, Qt::ControlModifier); // no step beyond the last
    QCOMPARE(m_view->zoomFactor(), TWb2::ZoomFactors[4]);
    for (int i = 0; i < 6; ++i)
        wheel(-120, Qt::ControlModifier);
    QTRY_COMPARE(m_view->zoomFactor(), TWb2::ZoomFactors[0]);
    wheel(-120, Qt::NoModifier); // a plain wheel scrolls, as ever
    QTest::qWait(200);           // UNAVOIDABLE: the engine would zoom (or not) after the event
    QCOMPARE(m_view->zoomFactor(), TWb2::ZoomFactors[0]);
}

void TWb2Test::offlineLetsNoRequestOut()
{
    TRecordingServer server;
    QVERIFY(server.listening());
    auto remotePage = [&](const QString &tag) {
        return page(
            tag, QStringLiteral("<img src=\"%1/%2.png\"><script src=\"%1/%2.js\"></script>").arg(server.base(), tag));
    };
    QVERIFY(writeFile(path("on.htm"), remotePage("on")));
    QVERIFY(writeFile(path("off.htm"), remotePage("off")));

    m_view->SetOffline(true);
    QVERIFY(load(path("on.htm")));
    m_view->SetOffline(false);
    QVERIFY(load(path("off.htm")));
    QTRY_COMPARE(server.paths.size(), 2);
    QStringList paths = server.paths;
    paths.sort();
    // The offline page's requests, issued before its load ended, never came.
    QCOMPARE(paths, (QStringList{"/off.js", "/off.png"}));
    QVERIFY(server.connections <= 2);
}

void TWb2Test::goingOfflineEndsThePagesConnections()
{
    // A connection a page opened while online (a picture it asked for after
    // its load, which the server never answers) ends when the view goes
    // offline: the page is loaded again.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QVERIFY(writeFile(path("a.htm"), page("A", QStringLiteral("<script>window.addEventListener('load', function () {"
                                                              " setTimeout(function () { new Image().src ="
                                                              " 'http://127.0.0.1:%1/slow.png'; }, 0); });</script>")
                                                   .arg(server.serverPort()))));
    QSignalSpy connected(&server, &QTcpServer::newConnection);
    QVERIFY(load(path("a.htm")));
    // The engine's browser side runs on this thread: wait in its event loop.
    QVERIFY(connected.count() > 0 || connected.wait(60000));
    QTcpSocket *connection = server.nextPendingConnection();
    QVERIFY(connection);
    QSignalSpy ended(connection, &QTcpSocket::disconnected);
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    m_view->SetOffline(true);
    QVERIFY(ended.wait(60000));
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.first().first().toString(), path("a.htm"));
    m_view->SetOffline(false);
}

void TWb2Test::pagesHaveNoPeerConnections_data()
{
    QTest::addColumn<QString>("reach"); // a function body that returns the window to look at
    QTest::newRow("the page") << "return window;";
    QTest::newRow("a frame of its own file") << "return document.getElementById('own').contentWindow;";
    QTest::newRow("a frame made of text") << "return document.getElementById('text').contentWindow;";
    QTest::newRow("a frame of the page's markup, no address")
        << "return document.getElementById('plain').contentWindow;";
    QTest::newRow("a frame of the page's markup, at once") << "return window.early.plain;";
    QTest::newRow("a frame written by the page, at once") << "return window.early.written;";
    QTest::newRow("a frame written by the page while it loads")
        << "return document.getElementById('written').contentWindow;";
    QTest::newRow("a frame made by script, no load")
        << "var f = document.createElement('iframe'); document.body.appendChild(f); return f.contentWindow;";
    QTest::newRow("a frame written as markup, by index")
        << "var d = document.createElement('div'); document.body.appendChild(d);"
           "d.innerHTML = '<iframe></iframe>'; return window[window.length - 1];";
    QTest::newRow("a frame in a closed shadow tree, by index")
        << "var h = document.createElement('div'); document.body.appendChild(h);"
           "h.attachShadow({mode: 'closed'}).appendChild(document.createElement('iframe'));"
           "return window[window.length - 1];";
    QTest::newRow("a frame of a shadow tree inserted whole, by index")
        << "var h = document.createElement('div');"
           "h.attachShadow({mode: 'closed'}).appendChild(document.createElement('iframe'));"
           "document.body.appendChild(h); return window[window.length - 1];";
}

void TWb2Test::pagesHaveNoPeerConnections()
{
    QFETCH(QString, reach);
    QVERIFY(writeFile(path("inner.htm"), page("inner")));
    QVERIFY(writeFile(path("a.htm"), page("A", "<iframe id=\"own\" src=\"inner.htm\"></iframe>"
                                               "<iframe id=\"text\" srcdoc=\"<p>made</p>\"></iframe>"
                                               "<iframe id=\"plain\"></iframe><script>"
                                               "document.write('<iframe id=\"written\"></iframe>');"
                                               "window.early = {};"
                                               "['plain', 'written'].forEach(function (id) {"
                                               " var w = document.getElementById(id).contentWindow;"
                                               " window.early[id] = {RTCPeerConnection: w.RTCPeerConnection,"
                                               "  webkitRTCPeerConnection: w.webkitRTCPeerConnection,"
                                               "  RTCDataChannel: w.RTCDataChannel}; });</script>")));
    QVERIFY(load(path("a.htm")));
    const QString found = evaluate(*m_view, QStringLiteral("(function () { var w = (function () { %1 })();"
                                                           " return ['RTCPeerConnection', 'webkitRTCPeerConnection',"
                                                           " 'RTCDataChannel'].filter(function (n) {"
                                                           " return typeof w[n] !== 'undefined'; }).join(',')"
                                                           " || 'none'; })()")
                                                .arg(reach))
                              .toString();
    QCOMPARE(found, QStringLiteral("none"));
}

void TWb2Test::offlineWebLinkSaysSo_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("offline") << false;
    QTest::newRow("offline and silent") << true;
}

void TWb2Test::offlineWebLinkSaysSo()
{
    QFETCH(bool, silent);
    TRecordingServer server;
    QVERIFY(server.listening());
    const QString web = server.base() + QStringLiteral("/page.htm");
    QVERIFY(writeFile(path("a.htm"), page("A", QStringLiteral("<a href=\"%1\" style=\"display:block;width:400px;"
                                                              "height:200px\">web</a>")
                                                   .arg(web))));
    m_view->SetOffline(true);
    m_view->SetSilent(silent);
    QVERIFY(load(path("a.htm")));
    QSignalSpy status(m_view.get(), &TWb2::StatusTextChange);
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(60, 40));
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(status.cbegin(), status.cend(),
                    [&](const QList<QVariant> &s) { return s.first().toString() == TWb2::OfflineRefusal(web); }),
        60000);
    QCOMPARE(TWb2::OfflineRefusal(web), QStringLiteral("Offline mode is on: %1 was not opened").arg(web));
    // The document stays, with no error page of the engine's in its place.
    QVERIFY(complete.isEmpty());
    QCOMPARE(m_view->LocationURL(), path("a.htm"));
    QCOMPARE(m_view->title(), QStringLiteral("A"));
    QCOMPARE(server.connections, 0);
}

void TWb2Test::enterCountsOnlyOnALinkTheUserFocused_data()
{
    QTest::addColumn<QString>("script"); // run in the page once it has loaded
    QTest::addColumn<QString>("typed");  // what the user types before Enter
    QTest::addColumn<bool>("user");      // the link's navigation is the user's
    QTest::newRow("the user tabs to the link") << ""
                                               << "Tab" << true;
    QTest::newRow("the page focuses the link") << "document.getElementById('l').focus();"
                                               << "" << false;
    QTest::newRow("the page moves the focus while the user types in a field")
        << "var f = document.getElementById('f'); f.focus();"
           "f.addEventListener('keyup', function (e) { if (e.key !== 'Enter')"
           " document.getElementById('l').focus(); });"
        << "a" << false;
    QTest::newRow("the page moves the focus after the user's Tab")
        << "document.getElementById('f').focus();"
           "document.addEventListener('keyup', function (e) { if (e.key === 'Tab')"
           " document.getElementById('l').focus(); });"
        << "Tab" << false;
}

void TWb2Test::enterCountsOnlyOnALinkTheUserFocused()
{
    QFETCH(QString, script);
    QFETCH(QString, typed);
    QFETCH(bool, user);
    QVERIFY(writeFile(path("t.htm"), page("T")));
    QVERIFY(writeFile(path("a.htm"), page("A", "<a id=\"l\" href=\"t.htm\">go</a>"
                                               "<div style=\"height:3000px\"></div><input id=\"f\"><input id=\"g\">")));
    QVERIFY(load(path("a.htm")));
    evaluate(*m_view, script);
    QList<bool> seen;
    connect(m_view.get(), &TWb2::BeforeNavigate, this,
            [&seen](const QString &, bool *, bool isMainFrame, QWebEnginePage::NavigationType, bool userInitiated) {
                if (isMainFrame)
                    seen.append(userInitiated);
            });
    QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
    QWidget *proxy = m_view->focusProxy();
    QVERIFY(proxy);
    // The page has the focus as it has when the user types in it, so focus
    // events come.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    proxy->setFocus();
    if (typed == QLatin1String("Tab"))
        QTest::keyClick(proxy, Qt::Key_Tab);
    else if (!typed.isEmpty())
        QTest::keyClicks(proxy, typed);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*m_view, "document.activeElement.id").toString(), QStringLiteral("l"), 60000);
    QTest::keyClick(proxy, Qt::Key_Return);
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.first().first().toString(), path("t.htm"));
    QCOMPARE(seen, QList<bool>{user});
}

void TWb2Test::localPageScriptReadsStayInItsFolder()
{
    TRecordingServer server;
    QVERIFY(server.listening());
    QVERIFY(writeFile(path("secret.txt"), "secret"));
    QVERIFY(writeFile(path("site/sub/data.txt"), "inside"));
    QVERIFY(QFile::link(path("secret.txt"), path("site/sub/link.txt")));
    QVERIFY(QFile::copy(QStringLiteral(PAGELENS_SOURCE_DIR "/examples/site/pictures/dot.gif"), path("site/dot.gif")));
    const QString script = QStringLiteral(R"(
        window.results = {};
        function read(key, url) {
            var x = new XMLHttpRequest();
            x.onload = function () { results[key] = 'read:' + x.responseText; };
            x.onerror = function () { results[key] = 'refused'; };
            try { x.open('GET', url); x.send(); } catch (e) { results[key] = 'refused'; }
        }
        read('inside', 'sub/data.txt');
        read('outside', '../secret.txt');
        read('absolute', 'file://%1');
        read('link', 'sub/link.txt');
        read('remote', '%2/xhr.txt');
        fetch('sub/data.txt').then(r => r.text()).then(t => results.fetchInside = 'read:' + t,
                                                      () => results.fetchInside = 'refused');
        fetch('../secret.txt').then(r => r.text()).then(t => results.fetchOutside = 'read:' + t,
                                                       () => results.fetchOutside = 'refused');
    )")
                               .arg(path("secret.txt"), server.base());
    QVERIFY(writeFile(path("site/page.htm"),
                      page("P", "<img id=\"own\" src=\"dot.gif\"><img id=\"remote\" src=\"" + server.base()
                                    + "/pic.png\"><script>" + script + "</script>")));
    QVERIFY(load(path("site/page.htm")));
    QTRY_COMPARE(evaluate(*m_view, "Object.keys(results).length").toInt(), 7);
    QCOMPARE(evaluate(*m_view, "results.inside").toString(), QStringLiteral("read:inside"));
    QCOMPARE(evaluate(*m_view, "results.outside").toString(), QStringLiteral("refused"));
    QCOMPARE(evaluate(*m_view, "results.absolute").toString(), QStringLiteral("refused"));
    QCOMPARE(evaluate(*m_view, "results.link").toString(), QStringLiteral("refused"));
    QCOMPARE(evaluate(*m_view, "results.remote").toString(), QStringLiteral("refused"));
    QCOMPARE(evaluate(*m_view, "results.fetchOutside").toString(), QStringLiteral("refused"));
    QCOMPARE(evaluate(*m_view, "document.getElementById('own').naturalWidth").toInt(), 64);
    // Remote pictures still load while online; the script read never left.
    QTRY_VERIFY(server.paths.contains("/pic.png"));
    QVERIFY(!server.paths.contains("/xhr.txt"));
}

void TWb2Test::silentSuppressesAlert()
{
    QVERIFY(writeFile(path("a.htm"), page("before", "<script>alert('hello');"
                                                    "document.title = 'after';</script>")));
    QStringList shown;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                shown << box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    closer.start(20);

    m_view->SetSilent(true);
    QVERIFY(load(path("a.htm")));
    QTRY_COMPARE(m_view->title(), QStringLiteral("after"));
    QCOMPARE(shown, QStringList());

    m_view->SetSilent(false);
    QVERIFY(load(path("a.htm")));
    QTRY_COMPARE(m_view->title(), QStringLiteral("after"));
    QCOMPARE(shown, QStringList{"hello"});
}

void TWb2Test::userInitiatedOnlyForRealInput()
{
    QVERIFY(writeFile(path("t.htm"), page("T")));
    QVERIFY(writeFile(path("a.htm"), page("A", "<a id=\"l\" href=\"t.htm\" style=\"display:block;"
                                               "width:400px;height:200px;background:#ccc\">go</a>")));
    struct Seen
    {
        QString address;
        QWebEnginePage::NavigationType type;
        bool user;
    };
    QList<Seen> seen;
    connect(m_view.get(), &TWb2::BeforeNavigate, this,
            [&seen](const QString &address, bool *, bool isMainFrame, QWebEnginePage::NavigationType type, bool user) {
                if (isMainFrame)
                    seen.append({address, type, user});
            });
    auto run = [&](auto trigger) -> std::optional<Seen> {
        if (!load(path("a.htm")))
            return std::nullopt;
        seen.clear();
        QSignalSpy complete(m_view.get(), &TWb2::NavigateComplete);
        trigger();
        if (!complete.wait(60000) || seen.isEmpty())
            return std::nullopt;
        return seen.last();
    };

    auto byLocation = run([&] { evaluate(*m_view, "location.href = 't.htm'"); });
    QVERIFY(byLocation);
    QCOMPARE(byLocation->address, path("t.htm"));
    QCOMPARE(byLocation->type, QWebEnginePage::NavigationTypeLinkClicked);
    QVERIFY(!byLocation->user);

    auto byClick = run([&] { evaluate(*m_view, "document.getElementById('l').click()"); });
    QVERIFY(byClick);
    QCOMPARE(byClick->type, QWebEnginePage::NavigationTypeLinkClicked);
    QVERIFY(!byClick->user);

    auto byUser = run([&] {
        QWidget *proxy = m_view->focusProxy();
        QVERIFY(proxy);
        QTest::mouseClick(proxy, Qt::LeftButton, {}, QPoint(60, 40));
    });
    QVERIFY(byUser);
    QCOMPARE(byUser->address, path("t.htm"));
    QCOMPARE(byUser->type, QWebEnginePage::NavigationTypeLinkClicked);
    QVERIFY(byUser->user);
}

void TWb2Test::helperProcessIsInstalled()
{
    QVERIFY(TWb2::IsInstalled());
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(path("missing/QtWebEngineProcess")));
    QVERIFY(!TWb2::IsInstalled());
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    QCOMPARE(TWb2::NotInstalledMessage(), QStringLiteral("Pagelens requires installed Qt WebEngine 6.4 or later."));
}

void TWb2Test::forgettingSiteDataStartsAfresh()
{
    // What "Forget what sites stored" does: a site's storage is gone for its
    // next load, and the secret behind its origin is a new one.
    QVERIFY(writeFile(path("keeps.htm"), "<html><body><script>document.title = 'R ' + localStorage.getItem('k');"
                                         "localStorage.setItem('k', 'kept');</script></body></html>"));
    QVERIFY(load(path("keeps.htm")));
    QTRY_VERIFY(m_view->title().startsWith(QLatin1String("R ")));
    QVERIFY(load(path("keeps.htm")));
    QTRY_COMPARE(m_view->title(), QStringLiteral("R kept"));
    const QByteArray secret = readFile(TLocalOrigins::SiteSecretPath());
    QCOMPARE(secret.size(), 32);
    TWb2::ForgetSiteData();
    QVERIFY(readFile(TLocalOrigins::SiteSecretPath()) != secret);
    QVERIFY(load(path("keeps.htm")));
    QTRY_COMPARE(m_view->title(), QStringLiteral("R null"));
}

void TWb2Test::missingDocumentNamesNoInternalAddress()
{
    // The engine's own error page would show the internal address.
    QVERIFY(load(path("gone.htm")));
    QCOMPARE(m_view->LocationURL(), path("gone.htm"));
    QTRY_COMPARE(m_view->title(), QStringLiteral("gone.htm"));
    QString text;
    m_view->page()->toPlainText([&text](const QString &shown) { text = shown; });
    QTRY_VERIFY(!text.isEmpty());
    QVERIFY2(text.contains(path("gone.htm")) && !text.contains(QLatin1String("pagelens")), qPrintable(text));
}

QTEST_MAIN(TWb2Test)
#include "tst_Wb2.moc"
