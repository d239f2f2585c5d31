// SPDX-License-Identifier: GPL-3.0-or-later
// The browser pane on the real web engine (needs-display: runs under Xvfb).
#include "app/BrowserPane.h"
#include "web/FindDialog.h"
#include "web/PageFind.h"

#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWindow>

#include <memory>

namespace {

using testfiles::writeFile;

QByteArray page(const QString &title)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p id=\"top\">%1</p>"
                          "<div style=\"height:5000px\"></div><p id=\"end\">end</p></body></html>")
        .arg(title)
        .toUtf8();
}

} // namespace

class TBrowserPaneTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startsEmpty();
    void openDocument_data();
    void openDocument();
    void missingFileChangesNothing();
    void captionRule_data();
    void captionRule();
    void buttonsFollowCommandStates();
    void fontSizeCycles_data();
    void fontSizeCycles();
    void settersActOnlyOnChange();
    void statusTextFollowsHover_data();
    void statusTextFollowsHover();
    void copySelectionCopiesText();
    void desktopOpenTellsWhatHappened_data();
    void desktopOpenTellsWhatHappened();
    void untitledCaptionShowsName_data();
    void untitledCaptionShowsName();
    void findCountsMatches();
    void findDialogKeepsClearOfMatch();
    void findStartsWhereTheUserReads_data();
    void findStartsWhereTheUserReads();
    void commandsWorkOnceBigPageShows();

private:
    bool open(const QString &address);
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    TBrowserPane *m_pane = nullptr;
};

void TBrowserPaneTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<QWidget>();
    m_pane = new TBrowserPane(m_window.get(), m_window.get());
    m_pane->ViewerPane()->setGeometry(0, 0, 600, 400);
    m_window->resize(600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TBrowserPaneTest::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

// Scrolled to paragraph N, a search shows the first match at or below the
// top of the view, not the first of the page; F3 goes on from there and a
// search again from the top starts at the top.
void TBrowserPaneTest::findStartsWhereTheUserReads_data()
{
    QTest::addColumn<int>("paragraph"); // scrolled to, 0: not scrolled
    QTest::addColumn<int>("first");     // the match shown first
    QTest::newRow("at the top") << 0 << 1;
    QTest::newRow("paragraph 172") << 172 << 172;
    QTest::newRow("the last paragraph") << 200 << 200;
}

void TBrowserPaneTest::findStartsWhereTheUserReads()
{
    QFETCH(int, paragraph);
    QFETCH(int, first);
    QByteArray body;
    for (int i = 1; i <= 200; ++i)
        body += "<p id=\"p" + QByteArray::number(i) + "\" style=\"margin:0;height:60px\">alpha " + QByteArray::number(i)
                + "</p>";
    body += "<div style=\"height:2000px\"></div>"; // the last paragraph can come to the top
    QVERIFY(writeFile(path("long.htm"),
                      "<html><head><title>Long</title></head><body style=\"margin:0\">" + body + "</body></html>"));
    QVERIFY(open(path("long.htm")));
    QWebEnginePage *page = m_pane->WebBrowser()->page();
    if (paragraph > 0) {
        QSignalSpy scrolled(page, &QWebEnginePage::scrollPositionChanged);
        page->runJavaScript(QStringLiteral("document.getElementById('p%1').scrollIntoView()").arg(paragraph));
        QVERIFY(scrolled.wait(60000));
        QTRY_COMPARE_WITH_TIMEOUT(qRound(page->scrollPosition().y()), (paragraph - 1) * 60, 60000);
    }
    TPageFind *find = m_pane->PageFind();
    QSignalSpy found(find, &TPageFind::found);
    find->Find(QStringLiteral("alpha"), false, false);
    QVERIFY(found.wait(60000));
    QCOMPARE(found.last(), (QList<QVariant>{first, 200}));
    find->FindAgain(false);
    QVERIFY(found.wait(60000));
    QCOMPARE(found.last(), (QList<QVariant>{first % 200 + 1, 200}));
}

bool TBrowserPaneTest::open(const QString &address)
{
    QSignalSpy complete(m_pane, &TBrowserPane::navigateCompleted);
    return m_pane->OpenDocument(address) && complete.wait(60000);
}

void TBrowserPaneTest::startsEmpty()
{
    auto *face = new QLabel(QStringLiteral("empty face"));
    m_pane->SetEmptyFace(face);
    QVERIFY(!m_pane->BrowserInFront());
    QVERIFY(face->isVisible());
    QCOMPARE(m_pane->Caption(), QStringLiteral("Pagelens"));
    QCOMPARE(m_pane->LastAddress(), QString());
    QCOMPARE(m_pane->CurrentAddress(), QString());
    QCOMPARE(m_pane->GetZoom(), 2);
    for (QAction *a : {m_pane->BackAction(), m_pane->ForwardAction(), m_pane->RefreshAction(), m_pane->FontSizeAction(),
                       m_pane->FindAction()})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QCOMPARE(m_pane->FontSizeAction()->text(), QStringLiteral("Font Size"));
}

void TBrowserPaneTest::openDocument_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reported");
    QTest::newRow("plain") << "web/index.htm"
                           << "web/index.htm"
                           << "web/index.htm";
    QTest::newRow("anchor") << "web/index.htm"
                            << "web/index.htm#end"
                            << "web/index.htm#end";
    QTest::newRow("anchor after #-run") << "web/index.htm"
                                        << "web/index.htm##end#x"
                                        << "web/index.htm#end";
    QTest::newRow("hash in name") << "c#/a#b.htm"
                                  << "c#/a#b.htm"
                                  << "c#/a#b.htm";
    QTest::newRow("hash in name, anchor") << "c#/a#b.htm"
                                          << "c#/a#b.htm#end"
                                          << "c#/a#b.htm#end";
    QTest::newRow("percent, blank, ?") << "x/50% of it?.htm"
                                       << "x/50% of it?.htm"
                                       << "x/50% of it?.htm";
}

