// SPDX-License-Identifier: GPL-3.0-or-later
// The page's context menu and what the engine hands over as downloads, on the
// real web engine (needs-display): every item shown works, a link's new tab or
// window opens in the view, saves ask for a file, the source is shown, and a
// document the engine cannot show goes to the desktop when the user opened it.
#include "app/BrowserPane.h"
#include "web/PageMenu.h"
#include "web/PageSource.h"
#include "web/Wb2.h"

#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// Answers the next file dialog with a path (or cancels it with an empty one),
// once it is on the screen.
void answerFileDialog(const QString &path)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(timer, &QTimer::timeout, [timer, path, since] {
        if (since->elapsed() > 60000) { // no dialog came: the test fails on its own wait
            timer->stop();
            timer->deleteLater();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        if (path.isEmpty()) {
            timer->stop();
            timer->deleteLater();
            dialog->reject();
            return;
        }
        // As the user types it: a visible dialog keeps the name in its focused
        // field against selectFile().
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        dialog->setDirectory(QFileInfo(path).absolutePath());
        name->setText(QFileInfo(path).fileName());
        if (dialog->selectedFiles().value(0) != path)
            return; // not taken yet: again on the next tick
        timer->stop();
        timer->deleteLater();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start();
}

} // namespace

class TPageMenuTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void linkMenuItemsAllWork();
    void openLinkInNewWindowOpensHere_data();
    void openLinkInNewWindowOpensHere();
    void saveLinkAsksForFile();
    void savePageAsksForFile();
    void viewSourceShowsFile();
    void documentEngineCannotShowGoesToDesktop();
    void pageScriptStartsNothing();
    void claimedAddressIsNotTheDocument_data();
    void claimedAddressIsNotTheDocument();
    void copyLinkAddressGivesPath();
    void noInternalAddressShows();

private:
    bool open(const QString &address);
    QMenu *menuAt(const QPoint &pos);
    QAction *item(QMenu *menu, const QString &text) const;
    QStringList desktopOpened() const;
    QString path(const QString &name) const { return m_dir->filePath(name); }

    QTemporaryDir m_desktop; // a stand-in xdg-open that notes what it was given
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    TBrowserPane *m_pane = nullptr;
};

void TPageMenuTest::initTestCase()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_desktop.isValid());
    const QString script = m_desktop.filePath("xdg-open");
    QVERIFY(writeFile(
        script,
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(m_desktop.filePath("opened.txt")).toUtf8()));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(m_desktop.path()) + ':' + qgetenv("PATH"));
}

