// SPDX-License-Identifier: GPL-3.0-or-later
// The window-wide key table on the real main window (needs-display).
#include "tst_MainFormFixture.h"

#include "app/LocationBar.h"
#include "bookmarks/BmpListBox.h"
#include "bookmarks/BookmarkCommands.h"
#include "controls/zSplit.h"
#include "search/Search.h"
#include "web/FindDialog.h"
#include "web/PageFind.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

using namespace fixture;

class TKeyTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void escape_data();
    void escape();
    void escapeEndsWhatIsOpenFirst_data();
    void escapeEndsWhatIsOpenFirst();
    void altArrowsFollowHistory();
    void altArrowsPassWithoutHistory();
    void copy_data();
    void copy();
    void ctrlAFocusesBrowser();
    void dialogs_data();
    void dialogs();
    void bookmarksMenuShowsCtrlB();
    void ctrlDShowsFindFiles();
    void ctrlFShowsFind();
    void ctrlMTogglesBookmarkPanel();
    void ctrlQFocusesFileList();
    void ctrlQSwallowedWithPanelHidden();
    void ctrlShiftSTogglesSync();
    void ctrlSAloneDoesNothing();
    void ctrlWTogglesFilePanel();
    void f1_data();
    void f1();
    void altF5TogglesMaximised();
    void f5RefreshesWhenEnabled();
    void f6MovesToNextControl();
    void f6KeepsReadingPosition();
    void fileListTakesKeysFromStart();
    void f10DropsDownBookmarks();
    void zoomLimits_data();
    void zoomLimits();
    void f3FindsAgain();
    void ctrlLOpensLocation();
    void findFilesWindowKeysPassOn();
    void dialogKeysPassOn();

private:
    void start(const QString &settings = QString());
    bool openA() { return f->open(f->doc(QStringLiteral("a.htm"))); }
    std::unique_ptr<MainFormFixture> f;
};

void TKeyTableTest::init()
{
    f = std::make_unique<MainFormFixture>();
    QVERIFY(f->tmp.isValid());
    // A long page with three matches of "needle", far apart.
    QString body;
    for (int i = 0; i < 3; ++i)
        body += QStringLiteral("<div style=\"height:2500px\"></div><p>needle %1</p>").arg(i);
    QVERIFY(writeFile(f->doc(QStringLiteral("long.htm")), page(QStringLiteral("Long"), body)));
}

void TKeyTableTest::cleanup()
{
    if (f && f->form && f->form->searchForm())
        f->form->searchForm()->hide();
    f.reset();
}

void TKeyTableTest::start(const QString &settings)
{
    f->writeSettings(settings);
    QVERIFY(f->create());
    QVERIFY(f->fileListFocus());
}

void TKeyTableTest::escape_data()
{
    QTest::addColumn<bool>("closeOnEscape");
    QTest::newRow("on closes") << true;
    QTest::newRow("off passes on") << false;
}

void TKeyTableTest::escape()
{
    QFETCH(bool, closeOnEscape);
    start(QStringLiteral("[Common]\nCloseOnEscape=%1\n").arg(closeOnEscape ? 1 : 0));
    QVERIFY(openA());
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    const bool reached = MainFormFixture::pressReaches(Qt::Key_Escape);
    QCOMPARE(reached, !closeOnEscape);
    QCOMPARE(f->form->isVisible(), !closeOnEscape);
    if (closeOnEscape) // closing saved the settings
        QVERIFY(QFileInfo(f->iniPath).size() > 0);
}

// Escape ends what it is pressed in, and only then closes the window.
void TKeyTableTest::escapeEndsWhatIsOpenFirst_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("closes");
    QTest::newRow("drive list dropped down") << "drive list" << false;
    QTest::newRow("bookmarks menu open") << "menu" << false;
    QTest::newRow("during a splitter drag") << "drag" << false;
    QTest::newRow("in the location field") << "location" << false;
    QTest::newRow("browser focused") << "browser" << true;
    QTest::newRow("file list focused") << "file list" << true;
}