void TBrowserPaneTest::openDocument()
{
    QFETCH(QString, file);
    QFETCH(QString, address);
    QFETCH(QString, reported);
    QVERIFY(writeFile(path(file), page(QStringLiteral("Index page"))));
    QSignalSpy captions(m_pane, &TBrowserPane::captionChanged);
    QSignalSpy complete(m_pane, &TBrowserPane::navigateCompleted);
    QVERIFY(m_pane->OpenDocument(path(address)));
    QVERIFY(m_pane->BrowserInFront());
    QVERIFY(complete.wait(60000));
    QCOMPARE(complete.first().first().toString(), path(reported));
    QCOMPARE(m_pane->LastAddress(), path(reported));
    QCOMPARE(m_pane->CurrentAddress(), path(reported));
    QTRY_COMPARE(m_pane->Caption(), QStringLiteral("Index page - Pagelens"));
    QCOMPARE(captions.last().first().toString(), QStringLiteral("Index page - Pagelens"));
}

void TBrowserPaneTest::missingFileChangesNothing()
{
    QVERIFY(writeFile(path("a.htm"), page("A")));
    QVERIFY(open(path("a.htm")));
    QSignalSpy before(m_pane, &TBrowserPane::beforeNavigate);
    QVERIFY(!m_pane->OpenDocument(path("missing.htm")));
    QVERIFY(!m_pane->OpenDocument(path("missing.htm#top")));
    QVERIFY(!m_pane->OpenDocument(path("."))); // a folder is not a document
    QVERIFY(!m_pane->OpenDocument(QString()));
    QCOMPARE(before.size(), 0);
    QCOMPARE(m_pane->CurrentAddress(), path("a.htm"));
}

void TBrowserPaneTest::captionRule_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::newRow("title") << "Index page"
                           << "Index page - Pagelens";
    QTest::newRow("empty") << ""
                           << "Pagelens";
    // A title made of a file name may hold control characters: one line, visible.
    QTest::newRow("newline") << "two\nlines.htm"
                             << "two\u240Alines.htm - Pagelens";
    QTest::newRow("tab and kept byte") << QString("a\tb") + QChar(0xDCE9) << "a\u2409b\uFFFD - Pagelens";
}

void TBrowserPaneTest::captionRule()
{
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QSignalSpy captions(m_pane, &TBrowserPane::captionChanged);
    m_pane->WebBrowserTitleChange(title);
    QCOMPARE(m_pane->DocumentTitle(), title);
    QCOMPARE(m_pane->Caption(), caption);
    QCOMPARE(captions.last().first().toString(), caption);
}