void TPageMenuTest::init()
{
    QFile::remove(m_desktop.filePath("opened.txt"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The whole view is one link in its top half, plain text below.
    QVERIFY(writeFile(path("page.htm"),
                      "<html><head><title>Page</title></head><body style=\"margin:0\">"
                      "<a href=\"other.htm\" style=\"display:block;height:200px;background:#ccf\">other</a>"
                      "<p>plain text <b>here</b></p></body></html>"));
    QVERIFY(writeFile(path("other.htm"), "<html><head><title>Other</title></head><body>o</body></html>"));
    m_window = std::make_unique<QWidget>();
    m_pane = new TBrowserPane(m_window.get(), m_window.get());
    m_pane->ViewerPane()->setGeometry(0, 0, 600, 400);
    m_window->resize(600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TPageMenuTest::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_window.reset();
    m_dir.reset();
}

bool TPageMenuTest::open(const QString &address)
{
    QSignalSpy complete(m_pane, &TBrowserPane::navigateCompleted);
    if (!m_pane->OpenDocument(address) || !complete.wait(60000))
        return false;
    // A click before the page's first frames misses it (the engine drops it or
    // hit-tests nothing): wait until two frames have been drawn since the load.
    QWebEnginePage *page = m_pane->WebBrowser()->page();
    page->runJavaScript(QStringLiteral("window.framesDrawn = 0; requestAnimationFrame(() =>"
                                       " requestAnimationFrame(() => { window.framesDrawn = 2; }));"));
    auto drawn = std::make_shared<bool>(false);
    return QTest::qWaitFor(
        [page, drawn] {
            page->runJavaScript(QStringLiteral("window.framesDrawn === 2"),
                                [drawn](const QVariant &answer) { *drawn = *drawn || answer.toBool(); });
            return *drawn;
        },
        60000);
}

QStringList TPageMenuTest::desktopOpened() const
{
    return QString::fromUtf8(readFile(m_desktop.filePath("opened.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The menu a right click at pos opens, as the user would see it.
QMenu *TPageMenuTest::menuAt(const QPoint &pos)
{
    QWidget *page = m_pane->WebBrowser()->focusProxy();
    if (!page)
        return nullptr;
    QTest::mouseClick(page, Qt::RightButton, {}, pos);
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, 60000))
        return nullptr;
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *TPageMenuTest::item(QMenu *menu, const QString &text) const
{
    for (QAction *action : menu->actions())
        if (action->text().remove(QLatin1Char('&')).compare(text, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

void TPageMenuTest::linkMenuItemsAllWork()
{
    QVERIFY(open(path("page.htm")));
    QMenu *menu = menuAt(QPoint(50, 50));
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("PageMenu"));
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text().remove(QLatin1Char('&'));
        // No item is the engine's own where it would do nothing here.
        for (QWebEnginePage::WebAction dead :
             {QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::DownloadLinkToDisk,
              QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::InspectElement})
            QVERIFY2(action != m_pane->WebBrowser()->pageAction(dead), qPrintable(action->text()));
    }
    for (const char *expected :
         {"Open link in new tab", "Open link in new window", "Save link", "Copy link address", "Save page"})
        QVERIFY2(texts.contains(QLatin1String(expected), Qt::CaseInsensitive), qPrintable(texts.join(", ")));
    QVERIFY2(!texts.contains(QStringLiteral("Inspect"), Qt::CaseInsensitive), qPrintable(texts.join(", ")));
    menu->close();
}

void TPageMenuTest::openLinkInNewWindowOpensHere_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("new tab") << "Open link in new tab";
    QTest::newRow("new window") << "Open link in new window";
}

void TPageMenuTest::openLinkInNewWindowOpensHere()
{
    QFETCH(QString, text);
    QVERIFY(open(path("page.htm")));
    QSignalSpy before(m_pane, &TBrowserPane::beforeNavigate);
    QSignalSpy complete(m_pane, &TBrowserPane::navigateCompleted);
    QMenu *menu = menuAt(QPoint(50, 50));
    QVERIFY(menu);
    QAction *open = item(menu, text);
    QVERIFY(open);
    menu->close();
    open->trigger(); // a while after the click: the user's choice all the same
    QVERIFY(complete.wait(60000));
    QCOMPARE(m_pane->CurrentAddress(), path("other.htm"));
    QVERIFY(!before.isEmpty());
    QCOMPARE(before.last().at(0).toString(), path("other.htm"));
    QCOMPARE(before.last().at(4).toBool(), true); // the user started it
    QTRY_COMPARE(m_pane->Caption(), QStringLiteral("Other - Pagelens"));
}

void TPageMenuTest::saveLinkAsksForFile()
{
    QVERIFY(open(path("page.htm")));
    QMenu *menu = menuAt(QPoint(50, 50));
    QVERIFY(menu);
    QAction *save = item(menu, QStringLiteral("Save link"));
    QVERIFY(save);
    menu->close();
    const QString target = path("saved/copy of other.htm");
    QVERIFY(QDir().mkpath(path("saved")));
    QSignalSpy status(m_pane, &TBrowserPane::statusTextChanged);
    answerFileDialog(target);
    save->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(readFile(target), readFile(path("other.htm")), 60000);
    QTRY_COMPARE(m_pane->StatusText(), QStringLiteral("Saved \"%1\"").arg(target));
    QCOMPARE(m_pane->CurrentAddress(), path("page.htm")); // the page stays
}

void TPageMenuTest::savePageAsksForFile()
{
    QVERIFY(open(path("page.htm")));
    QMenu *menu = menuAt(QPoint(300, 300));
    QVERIFY(menu);
    QAction *save = item(menu, QStringLiteral("Save page"));
    QVERIFY(save);
    menu->close();
    const QString target = path("saved page.htm");
    answerFileDialog(target);
    save->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(readFile(target).contains("plain text"), 60000);
    QTRY_COMPARE(m_pane->StatusText(), QStringLiteral("Saved \"%1\"").arg(target));

    // Cancelled: nothing is written.
    menu = menuAt(QPoint(300, 300));
    QVERIFY(menu);
    save = item(menu, QStringLiteral("Save page"));
    menu->close();
    answerFileDialog(QString());
    save->trigger();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 3);
}

void TPageMenuTest::viewSourceShowsFile()
{
    QVERIFY(open(path("page.htm")));
    QMenu *menu = menuAt(QPoint(300, 300));
    QVERIFY(menu);
    QAction *source = item(menu, QStringLiteral("View page source"));
    QVERIFY(source);
    menu->close();
    source->trigger();
    TPageSourceWindow *window = nullptr;
    QTRY_VERIFY((window = m_window->findChild<TPageSourceWindow *>()) && window->isVisible());
    QCOMPARE(window->Text(), QString::fromUtf8(readFile(path("page.htm"))));
    QCOMPARE(window->windowTitle(), QStringLiteral("Source of page.htm"));
    QVERIFY(window->findChild<QPlainTextEdit *>()->isReadOnly());
    window->close();
}

void TPageMenuTest::documentEngineCannotShowGoesToDesktop()
{
    QVERIFY(writeFile(path("doc.pdf"), "%PDF-1.4\n%%EOF\n"));
    QVERIFY(writeFile(path("links.htm"),
                      "<html><head><title>Links</title></head><body style=\"margin:0\">"
                      "<a href=\"doc.pdf\" style=\"display:block;height:200px\">pdf</a></body></html>"));
    // Opened by the program (the file list, a bookmark): to the desktop.
    QVERIFY(writeFile(path("direct.pdf"), "%PDF-1.4\n%%EOF\n"));
    QVERIFY(m_pane->OpenDocument(path("direct.pdf")));
    QTRY_COMPARE_WITH_TIMEOUT(desktopOpened(), QStringList{QUrl::fromLocalFile(path("direct.pdf")).toString()}, 60000);
    QTRY_COMPARE(m_pane->StatusText(), QStringLiteral("\"direct.pdf\" opened with the desktop's program for its type"));

    // A link the user clicks: the same.
    QVERIFY(open(path("links.htm")));
    QTest::mouseClick(m_pane->WebBrowser()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(desktopOpened().size(), 2, 60000);
    QCOMPARE(desktopOpened().last(), QUrl::fromLocalFile(path("doc.pdf")).toString());
    QTRY_COMPARE(m_pane->StatusText(), QStringLiteral("\"doc.pdf\" opened with the desktop's program for its type"));
    QCOMPARE(m_pane->CurrentAddress(), path("links.htm")); // the page stays
}

void TPageMenuTest::pageScriptStartsNothing()
{
    // A page that sends itself to a PDF without the user: nothing starts.
    QVERIFY(writeFile(path("doc.pdf"), "%PDF-1.4\n%%EOF\n"));
    QVERIFY(writeFile(path("sneaky.htm"), "<html><head><title>Sneaky</title><script>"
                                          "setTimeout(function(){location.href='doc.pdf';},100);"
                                          "</script></head><body>x</body></html>"));
    QVERIFY(open(path("sneaky.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->StatusText(), QStringLiteral("The page's download of \"doc.pdf\" was refused"),
                              60000);
    QCOMPARE(desktopOpened(), QStringList());
}

QTEST_MAIN(TPageMenuTest)
#include "tst_PageMenu.moc"

void TPageMenuTest::claimedAddressIsNotTheDocument_data()
{
    QTest::addColumn<QString>("claim"); // @KEY@: the key's address, as the page names it
    QTest::newRow("pushState while loading") << "history.pushState(null, '', '@KEY@'); document.title = 'Claimed';";
    QTest::newRow("replaceState while loading")
        << "history.replaceState(null, '', '@KEY@'); document.title = 'Claimed';";
    QTest::newRow("pushState after the load") << "window.addEventListener('load', () => setTimeout(() => {"
                                                 " history.pushState(null, '', '@KEY@'); document.title = 'Claimed';"
                                                 " }, 100));";
}

void TPageMenuTest::claimedAddressIsNotTheDocument()
{
    // A page names a file outside its site as its own address: the program's
    // commands stay on the document the engine loaded.
    QFETCH(QString, claim);
    QVERIFY(writeFile(path("id_rsa"), "PRIVATE KEY"));
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(path("id_rsa"), "/"));
    const QByteArray page = "<html><head><title>Loading</title></head><body>claims<script>"
                            + claim.replace(QLatin1String("@KEY@"), key).toUtf8() + "</script></body></html>";
    QVERIFY(writeFile(path("inner/claim.htm"), page));
    QVERIFY(open(path("inner/claim.htm")));
    QTRY_COMPARE(m_pane->Caption(), QStringLiteral("Claimed - Pagelens"));
    QTRY_VERIFY(TWb2::AddressOfUrl(m_pane->WebBrowser()->page()->url()).endsWith(QLatin1String("/id_rsa")));
    QCOMPARE(m_pane->CurrentAddress(), path("inner/claim.htm"));
    QCOMPARE(m_pane->WebBrowser()->LocationURL(), path("inner/claim.htm"));

    QMenu *menu = menuAt(QPoint(300, 300));
    QVERIFY(menu);
    QAction *source = item(menu, QStringLiteral("View page source"));
    QAction *save = item(menu, QStringLiteral("Save page"));
    QVERIFY(source && save);
    menu->close();
    source->trigger();
    TPageSourceWindow *window = nullptr;
    QTRY_VERIFY((window = m_window->findChild<TPageSourceWindow *>()) && window->isVisible());
    QCOMPARE(window->Text(), QString::fromUtf8(page));
    window->close();

    const QString target = path("saved.htm");
    answerFileDialog(target);
    save->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(readFile(target), page, 15000);
}

void TPageMenuTest::copyLinkAddressGivesPath()
{
    QVERIFY(open(path("page.htm")));
    QMenu *menu = menuAt(QPoint(50, 50));
    QVERIFY(menu);
    QAction *copy = item(menu, QStringLiteral("Copy link address"));
    QVERIFY(copy);
    menu->close();
    QApplication::clipboard()->clear();
    copy->trigger();
    QTRY_COMPARE(QApplication::clipboard()->text(), path("other.htm"));
    QCOMPARE(TPageMenu::PastableAddress(TWb2::UrlOfFile(path("a b.htm"), QStringLiteral("part 2"))),
             QUrl::fromLocalFile(path("a b.htm")).toString(QUrl::FullyEncoded) + QStringLiteral("#part%202"));
}

void TPageMenuTest::noInternalAddressShows()
{
    // Neither the window title while a page loads (the engine's title is its
    // address until the document names itself) nor an alert's caption.
    QStringList titles;
    connect(m_pane->WebBrowser(), &TWb2::TitleChange, this, [&titles](const QString &title) { titles << title; });
    QVERIFY(writeFile(path("untitled.htm"), "<html><body>no title</body></html>"));
    QVERIFY(open(path("untitled.htm")));
    QString caption;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&caption] {
        // The alert's own event loop runs this.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            box->accept();
        }
    });
    poll.start(50);
    QVERIFY(writeFile(path("alerts.htm"), "<html><head><title>Alerts</title></head><body><script>"
                                          "setTimeout(() => { alert('hello'); document.title = 'Alerted'; }, 200);"
                                          "</script></body></html>"));
    QVERIFY(open(path("alerts.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->Caption(), QStringLiteral("Alerted - Pagelens"), 20000);
    QCOMPARE(caption, QStringLiteral("JavaScript Alert - ") + path("alerts.htm"));
    QVERIFY(!titles.isEmpty());
    for (const QString &title : std::as_const(titles))
        QVERIFY2(!title.contains(QLatin1String("pagelens:")) && !title.contains(QLatin1String("pagelens/")),
                 qPrintable(title));
}