void TKeyTableTest::escapeEndsWhatIsOpenFirst()
{
    QFETCH(QString, state);
    QFETCH(bool, closes);
    start();
    QVERIFY(openA());
    auto *splitter = f->child<TzSplitter>("VSplitter");
    auto *filePanel = f->child<QWidget>("FileLayoutPanel");
    const int width = filePanel->width();
    if (state == "drive list") {
        f->child<QComboBox>("DriveComboBox")->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
    } else if (state == "menu") {
        f->child<QMenu>("BmMenu")->popup(f->form->mapToGlobal(QPoint(50, 50)));
        QTRY_VERIFY(QApplication::activePopupWidget());
    } else if (state == "drag") {
        const QPoint middle = splitter->rect().center();
        QTest::mousePress(splitter, Qt::LeftButton, {}, middle);
        QTest::mouseMove(splitter, middle + QPoint(120, 0));
        QVERIFY(splitter->Dragging());
    } else if (state == "location") {
        f->form->showLocation();
        QTRY_VERIFY(f->form->editingText());
    } else if (state == "browser") {
        f->form->focusBrowser();
        QTRY_VERIFY(f->browserFocus());
    }
    MainFormFixture::press(Qt::Key_Escape);
    if (closes) {
        QTRY_VERIFY(!f->form->isVisible());
        return;
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(!splitter->Dragging());
    if (state == "drag")
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, splitter->rect().center() + QPoint(120, 0));
    QVERIFY(!f->form->locationBar()->isVisible());
    QCOMPARE(filePanel->width(), width);             // the drag ended with no change
    QVERIFY(MainFormFixture::postedEventsHandled()); // a close would come from a posted event
    QVERIFY(f->form->isVisible());
}

void TKeyTableTest::altArrowsFollowHistory()
{
    start();
    QVERIFY(openA());
    QVERIFY(f->open(f->doc(QStringLiteral("b.htm"))));
    QVERIFY(f->form->browser()->BackAction()->isEnabled());
    QVERIFY(!f->form->browser()->ForwardAction()->isEnabled());

    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_Left, Qt::AltModifier));
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("a.htm")));
    QTRY_VERIFY(f->form->browser()->ForwardAction()->isEnabled());

    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_Right, Qt::AltModifier));
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("b.htm")));
}

void TKeyTableTest::altArrowsPassWithoutHistory()
{
    start();
    QVERIFY(openA());
    QVERIFY(!f->form->browser()->BackAction()->isEnabled());
    QVERIFY(!f->form->browser()->ForwardAction()->isEnabled());
    // In the page: an arrow in the file list moves its selection, which opens a file.
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_Left, Qt::AltModifier));
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_Right, Qt::AltModifier));
    // Without Alt the arrows are the focused control's own.
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_Left));
    QVERIFY(!done.wait(300)); // UNAVOIDABLE: a load would end in the engine, which announces none
}

void TKeyTableTest::copy_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert);
}

void TKeyTableTest::copy()
{
    QFETCH(int, key);
    start();
    QVERIFY(openA());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    bool selected = false;
    f->form->browser()->WebBrowser()->page()->runJavaScript(
        QStringLiteral("window.getSelection().selectAllChildren(document.body); "
                       "window.getSelection().toString()"),
        [&](const QVariant &text) { selected = text.toString().contains(QStringLiteral("Page A")); });
    QTRY_VERIFY(selected);
    // The user selected in the page, then went to the file list.
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    f->form->fileListControl()->setFocus();
    // Without Ctrl the key passes on: the table copies only with the keys it swallows.
    QVERIFY(MainFormFixture::pressReaches(key));
    // The file list has the focus, yet the page's selection is copied.
    QVERIFY(f->fileListFocus());
    QVERIFY(!MainFormFixture::pressReaches(key, Qt::ControlModifier));
    QTRY_VERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Page A")));
}

void TKeyTableTest::ctrlAFocusesBrowser()
{
    start();
    QVERIFY(openA());
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_A));
    QVERIFY(!f->browserFocus());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_A, Qt::ControlModifier));
    QTRY_VERIFY(f->browserFocus());
}

void TKeyTableTest::dialogs_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << QStringLiteral("BmCfgForm");
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << QStringLiteral("OptionsForm");
}