void TBrowserPaneTest::buttonsFollowCommandStates()
{
    QVERIFY(writeFile(path("a.htm"), page("A")));
    QVERIFY(writeFile(path("b.htm"), page("B")));
    QVERIFY(open(path("a.htm")));
    QVERIFY(m_pane->RefreshAction()->isEnabled());
    QVERIFY(m_pane->FontSizeAction()->isEnabled());
    QVERIFY(m_pane->FindAction()->isEnabled());
    QVERIFY(!m_pane->BackAction()->isEnabled());
    QVERIFY(open(path("b.htm")));
    QVERIFY(m_pane->BackAction()->isEnabled());
    QVERIFY(!m_pane->ForwardAction()->isEnabled());
    QSignalSpy complete(m_pane, &TBrowserPane::navigateCompleted);
    m_pane->BackAction()->trigger();
    QVERIFY(complete.wait(60000));
    QCOMPARE(m_pane->LastAddress(), path("a.htm"));
    QVERIFY(!m_pane->BackAction()->isEnabled());
    QVERIFY(m_pane->ForwardAction()->isEnabled());
    m_pane->ForwardAction()->trigger();
    QVERIFY(complete.wait(60000));
    QCOMPARE(m_pane->LastAddress(), path("b.htm"));
    m_pane->RefreshAction()->trigger();
    QVERIFY(complete.wait(60000));
    QCOMPARE(m_pane->LastAddress(), path("b.htm"));
}

void TBrowserPaneTest::fontSizeCycles_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("up") << false << QList<int>{3, 4, 0, 1, 2};
    QTest::newRow("down with Ctrl") << true << QList<int>{1, 0, 4, 3, 2};
}

void TBrowserPaneTest::fontSizeCycles()
{
    QFETCH(bool, ctrl);
    QFETCH(QList<int>, steps);
    QVERIFY(writeFile(path("a.htm"), page("A")));
    QVERIFY(open(path("a.htm")));
    QCOMPARE(m_pane->GetZoom(), 2);
    QList<int> seen;
    for (int i = 0; i < steps.size(); ++i) {
        m_pane->StepFontSize(ctrl);
        seen << m_pane->GetZoom();
    }
    QCOMPARE(seen, steps);
    // Equal step: nothing, unless settings are being applied.
    m_pane->SetZoom(2);
    QCOMPARE(m_pane->GetZoom(), 2);
    m_pane->SetZoom(-1);
    QCOMPARE(m_pane->GetZoom(), 4);
    m_pane->SetZoom(5);
    QCOMPARE(m_pane->GetZoom(), 0);
}

void TBrowserPaneTest::settersActOnlyOnChange()
{
    TWb2 *browser = m_pane->WebBrowser();
    m_pane->SetOffline(true);
    QVERIFY(m_pane->Offline() && browser->Offline());
    browser->SetOffline(false); // the control changed behind the pane's back
    m_pane->SetOffline(true);   // same value: nothing
    QVERIFY(!browser->Offline());
    m_pane->SetApplyingSettings(true);
    m_pane->SetOffline(true); // while applying settings: applied
    QVERIFY(browser->Offline());
    m_pane->SetSilent(false);
    QVERIFY(!browser->Silent());
    m_pane->SetApplyingSettings(false);
    m_pane->SetSilent(true);
    QVERIFY(m_pane->Silent() && browser->Silent());
}

void TBrowserPaneTest::statusTextFollowsHover_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("status"); // "%1/" stands for the page's folder
    QTest::newRow("file") << "b.htm"
                          << "%1/b.htm";
    QTest::newRow("file, awkward name") << "a%20b%231.htm"
                                        << "%1/a b#1.htm";
    QTest::newRow("file, anchor") << "b.htm#part%202"
                                  << "%1/b.htm#part 2";
    QTest::newRow("web") << "http://example.org/x?y=1#z"
                         << "http://example.org/x?y=1#z";
    // The name reads as it is stored, not as the override would turn it.
    QTest::newRow("right-to-left override in the name") << "evil%E2%80%AElmth.sh"
                                                        << "%1/evil\\u202Elmth.sh";
    QTest::newRow("line break in the name") << "a%0Ab.htm"
                                            << "%1/a\\u000Ab.htm";
}

