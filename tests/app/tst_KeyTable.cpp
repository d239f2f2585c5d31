// The window-wide key table on the real main window (needs-display).
#include "tst_MainFormFixture.h"

#include "bookmarks/BmpListBox.h"
#include "search/Search.h"
#include "app/FindDialog.h"
#include "app/PageFind.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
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
    void altArrowsFollowHistory();
    void altArrowsPassWithoutHistory();
    void copy_data();
    void copy();
    void ctrlAFocusesBrowser();
    void dialogs_data();
    void dialogs();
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
    void f10DropsDownBookmarks();
    void zoomLimits_data();
    void zoomLimits();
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
}

void TKeyTableTest::cleanup()
{
    if (f && f->form && f->form->SearchForm())
        f->form->SearchForm()->hide();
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
    if (closeOnEscape)   // closing saved the settings
        QVERIFY(QFileInfo(f->iniPath).size() > 0);
}

void TKeyTableTest::altArrowsFollowHistory()
{
    start();
    QVERIFY(openA());
    QVERIFY(f->open(f->doc(QStringLiteral("b.htm"))));
    QVERIFY(f->form->backEnabled());
    QVERIFY(!f->form->forwardEnabled());

    QSignalSpy done(f->form->Browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_Left, Qt::AltModifier));
    QVERIFY(done.wait(10000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("a.htm")));
    QTRY_VERIFY(f->form->forwardEnabled());

    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_Right, Qt::AltModifier));
    QVERIFY(done.wait(10000));
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("b.htm")));
}

void TKeyTableTest::altArrowsPassWithoutHistory()
{
    start();
    QVERIFY(openA());
    QVERIFY(!f->form->backEnabled());
    QVERIFY(!f->form->forwardEnabled());
    // In the page: an arrow in the file list moves its selection, which opens a file.
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    QSignalSpy done(f->form->Browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_Left, Qt::AltModifier));
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_Right, Qt::AltModifier));
    // Without Alt the arrows are the focused control's own.
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_Left));
    QVERIFY(!done.wait(300));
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
    f->form->Browser()->WebBrowser()->page()->runJavaScript(
        QStringLiteral("window.getSelection().selectAllChildren(document.body); "
                       "window.getSelection().toString()"),
        [&](const QVariant &text) { selected = text.toString().contains(QStringLiteral("Page A")); });
    QTRY_VERIFY(selected);
    // The user selected in the page, then went to the file list.
    f->form->focusBrowser();
    QTRY_VERIFY(f->browserFocus());
    f->form->FileListControl()->setFocus();
    // Without Ctrl the key passes on and copies nothing.
    QVERIFY(MainFormFixture::pressReaches(key));
    QTest::qWait(200);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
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
    QTest::qWait(100);
    QVERIFY(watch.seen.isEmpty());
}

void TKeyTableTest::ctrlDShowsFindFiles()
{
    start();
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_D));
    QVERIFY(!f->form->SearchForm()->isVisible());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_D, Qt::ControlModifier));
    QTRY_VERIFY(f->form->SearchForm()->isVisible());
}

void TKeyTableTest::ctrlFShowsFind()
{
    start();
    QVERIFY(openA());
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_F));
    QVERIFY(!f->form->Browser()->PageFind()->Dialog());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F, Qt::ControlModifier));
    QVERIFY(f->form->Browser()->PageFind()->Dialog());
    QTRY_VERIFY(f->form->Browser()->PageFind()->Dialog()->isVisible());
    f->form->Browser()->PageFind()->Dialog()->close();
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
    QVERIFY(!f->form->Sync());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    QVERIFY(f->form->Sync());
    QVERIFY(button->isChecked());
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    QVERIFY(!f->form->Sync());
    QVERIFY(!button->isChecked());
}

void TKeyTableTest::ctrlSAloneDoesNothing()
{
    start();
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_S, Qt::ControlModifier));
    QVERIFY(!f->form->Sync());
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
    QTRY_COMPARE(f->form->Browser()->WebBrowser()->width(), browserPanel->width());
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
        QTest::qWait(200);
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
    QVERIFY(!f->form->refreshEnabled());
    QVERIFY(MainFormFixture::pressReaches(Qt::Key_F5));

    QVERIFY(openA());
    QVERIFY(f->form->refreshEnabled());
    QSignalSpy done(f->form->Browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_F5));
    QVERIFY(done.wait(10000));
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

void TKeyTableTest::f10DropsDownBookmarks()
{
    start();
    auto *menu = f->form->findChild<QMenu *>(QStringLiteral("BmMenu"));
    QVERIFY(menu);
    bool shown = false;
    QTimer::singleShot(0, qApp, [&] {
        shown = QTest::qWaitFor([&] { return menu->isVisible(); }, 5000);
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
    QTest::newRow("Ctrl+] steps up") << int(Qt::Key_BracketRight) << 2 << 3;
    QTest::newRow("Ctrl+[ steps down") << int(Qt::Key_BracketLeft) << 2 << 1;
    QTest::newRow("Ctrl+] at 4") << int(Qt::Key_BracketRight) << 4 << 4;
    QTest::newRow("Ctrl+[ at 0") << int(Qt::Key_BracketLeft) << 0 << 0;
}

void TKeyTableTest::zoomLimits()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    start();
    QVERIFY(openA());
    f->form->SetZoom(from);
    QTRY_COMPARE(f->form->GetZoom(), from);
    QVERIFY(!MainFormFixture::pressReaches(key, Qt::ControlModifier));
    QTRY_COMPARE(f->form->GetZoom(), to);
    QTest::qWait(100);
    QCOMPARE(f->form->GetZoom(), to);
}

void TKeyTableTest::findFilesWindowKeysPassOn()
{
    start();
    QVERIFY(!MainFormFixture::pressReaches(Qt::Key_D, Qt::ControlModifier));
    TSearchForm *search = f->form->SearchForm();
    QTRY_VERIFY(search->isVisible());
    search->activateWindow();
    MainFormFixture::lastActive() = search;
    QVERIFY(QTest::qWaitForWindowActive(search));

    ModalWatch watch;
    watch.ignored = search->objectName();   // it is window-modal itself
    watch.arm();
    MainFormFixture::press(Qt::Key_W, Qt::ControlModifier);
    MainFormFixture::press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    MainFormFixture::press(Qt::Key_M, Qt::ControlModifier);
    MainFormFixture::press(Qt::Key_F1);
    MainFormFixture::press(Qt::Key_F5, Qt::AltModifier);
    QTest::qWait(200);
    QCOMPARE(watch.seen, QString());
    QVERIFY(f->form->FilePanel());
    QVERIFY(!f->form->Sync());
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
        syncAfter = f->form->Sync();
    });
    f->form->showOptions(0);
    QCOMPARE(watch.seen, QStringLiteral("OptionsForm"));
    QVERIFY(active);
    QVERIFY(filePanelAfter);
    QVERIFY(!syncAfter);
}

QTEST_MAIN(TKeyTableTest)
#include "tst_KeyTable.moc"