void TKeyTableTest::dialogs()
{
    QFETCH(int, key);
    QFETCH(QString, dialog);
    start();
    ModalWatch watch;
    watch.arm();
    QVERIFY(!MainFormFixture::pressReaches(key, Qt::ControlModifier));
    QCOMPARE(watch.seen, dialog);
    QVERIFY(f->reactivate());

    // Without Ctrl: no dialog, the key reaches the file list.
    watch.arm();
    QVERIFY(MainFormFixture::pressReaches(key));
    QVERIFY(MainFormFixture::postedEventsHandled());
    QVERIFY(watch.seen.isEmpty());
}

// The menu item shows the key that the table acts on.
void TKeyTableTest::bookmarksMenuShowsCtrlB()
{
    start();
    QAction *configure = f->form->bookmarkCommands()->ConfigureBMItem();
    QCOMPARE(configure->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
}

void TKeyTableTest::ctrlDShowsFindFiles()
{
    start();
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_D));
    QVERIFY(!f->form->searchForm()->isVisible());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_D, Qt::ControlModifier));
    QTRY_VERIFY(f->form->searchForm()->isVisible());
}

void TKeyTableTest::ctrlFShowsFind()
{
    start();
    QVERIFY(openA());
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_F));
    QVERIFY(!f->form->browser()->PageFind()->Dialog());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F, Qt::ControlModifier));
    QVERIFY(f->form->browser()->PageFind()->Dialog());
    QTRY_VERIFY(f->form->browser()->PageFind()->Dialog()->isVisible());
    f->form->browser()->PageFind()->Dialog()->close();
}

void TKeyTableTest::ctrlMTogglesBookmarkPanel()
{
    start();
    auto *panel = f->child<TzBmpListBox>("BmListBox");
    auto *tree = f->form->DirList();
    auto *button = f->child<QAction>("BmViewBtn");
    QVERIFY(panel && button);
    QVERIFY(!panel->isVisible());
    QVERIFY(tree->isVisible());
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_M));
    QVERIFY(!panel->isVisible());

    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_M, Qt::ControlModifier));
    QVERIFY(panel->isVisible());
    QVERIFY(!tree->isVisible());
    QVERIFY(button->isChecked());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_M, Qt::ControlModifier));
    QVERIFY(!panel->isVisible());
    QVERIFY(tree->isVisible());
    QVERIFY(!button->isChecked());
}

void TKeyTableTest::ctrlQFocusesFileList()
{
    start();
    QVERIFY(openA());
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_Q));
    QVERIFY(f->browserFocus());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_Q, Qt::ControlModifier));
    QVERIFY(f->fileListFocus());
}

void TKeyTableTest::ctrlQSwallowedWithPanelHidden()
{
    start();
    QVERIFY(openA());
    f->form->SetFilePanel(false);
    QTRY_VERIFY(f->browserFocus());
    QWidget *focus = f->focus();
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_Q, Qt::ControlModifier));
    QCOMPARE(f->focus(), focus);
}

void TKeyTableTest::ctrlShiftSTogglesSync()
{
    start();
    auto *button = f->child<QAction>("SyncBtn");
    QVERIFY(button);
    QVERIFY(!f->form->sync());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    QVERIFY(f->form->sync());
    QVERIFY(button->isChecked());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    QVERIFY(!f->form->sync());
    QVERIFY(!button->isChecked());
}

void TKeyTableTest::ctrlSAloneDoesNothing()
{
    start();
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_S, Qt::ControlModifier));
    QVERIFY(!f->form->sync());
    QVERIFY(!f->child<QAction>("SyncBtn")->isChecked());
}

void TKeyTableTest::ctrlWTogglesFilePanel()
{
    start();
    QVERIFY(openA());
    auto *filePanel = f->child<QWidget>("FileLayoutPanel");
    auto *browserPanel = f->child<QWidget>("BrowserPanel");
    auto *mainPanel = f->child<QWidget>("MainPanel");
    auto *button = f->child<QAction>("FilePanelBtn");
    QVERIFY(filePanel && browserPanel && mainPanel && button);
    const int width = filePanel->width();
    QCOMPARE(width, 156);

    QVERIFY(MainFormFixture::pressReaches(Qt::Key_W));
    QVERIFY(filePanel->isVisible());

    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_W, Qt::ControlModifier));
    QVERIFY(!f->form->FilePanel());
    QVERIFY(!button->isChecked());
    QTRY_COMPARE(browserPanel->width(), mainPanel->width());
    QTRY_COMPARE(f->form->browser()->WebBrowser()->width(), browserPanel->width());
    QTRY_VERIFY(f->browserFocus());

    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_W, Qt::ControlModifier));
    QVERIFY(f->form->FilePanel());
    QVERIFY(button->isChecked());
    QTRY_COMPARE(filePanel->width(), width);
    QTRY_COMPARE(browserPanel->width(), mainPanel->width() - width - 4);
}