void TBrowserPaneTest::statusTextFollowsHover()
{
    QFETCH(QString, href);
    QFETCH(QString, status);
    status.replace(QStringLiteral("%1"), m_dir->path());
    QVERIFY(writeFile(path("a.htm"), QStringLiteral("<html><body style=\"margin:0\"><a href=\"%1\" style=\""
                                                    "display:block;width:300px;height:100px\">link</a></body>"
                                                    "</html>")
                                         .arg(href)
                                         .toUtf8()));
    QVERIFY(open(path("a.htm")));
    QWidget *page = m_pane->WebBrowser()->focusProxy();
    QVERIFY(page);
    QSignalSpy shown(m_pane, &TBrowserPane::statusTextChanged);
    // Through the window, not the shared pointer of the display.
    QWindow *window = m_window->windowHandle();
    const auto moveTo = [&](const QPoint &pos) { QTest::mouseMove(window, page->mapTo(m_window.get(), pos)); };
    moveTo(QPoint(50, 200));
    moveTo(QPoint(50, 50));
    QTRY_COMPARE(m_pane->StatusText(), status);
    QCOMPARE(shown.last().first().toString(), status);
    moveTo(QPoint(50, 300)); // off the link
    QTRY_COMPARE(m_pane->StatusText(), QString());
    QCOMPARE(shown.last().first().toString(), QString());
}

void TBrowserPaneTest::desktopOpenTellsWhatHappened_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("mayRun");  // the run policy lets program files go
    QTest::addColumn<int>("exitCode"); // of the stand-in xdg-open
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("handedOut");
    const QByteArray zip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    QTest::newRow("opened") << "archive.zip" << zip << false << 0
                            << "\"archive.zip\" opened with the desktop's program for its type" << true;
    QTest::newRow("no program for the type")
        << "archive.zip" << zip << false << 3 << "Could not open \"archive.zip\": no program of the desktop opens it"
        << true;
    QTest::newRow("the program failed") << "archive.zip" << zip << false << 4
                                        << "Could not open \"archive.zip\": the desktop's program could not open it"
                                        << true;
    QTest::newRow("a script, not allowed")
        << "run.sh" << QByteArray("#!/bin/sh\n") << false << 0
        << "\"run.sh\" was not opened: it is a program, and the options do not let links run it" << false;
    QTest::newRow("a script, allowed") << "run.sh" << QByteArray("#!/bin/sh\n") << true << 0
                                       << "\"run.sh\" opened with the desktop's program for its type" << true;
}

void TBrowserPaneTest::desktopOpenTellsWhatHappened()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(bool, mayRun);
    QFETCH(int, exitCode);
    QFETCH(QString, status);
    QFETCH(bool, handedOut);
    // A stand-in xdg-open that notes its argument and ends as the row says.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened.txt"));
    QVERIFY(writeFile(
        bin.filePath(QStringLiteral("xdg-open")),
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n").arg(log).arg(exitCode).toUtf8()));
    QVERIFY(QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    auto restore = qScopeGuard([&] { qputenv("PATH", path); });

    QVERIFY(writeFile(this->path(name), contents));
    m_pane->SetRunPolicy([mayRun](const QString &) { return mayRun; });
    QVERIFY(m_pane->OpenDocument(this->path(name)));
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->StatusText(), status, 60000);
    const QString expected =
        handedOut ? QUrl::fromLocalFile(this->path(name)).toString() + QLatin1Char('\n') : QString();
    QCOMPARE(QString::fromUtf8(testfiles::readFile(log)), expected);
}

void TBrowserPaneTest::copySelectionCopiesText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QTRY_COMPARE(clipboard->text(), QStringLiteral("before"));
    m_pane->CopySelection(); // no document: nothing
    QCOMPARE(clipboard->text(), QStringLiteral("before"));

    QVERIFY(writeFile(path("a.htm"), "<html><body><p>Copy me, please.</p></body></html>"));
    QVERIFY(open(path("a.htm")));
    TWb2 *browser = m_pane->WebBrowser();
    // The user's click in the page makes it the engine's focused frame; then
    // the command comes while another control has the focus.
    QTest::mouseClick(browser->focusProxy(), Qt::LeftButton, {}, QPoint(300, 300));
    browser->page()->triggerAction(QWebEnginePage::SelectAll);
    QTRY_COMPARE(browser->selectedText().trimmed(), QStringLiteral("Copy me, please."));
    auto *other = new QLineEdit(m_window.get());
    other->show();
    other->setFocus();
    QCOMPARE(m_window->focusWidget(), other);
    QSignalSpy changed(clipboard, &QClipboard::dataChanged);
    m_pane->CopySelection();
    QVERIFY(changed.wait(60000));
    QCOMPARE(clipboard->text().trimmed(), QStringLiteral("Copy me, please."));
}

void TBrowserPaneTest::untitledCaptionShowsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("plain") << "plain.htm"
                           << "";
    QTest::newRow("%23") << "a=b%23c.htm"
                         << "";
    QTest::newRow("%20") << "b%20c.htm"
                         << "";
    QTest::newRow("%41") << "p%41q.htm"
                         << "";
    QTest::newRow("# in the name, anchor") << "h#1.htm"
                                           << "end";
    QTest::newRow("blanks") << " two  blanks .htm"
                            << "";
    QTest::newRow("non-ASCII") << "café ü.htm"
                               << "end";
}

void TBrowserPaneTest::untitledCaptionShowsName()
{
    // A page without a title: the caption shows the name as it is on disk,
    // not the engine's percent-encoded address.
    QFETCH(QString, name);
    QFETCH(QString, anchor);
    QVERIFY(writeFile(path(name), "<html><body><p id=\"end\">no title</p></body></html>"));
    QVERIFY(open(path(name) + (anchor.isEmpty() ? QString() : QLatin1Char('#') + anchor)));
    QTRY_COMPARE(m_pane->Caption(), name + QStringLiteral(" - Pagelens"));
    QCOMPARE(m_pane->DocumentTitle(), name);
}

void TBrowserPaneTest::findCountsMatches()
{
    QVERIFY(writeFile(path("a.htm"),
                      "<html><head><title>A</title></head><body><p>Alpha Beta Gamma beta</p></body></html>"));
    QVERIFY(open(path("a.htm")));
    m_pane->ShowFindDialog();
    TFindDialog *dialog = m_pane->PageFind()->Dialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Find"));
    dialog->SetText("delta");
    dialog->FindNextBtnClick();
    QTRY_COMPARE(dialog->ResultText(), QStringLiteral("Cannot find \"delta\""));
    dialog->SetText("beta");
    dialog->FindNextBtnClick();
    QTRY_COMPARE(dialog->ResultText(), QStringLiteral("Match 1 of 2"));
    // F3 in the dialog goes on, Shift+F3 goes back.
    QTest::keyClick(dialog, Qt::Key_F3);
    QTRY_COMPARE(dialog->ResultText(), QStringLiteral("Match 2 of 2"));
    QTest::keyClick(dialog, Qt::Key_F3, Qt::ShiftModifier);
    QTRY_COMPARE(dialog->ResultText(), QStringLiteral("Match 1 of 2"));
    dialog->SetMatchCase(true);
    dialog->FindNextBtnClick();
    QTRY_COMPARE(dialog->ResultText(), QStringLiteral("1 match")); // "beta" is not "Beta"
    QCOMPARE(m_pane->PageFind()->LastText(), QStringLiteral("beta"));
}