void TKeyTableTest::f1_data()
{
    QTest::addColumn<bool>("browserFocused");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("F1 in file list") << false << int(Qt::NoModifier) << QStringLiteral("HelpForm");
    QTest::newRow("Ctrl+F1 in file list") << false << int(Qt::ControlModifier) << QStringLiteral("AboutBox");
    QTest::newRow("F1 in browser") << true << int(Qt::NoModifier) << QString();
    QTest::newRow("Ctrl+F1 in browser") << true << int(Qt::ControlModifier) << QString();
}

void TKeyTableTest::f1()
{
    QFETCH(bool, browserFocused);
    QFETCH(int, mods);
    QFETCH(QString, dialog);
    start();
    QVERIFY(openA());
    if (browserFocused)
        f->form->focusBrowser();
    QTRY_COMPARE(f->browserFocus(), browserFocused);
    ModalWatch watch;
    watch.arm();
    const bool reached = MainFormFixture::pressReaches(Qt::Key_F1, Qt::KeyboardModifiers(mods));
    QCOMPARE(reached, dialog.isEmpty());
    if (dialog.isEmpty())
        QVERIFY(MainFormFixture::postedEventsHandled());
    QCOMPARE(watch.seen, dialog);
    if (!dialog.isEmpty())
        QVERIFY(f->reactivate());
}

void TKeyTableTest::altF5TogglesMaximised()
{
    start();
    QVERIFY(!f->form->isMaximized());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F5, Qt::AltModifier));
    QVERIFY(f->form->isMaximized());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F5, Qt::AltModifier));
    QVERIFY(!f->form->isMaximized());
}

void TKeyTableTest::f5RefreshesWhenEnabled()
{
    start();
    // No document: Refresh is disabled and F5 passes on.
    QVERIFY(!f->form->browser()->RefreshAction()->isEnabled());
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_F5));

    QVERIFY(openA());
    QVERIFY(f->form->browser()->RefreshAction()->isEnabled());
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F5));
    QVERIFY(done.wait(60000));
    QCOMPARE(done.first().first().toString(), f->doc(QStringLiteral("a.htm")));
}

void TKeyTableTest::f6MovesToNextControl()
{
    start();
    QVERIFY(f->fileListFocus());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F6));
    QCOMPARE(f->focus(), static_cast<QWidget *>(f->form->DirList()));
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F6));
    QCOMPARE(f->focus()->objectName(), QStringLiteral("DriveComboBox"));
}

void TKeyTableTest::f6KeepsReadingPosition()
{
    start();
    QVERIFY(f->open(f->doc(QStringLiteral("long.htm"))));
    TWb2 *view = f->form->browser()->WebBrowser();
    auto scrollY = [view] {
        QVariant y;
        bool done = false;
        view->page()->runJavaScript(QStringLiteral("window.scrollY"), [&](const QVariant &v) {
            y = v;
            done = true;
        });
        return QTest::qWaitFor([&] { return done; }, 60000) ? y.toInt() : -1;
    };
    view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 3000)"));
    QTRY_COMPARE(scrollY(), 3000);
    f->form->fileListControl()->setFocus();
    QTRY_VERIFY(f->fileListFocus());
    for (int i = 0; i < 6 && !f->browserFocus(); ++i)
        MainFormFixture::press(Qt::Key_F6);
    QTRY_VERIFY(f->browserFocus());
    // A Tab into the page would start at its first link, at the top.
    QTest::qWait(200); // UNAVOIDABLE: the page moves (or not) after the focus arrives
    QCOMPARE(scrollY(), 3000);
}

void TKeyTableTest::fileListTakesKeysFromStart()
{
    // Right after start-up, without a click: the arrows and Enter are the list's.
    start();
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    MainFormFixture::press(Qt::Key_Down);
    QVERIFY(done.wait(60000));
    const QString first = f->form->CurrentAddress();
    QCOMPARE(first, f->doc(QStringLiteral("a.htm")));
    MainFormFixture::press(Qt::Key_Down);
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("b.htm")));
    MainFormFixture::press(Qt::Key_Return); // Enter opens it again
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("b.htm")));
    // Ctrl+Q and F6 come back to it with the keys working.
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    MainFormFixture::press(Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(f->fileListFocus());
    MainFormFixture::press(Qt::Key_Up);
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("a.htm")));
    // Shift+Delete asks before deleting for good; declined, the file stays.
    ModalWatch watch;
    QString question;
    watch.arm([&question](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            question = message->text();
    });
    MainFormFixture::press(Qt::Key_Delete, Qt::ShiftModifier);
    QTRY_COMPARE(
        question,
        QStringLiteral("Are you sure you want to delete '%1' permanently?").arg(f->doc(QStringLiteral("a.htm"))));
    QVERIFY(QFileInfo::exists(f->doc(QStringLiteral("a.htm"))));
}

void TKeyTableTest::f10DropsDownBookmarks()
{
    start();
    auto *menu = f->form->findChild<QMenu *>(QStringLiteral("BmMenu"));
    QVERIFY(menu);
    bool shown = false;
    QTimer::singleShot(0, qApp, [&] {
        shown = QTest::qWaitFor([&] { return menu->isVisible(); }, 60000);
        menu->close();
    });
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F10));
    QVERIFY(shown);
    QTRY_VERIFY(!menu->isVisible());
}

void TKeyTableTest::zoomLimits_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("inBrowser"); // the page has the focus, else the file list
    QTest::newRow("Ctrl+] steps up") << int(Qt::Key_BracketRight) << 2 << 3 << false;
    QTest::newRow("Ctrl+[ steps down") << int(Qt::Key_BracketLeft) << 2 << 1 << false;
    QTest::newRow("Ctrl+] at 4") << int(Qt::Key_BracketRight) << 4 << 4 << false;
    QTest::newRow("Ctrl+[ at 0") << int(Qt::Key_BracketLeft) << 0 << 0 << false;
    QTest::newRow("Ctrl+plus steps up") << int(Qt::Key_Plus) << 2 << 3 << false;
    QTest::newRow("Ctrl+plus in the page") << int(Qt::Key_Plus) << 2 << 3 << true;
    QTest::newRow("Ctrl+= steps up") << int(Qt::Key_Equal) << 3 << 4 << true;
    QTest::newRow("Ctrl+plus at 4") << int(Qt::Key_Plus) << 4 << 4 << true;
    QTest::newRow("Ctrl+minus steps down") << int(Qt::Key_Minus) << 1 << 0 << false;
    QTest::newRow("Ctrl+minus in the page") << int(Qt::Key_Minus) << 2 << 1 << true;
    QTest::newRow("Ctrl+minus at 0") << int(Qt::Key_Minus) << 0 << 0 << true;
    QTest::newRow("Ctrl+0 back to 100 %") << int(Qt::Key_0) << 4 << 2 << false;
    QTest::newRow("Ctrl+0 in the page") << int(Qt::Key_0) << 0 << 2 << true;
}

void TKeyTableTest::zoomLimits()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, inBrowser);
    start();
    QVERIFY(openA());
    if (inBrowser) {
        f->form->focusBrowser();
        QTRY_VERIFY(f->browserFocus());
    }
    f->form->browser()->SetZoom(from);
    QTRY_COMPARE(f->form->browser()->GetZoom(), from);
    QVERIFY(!MainFormFixture::pressReaches(key, Qt::ControlModifier));
    QTRY_COMPARE(f->form->browser()->GetZoom(), to);
    QTest::qWait(100); // UNAVOIDABLE: no further step may follow; nothing signals its absence
    QCOMPARE(f->form->browser()->GetZoom(), to);
}