void TBrowserPaneTest::findDialogKeepsClearOfMatch()
{
    // The match lies deep down; the engine scrolls it into the middle of the
    // view, where the dialog is put on purpose.
    QVERIFY(writeFile(path("far.htm"), "<html><head><title>Far</title></head><body>"
                                       "<div style=\"height:4000px\"></div>"
                                       "<p style=\"margin-left:200px\"><span id=\"m\">zeta</span> here</p>"
                                       "<div style=\"height:4000px\"></div></body></html>"));
    QVERIFY(open(path("far.htm")));
    m_pane->ShowFindDialog();
    TFindDialog *dialog = m_pane->PageFind()->Dialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    TWb2 *view = m_pane->WebBrowser();
    const QPoint middle = view->mapToGlobal(view->rect().center());
    dialog->move(middle - QPoint(dialog->width() / 2, dialog->height() / 2));
    QTRY_VERIFY(dialog->frameGeometry().contains(middle));

    QSignalSpy placed(m_pane->PageFind(), &TPageFind::placed);
    dialog->SetText("zeta");
    dialog->FindNextBtnClick();
    QVERIFY(placed.wait(60000));
    QTRY_COMPARE(dialog->ResultText(), QStringLiteral("1 match"));
    // Where the page itself says the match is, on the screen, once it shows.
    QRect match;
    const QRect viewArea = view->rect().translated(view->mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QVariant box;
            bool done = false;
            view->page()->runJavaScript(
                QStringLiteral("(function(){var r=document.getElementById('m').getBoundingClientRect();"
                               "return [r.left,r.top,r.width,r.height];})()"),
                [&](const QVariant &v) {
                    box = v;
                    done = true;
                });
            if (!QTest::qWaitFor([&] { return done; }, 60000) || box.toList().size() != 4)
                return false;
            const QVariantList b = box.toList();
            const double zoom = view->page()->zoomFactor();
            match = QRect(view->mapToGlobal(QPoint(qRound(b[0].toDouble() * zoom), qRound(b[1].toDouble() * zoom))),
                          QSize(qRound(b[2].toDouble() * zoom), qRound(b[3].toDouble() * zoom)));
            return viewArea.intersects(match);
        }(),
        60000);
    QCOMPARE(m_pane->PageFind()->MatchRect(), match);
    QVERIFY2(!dialog->frameGeometry().intersects(match),
             qPrintable(QStringLiteral("dialog %1,%2 %3x%4 over the match at %5,%6")
                            .arg(dialog->frameGeometry().x())
                            .arg(dialog->frameGeometry().y())
                            .arg(dialog->width())
                            .arg(dialog->height())
                            .arg(match.x())
                            .arg(match.y())));
    dialog->close();
}

void TBrowserPaneTest::commandsWorkOnceBigPageShows()
{
    // Megabytes of page, streamed: the page shows long before it has loaded.
    QByteArray html = "<html><head><title>Big</title></head><body><p>Alpha</p>\n";
    while (html.size() < 2 * 1024 * 1024)
        html += "<p>Paragraph of a long page, with <b>some</b> markup in it.</p>\n";
    html += "</body></html>";
    QVERIFY(writeFile(path("big.htm"), html));
    QSignalSpy complete(m_pane, &TBrowserPane::navigateCompleted);
    QSignalSpy shown(m_pane, &TBrowserPane::documentShown);
    struct
    {
        bool completed = true, find = false, refresh = false, fontSize = false;
        QString address;
    } atShown;
    connect(m_pane, &TBrowserPane::documentShown, this, [&] {
        atShown = {!complete.isEmpty(), m_pane->FindAction()->isEnabled(), m_pane->RefreshAction()->isEnabled(),
                   m_pane->FontSizeAction()->isEnabled(), m_pane->CurrentAddress()};
    });
    QVERIFY(m_pane->OpenDocument(path("big.htm")));
    QVERIFY(shown.wait(60000));
    QCOMPARE(shown.first().first().toString(), path("big.htm"));
    QVERIFY2(!atShown.completed, "shown before the load completed");
    QVERIFY(atShown.find && atShown.refresh && atShown.fontSize);
    QCOMPARE(atShown.address, path("big.htm"));
    m_pane->SetZoom(3);
    QCOMPARE(m_pane->GetZoom(), 3);
    // The page's head and first paragraph come in its first block.
    QTRY_VERIFY_WITH_TIMEOUT(m_pane->Caption().contains(QLatin1String("Big")), 60000);
    // Find searches what is laid out: on a loaded machine the title can come
    // before the first paragraph has been laid out.
    auto laidOut = std::make_shared<bool>(false);
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 m_pane->WebBrowser()->page()->runJavaScript(
                                     QStringLiteral("!!document.body && document.body.innerText.startsWith('Alpha')"),
                                     [laidOut](const QVariant &v) { *laidOut = v.toBool(); });
                                 return *laidOut;
                             }()),
                             60000);
    m_pane->ShowFindDialog();
    TFindDialog *dialog = m_pane->PageFind()->Dialog();
    QVERIFY(dialog && dialog->isVisible());
    dialog->SetText("Alpha");
    dialog->FindNextBtnClick();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->ResultText(), QStringLiteral("1 match"), 60000);
    QVERIFY(complete.wait(60000) || !complete.isEmpty());
    QCOMPARE(complete.size(), 1); // one report at the end, as for any page
    QCOMPARE(shown.size(), 1);
}

QTEST_MAIN(TBrowserPaneTest)
#include "tst_BrowserPane.moc"