void TKeyTableTest::f3FindsAgain()
{
    start();
    QVERIFY(f->open(f->doc(QStringLiteral("long.htm"))));
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    TPageFind *find = f->form->browser()->PageFind();
    // Nothing searched yet: F3 opens the dialog.
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F3));
    QTRY_VERIFY(find->Dialog() && find->Dialog()->isVisible());
    find->Dialog()->close();
    QVERIFY(f->reactivate());

    QSignalSpy found(find, &TPageFind::found);
    f->form->browser()->FindText(QStringLiteral("needle"));
    QVERIFY(found.wait(60000));
    QCOMPARE(found.last(), (QList<QVariant>{1, 3}));
    MainFormFixture::press(Qt::Key_F3);
    QVERIFY(found.wait(60000));
    QCOMPARE(found.last(), (QList<QVariant>{2, 3}));
    MainFormFixture::press(Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY(found.wait(60000));
    QCOMPARE(found.last(), (QList<QVariant>{1, 3}));
}

void TKeyTableTest::ctrlLOpensLocation()
{
    start();
    QVERIFY(openA());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_L, Qt::ControlModifier));
    TLocationBar *bar = f->form->locationBar();
    QTRY_VERIFY(bar->isVisible() && bar->Edit()->hasFocus());
    QCOMPARE(bar->Text(), f->doc(QStringLiteral("a.htm")));
    QCOMPARE(bar->Edit()->selectedText(), bar->Text());
    // Ctrl+C copies the field, not the page.
    QApplication::clipboard()->clear();
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_C, Qt::ControlModifier));
    QTRY_COMPARE(QApplication::clipboard()->text(), f->doc(QStringLiteral("a.htm")));

    // A name that is not there: a message, and the field stays for a correction.
    bar->Edit()->setText(QStringLiteral("missing.htm"));
    MainFormFixture::press(Qt::Key_Return);
    QVERIFY(bar->isVisible());
    QCOMPARE(f->form->browser()->StatusText(), QStringLiteral("Cannot find the file \"missing.htm\""));

    // Relative to the folder shown, with an anchor, as a start argument.
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    bar->Edit()->setText(QStringLiteral("b.htm#part"));
    MainFormFixture::press(Qt::Key_Return);
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("b.htm")) + QStringLiteral("#part"));
    QTRY_VERIFY(!bar->isVisible());
    QTRY_VERIFY(f->browserFocus());

    // A file: address, decoded.
    MainFormFixture::press(Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(bar->Edit()->hasFocus());
    bar->Edit()->setText(QUrl::fromLocalFile(f->other + QStringLiteral("/c.htm")).toString());
    MainFormFixture::press(Qt::Key_Return);
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->other + QStringLiteral("/c.htm"));
}

void TKeyTableTest::findFilesWindowKeysPassOn()
{
    start();
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_D, Qt::ControlModifier));
    TSearchForm *search = f->form->searchForm();
    QTRY_VERIFY(search->isVisible());
    search->activateWindow();
    MainFormFixture::lastActive() = search;
    QVERIFY(QTest::qWaitForWindowActive(search));

    ModalWatch watch;
    watch.ignored = search->objectName(); // it is window-modal itself
    watch.arm();
    MainFormFixture::press(Qt::Key_W, Qt::ControlModifier);
    MainFormFixture::press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    MainFormFixture::press(Qt::Key_M, Qt::ControlModifier);
    MainFormFixture::press(Qt::Key_F1);
    MainFormFixture::press(Qt::Key_F5, Qt::AltModifier);
    QVERIFY(MainFormFixture::postedEventsHandled());
    QCOMPARE(watch.seen, QString());
    QVERIFY(f->form->FilePanel());
    QVERIFY(!f->form->sync());
    QVERIFY(!f->form->isMaximized());
    QVERIFY(f->form->DirList()->isVisible());
    QVERIFY(search->isVisible());
    search->hide();
}

void TKeyTableTest::dialogKeysPassOn()
{
    start();
    bool active = false, filePanelAfter = false, syncAfter = true;
    ModalWatch watch;
    watch.arm([&](QWidget *dialog) {
        active = QTest::qWaitForWindowActive(dialog);
        MainFormFixture::press(Qt::Key_W, Qt::ControlModifier);
        MainFormFixture::press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        filePanelAfter = f->form->FilePanel();
        syncAfter = f->form->sync();
    });
    f->form->showOptions(0);
    QCOMPARE(watch.seen, QStringLiteral("OptionsForm"));
    QVERIFY(active);
    QVERIFY(filePanelAfter);
    QVERIFY(!syncAfter);
}

QTEST_MAIN(TKeyTableTest)
#include "tst_KeyTable.moc"
