// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's settings, layout and viewer face on the real window
// (needs-display).
#include "tst_MainFormFixture.h"

#include "controls/zSplit.h"
#include "framework/DockToolbar.h"

#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QToolBar>
#include <QToolButton>

#include <sys/inotify.h>
#include <unistd.h>

using namespace fixture;

class TMainFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void defaultsWithoutFile();
    void closingWritesCommonKeys();
    void closingReplacesTheFileOnce();
    void handMadeFileApplied();
    void flatButtonsOff();
    void missingLastDirKeepsCurrentFolder();
    void autoLoadUntouched();
    void layoutComesBack();
    void floatingToolbarComesBack();
    void imagePanelUntilFirstDocument();
    void captionAndCommandsAfterLoad();
    void firstDocumentKeepsKeyboardFocus();
    void filePanelRestoresWidth();
    void controlsHaveAccessibleNames();
    void focusChain_data();
    void focusChain();

private:
    QWidget *w(const char *name) const { return f->child<QWidget>(name); }
    static void drag(QWidget *splitter, const QPoint &delta);
    TIniFile savedIni() const { return TIniFile(f->iniPath); }
    std::unique_ptr<MainFormFixture> f;
};

void TMainFormTest::init()
{
    f = std::make_unique<MainFormFixture>();
    QVERIFY(f->tmp.isValid());
}

void TMainFormTest::cleanup()
{
    f.reset();
}

void TMainFormTest::drag(QWidget *splitter, const QPoint &delta)
{
    const QPoint start = splitter->rect().center();
    QTest::mousePress(splitter, Qt::LeftButton, {}, start);
    QTest::mouseMove(splitter, start + delta / 2);
    QTest::mouseMove(splitter, start + delta);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, start + delta);
}

void TMainFormTest::defaultsWithoutFile()
{
    QVERIFY(!QFile::exists(f->iniPath));
    QVERIFY(f->create());
    QVERIFY(f->form->FilePanel());
    QVERIFY(f->child<QAction>("FilePanelBtn")->isChecked());
    QVERIFY(f->form->Settings().closeOnEscape);
    QVERIFY(f->form->Settings().flatButtons);
    QVERIFY(f->child<QToolButton>("BackBtn")->autoRaise());
    QVERIFY(!f->form->sync());
    QCOMPARE(f->form->fileListControl()->Mask(), QStringLiteral("*.gif;*.htm;*.html;*.jpe;*.jpeg;*.jpg"));
    QCOMPARE(f->form->Settings().mask, QStringLiteral("*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;"));
    QCOMPARE(w("FileLayoutPanel")->width(), 156);
    QCOMPARE(w("DirPanel")->height(), 168);
    QCOMPARE(f->form->windowTitle(), QStringLiteral("Pagelens"));
    // The menu says what the list shows: Details on, sorted by name.
    QVERIFY(f->form->fileListControl()->Details());
    QVERIFY(f->child<QAction>("DetailsItem")->isChecked());
    QVERIFY(f->child<QAction>("ByNameItem")->isChecked());
}

void TMainFormTest::closingWritesCommonKeys()
{
    QVERIFY(f->create());
    f->closeAndDestroy();
    QVERIFY(QFile::exists(f->iniPath));
    const TIniFile ini = savedIni();
    QStringList keys = ini.ReadSection(QStringLiteral("Common"));
    const QStringList expected{"CloseOnEscape", "FlatButtons", "WDiv",       "HDiv",           "OfflineMode",
                               "SilentMode",    "Sync",        "ShowHS",     "ExecLocalFiles", "ExecExts",
                               "BmView",        "Mailer",      "PhoneLinks", "EnableMonitor"};
    for (const QString &key : expected)
        QVERIFY2(keys.contains(key), qPrintable(key));
    QVERIFY(!keys.contains(QStringLiteral("Charset")));
    QCOMPARE(ini.ReadString("Common", "WDiv", ""), QStringLiteral("156"));
    QCOMPARE(ini.ReadString("Common", "HDiv", ""), QStringLiteral("168"));
    QCOMPARE(ini.ReadString("Common", "CloseOnEscape", ""), QStringLiteral("1"));
    QCOMPARE(ini.ReadString("Common", "FlatButtons", ""), QStringLiteral("1"));
    QCOMPARE(ini.ReadString("Common", "Sync", ""), QStringLiteral("0"));
    QCOMPARE(ini.ReadString("Toolbar", "Rev", ""), QStringLiteral("2"));
    QCOMPARE(ini.ReadString("Toolbar", "DockedTo", ""), QStringLiteral("TopDock"));
    QVERIFY(!ini.ReadString("TMainForm", "NormPos", "").isEmpty());
}

void TMainFormTest::closingReplacesTheFileOnce()
{
    // All save steps go into one replacement: separate ones let a kill
    // between them leave sections of two runs side by side.
    f->writeSettings(QStringLiteral("[Common]\nSync=1\n[Other]\nKept=yes\n"));
    QVERIFY(f->create());
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(f->tmp.path()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE)
            >= 0);
    f->closeAndDestroy();
    // The events of the close are queued by now: read them without waiting.
    QStringList replaced;
    QByteArray buffer(65536, Qt::Uninitialized);
    for (ssize_t n; (n = ::read(watch, buffer.data(), size_t(buffer.size()))) > 0;) {
        for (ssize_t off = 0; off < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer.constData() + off);
            if ((e->mask & IN_MOVED_TO) && e->len > 0)
                replaced << QString::fromUtf8(e->name);
            off += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    ::close(watch);
    QCOMPARE(replaced, QStringList{QStringLiteral("Pagelens.ini")});
    const TIniFile ini = savedIni();
    QCOMPARE(ini.ReadString("Common", "Sync", ""), QStringLiteral("1"));
    QCOMPARE(ini.ReadString("Other", "Kept", ""), QStringLiteral("yes"));
    QCOMPARE(ini.ReadString("Toolbar", "Rev", ""), QStringLiteral("2"));
    QVERIFY(!ini.ReadString("TMainForm", "NormPos", "").isEmpty());
    QVERIFY(!ini.ReadString("ColWidths", "clName", "").isEmpty());
}

void TMainFormTest::handMadeFileApplied()
{
    f->writeSettings(QStringLiteral("[Common]\nWDiv=0x100\nHDiv=$C8\nSync=2\nCharset=0\n"));
    QVERIFY(f->create());
    QCOMPARE(w("FileLayoutPanel")->width(), 256);
    QCOMPARE(w("DirPanel")->height(), 200);
    QVERIFY(f->form->sync());
    QVERIFY(f->child<QAction>("SyncBtn")->isChecked());
    QCOMPARE(f->form->DirList()->Directory(), f->docs);
    f->closeAndDestroy();
    const TIniFile ini = savedIni();
    QCOMPARE(ini.ReadString("Common", "Sync", ""), QStringLiteral("1"));
    QCOMPARE(ini.ReadString("Common", "WDiv", ""), QStringLiteral("256"));
    QCOMPARE(ini.ReadString("Common", "HDiv", ""), QStringLiteral("200"));
    QCOMPARE(ini.ReadString("Common", "Charset", ""), QStringLiteral("0")); // read, never written
    QCOMPARE(ini.ReadString("File", "LastDir", ""), f->docs);
}

void TMainFormTest::flatButtonsOff()
{
    f->writeSettings(QStringLiteral("[Common]\nFlatButtons=0\n"));
    QVERIFY(f->create());
    for (const char *name : {"FilePanelBtn", "BackBtn", "ForwardBtn", "RefreshBtn", "FontSizeBtn", "BookmarksBtn",
                             "FindBtn", "SearchBtn", "OptionsBtn", "HelpBtn"}) {
        auto *button = f->child<QToolButton>(name);
        QVERIFY2(button, name);
        QVERIFY2(!button->autoRaise(), name);
    }
    for (const char *name : {"S1", "S2", "S3", "S4", "S5", "S6", "S7"}) {
        auto *gap = f->child<QFrame>(name);
        QVERIFY2(gap, name);
        QCOMPARE(gap->frameShape(), QFrame::NoFrame);
    }
    f->form->SetFlatButtons(true);
    for (const char *name : {"S1", "S2", "S3", "S6"})
        QCOMPARE(f->child<QFrame>(name)->frameShape(), QFrame::VLine);
    for (const char *name : {"S4", "S5", "S7"})
        QCOMPARE(f->child<QFrame>(name)->frameShape(), QFrame::NoFrame);
    QVERIFY(f->child<QToolButton>("HelpBtn")->autoRaise());
    f->closeAndDestroy();
    QCOMPARE(savedIni().ReadString("Common", "FlatButtons", ""), QStringLiteral("1"));
}

void TMainFormTest::missingLastDirKeepsCurrentFolder()
{
    const QString current = QDir::currentPath();
    f->writeSettings(QStringLiteral("[File]\nLastDir=%1/gone\n").arg(f->tmp.path()), false);
    QVERIFY(f->create());
    QCOMPARE(f->form->DirList()->Directory(), current);
    f->closeAndDestroy();
    QCOMPARE(savedIni().ReadString("File", "LastDir", ""), current);
}

void TMainFormTest::autoLoadUntouched()
{
    const QString autoLoad = f->doc(QStringLiteral("b.htm")) + QStringLiteral("#part");
    f->writeSettings(QStringLiteral("[File]\nAutoLoad = %1\n").arg(autoLoad), false);
    for (int run = 0; run < 2; ++run) {
        QVERIFY(f->create());
        QCOMPARE(f->form->Settings().autoLoad, autoLoad);
        f->closeAndDestroy();
        QCOMPARE(savedIni().ReadString("File", "AutoLoad", ""), autoLoad);
    }
}

void TMainFormTest::layoutComesBack()
{
    f->writeSettings(QString());
    QVERIFY(f->create());
    QWidget *filePanel = w("FileLayoutPanel");
    QWidget *dirPanel = w("DirPanel");
    drag(w("VSplitter"), QPoint(60, 0));
    QTRY_COMPARE(filePanel->width(), 216);
    drag(w("HSplitter"), QPoint(0, -30));
    QTRY_COMPARE(dirPanel->height(), 198);

    auto *toolbar = f->form->findChild<QToolBar *>(QStringLiteral("Toolbar"));
    QVERIFY(toolbar);
    f->form->addToolBar(Qt::LeftToolBarArea, toolbar);
    QCOMPARE(f->form->toolBarArea(toolbar), Qt::LeftToolBarArea);

    const QRect placed(60, 70, 820, 600);
    f->form->setGeometry(placed);
    QTRY_COMPARE(f->form->geometry(), placed);
    QTRY_COMPARE(filePanel->width(), 216);
    f->closeAndDestroy();

    const TIniFile ini = savedIni();
    QCOMPARE(ini.ReadString("Common", "WDiv", ""), QStringLiteral("216"));
    QCOMPARE(ini.ReadString("Common", "HDiv", ""), QStringLiteral("198"));
    QCOMPARE(ini.ReadString("Toolbar", "DockedTo", ""), QStringLiteral("LeftDock"));
    QCOMPARE(ini.ReadString("TMainForm", "NormPos", ""), QStringLiteral("60,70,880,670"));

    QVERIFY(f->create());
    QTRY_COMPARE(f->form->geometry(), placed);
    toolbar = f->form->findChild<QToolBar *>(QStringLiteral("Toolbar"));
    QCOMPARE(f->form->toolBarArea(toolbar), Qt::LeftToolBarArea);
    QVERIFY(!toolbar->isFloating());
    QCOMPARE(w("FileLayoutPanel")->width(), 216);
    QCOMPARE(w("DirPanel")->height(), 198);
}

void TMainFormTest::floatingToolbarComesBack()
{
    f->writeSettings(QString());
    QVERIFY(f->create());
    auto *toolbar = f->form->findChild<QToolBar *>(QStringLiteral("Toolbar"));
    DockToolbar::Float(f->form.get(), toolbar, QPoint(300, 240));
    QTRY_VERIFY(toolbar->isFloating());
    QTRY_COMPARE(toolbar->pos(), QPoint(300, 240));
    f->closeAndDestroy();
    const TIniFile ini = savedIni();
    QCOMPARE(ini.ReadString("Toolbar", "DockedTo", ""), QStringLiteral("+"));
    QCOMPARE(ini.ReadString("Toolbar", "FloatLeft", ""), QStringLiteral("300"));
    QCOMPARE(ini.ReadString("Toolbar", "FloatTop", ""), QStringLiteral("240"));

    QVERIFY(f->create());
    toolbar = f->form->findChild<QToolBar *>(QStringLiteral("Toolbar"));
    QTRY_VERIFY(toolbar->isFloating());
    QTRY_VERIFY(toolbar->isVisible());
    QTRY_COMPARE(toolbar->pos(), QPoint(300, 240));

    // Docked again at the top, it stays there.
    f->form->addToolBar(Qt::TopToolBarArea, toolbar);
    f->closeAndDestroy();
    QVERIFY(f->create());
    toolbar = f->form->findChild<QToolBar *>(QStringLiteral("Toolbar"));
    QVERIFY(!toolbar->isFloating());
    QCOMPARE(f->form->toolBarArea(toolbar), Qt::TopToolBarArea);
}

void TMainFormTest::imagePanelUntilFirstDocument()
{
    f->writeSettings(QString());
    QVERIFY(f->create());
    QWidget *image = w("ImgPanel");
    QWidget *view = f->form->browser()->WebBrowser();
    QVERIFY(image);
    QVERIFY(image->isVisible());
    QVERIFY(!view->isVisible());
    QVERIFY(!f->form->browser()->BrowserInFront());
    QCOMPARE(image->size(), w("BrowserPanel")->size());

    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QVERIFY(f->form->browser()->BrowserInFront());
    QVERIFY(view->isVisible());
    QVERIFY(!image->isVisible());
    QCOMPARE(view->size(), w("BrowserPanel")->size());
}

void TMainFormTest::captionAndCommandsAfterLoad()
{
    f->writeSettings(QString());
    QVERIFY(f->create());
    for (const char *name : {"RefreshBtn", "FontSizeBtn", "FindBtn", "BackBtn", "ForwardBtn"}) {
        QVERIFY2(!f->child<QToolButton>(name)->isEnabled(), name);
    }
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QTRY_COMPARE(f->form->windowTitle(), QStringLiteral("Page A - Pagelens"));
    for (const char *name : {"RefreshBtn", "FontSizeBtn", "FindBtn"}) {
        QVERIFY2(f->child<QToolButton>(name)->isEnabled(), name);
    }
    QVERIFY(!f->child<QToolButton>("BackBtn")->isEnabled());
    QVERIFY(f->open(f->doc(QStringLiteral("b.htm"))));
    QTRY_COMPARE(f->form->windowTitle(), QStringLiteral("Page B - Pagelens"));
    QVERIFY(f->child<QToolButton>("BackBtn")->isEnabled());
    QVERIFY(!f->child<QToolButton>("ForwardBtn")->isEnabled());
    QVERIFY(f->child<QToolButton>("RefreshBtn")->isEnabled());
}

void TMainFormTest::firstDocumentKeepsKeyboardFocus()
{
    f->writeSettings(QString());
    QVERIFY(f->create());
    QVERIFY(f->fileListFocus());
    // Not through the fixture's open(), which would hand the focus back itself.
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(f->form->OpenDocument(f->doc(QStringLiteral("a.htm"))));
    QVERIFY(done.wait(60000));
    QTRY_COMPARE(QApplication::activeWindow(), f->form.get());
    QTRY_VERIFY(QApplication::focusWidget() == f->focus() && f->fileListFocus());
}

void TMainFormTest::filePanelRestoresWidth()
{
    f->writeSettings(QString());
    QVERIFY(f->create());
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QWidget *filePanel = w("FileLayoutPanel");
    drag(w("VSplitter"), QPoint(40, 0));
    QTRY_COMPARE(filePanel->width(), 196);

    f->form->SetFilePanel(false);
    QVERIFY(!filePanel->isVisible());
    QVERIFY(!w("VSplitter")->isVisible());
    QTRY_COMPARE(w("BrowserPanel")->width(), w("MainPanel")->width());
    QTRY_VERIFY(f->browserFocus());
    QVERIFY(!f->child<QAction>("FilePanelBtn")->isChecked());

    f->form->SetFilePanel(true);
    QVERIFY(filePanel->isVisible());
    QTRY_COMPARE(filePanel->width(), 196);
    QCOMPARE(w("BrowserPanel")->x(), 200);
    QVERIFY(f->child<QAction>("FilePanelBtn")->isChecked());

    // Hidden at exit, the width is still the one saved.
    f->form->SetFilePanel(false);
    f->closeAndDestroy();
    QCOMPARE(savedIni().ReadString("Common", "WDiv", ""), QStringLiteral("196"));
}

namespace {

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The control a focus widget belongs to: the web view for its render widget,
// the list for its inner view.
QString controlOf(QWidget *focus, TMainForm *form)
{
    for (QWidget *w = focus; w && w != form; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name == QLatin1String("WebBrowser") || name == QLatin1String("FileList")
            || name == QLatin1String("DirListBox") || name == QLatin1String("DriveComboBox")
            || name == QLatin1String("BmListBox"))
            return name;
    }
    return focus ? QStringLiteral("<%1>").arg(QString::fromLatin1(focus->metaObject()->className()))
                 : QStringLiteral("<none>");
}

} // namespace

void TMainFormTest::controlsHaveAccessibleNames()
{
    f->writeSettings(QString());
    QVERIFY(f->create());
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QStringList unnamed;
    const QList<QWidget *> widgets = f->form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->window() != f->form.get())
            continue;
        const bool focusable = widget->focusPolicy() & Qt::TabFocus;
        const bool control = focusable || qobject_cast<QToolButton *>(widget) || qobject_cast<TzSplitter *>(widget)
                             || widget->objectName() == QLatin1String("StatusBar");
        // The page's render widget speaks for the page; the view carries the name.
        if (!control || widget->inherits("QQuickWidget"))
            continue;
        if (accessibleName(widget).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                   widget->objectName());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    QCOMPARE(accessibleName(f->child<QToolButton>("FilePanelBtn")), QStringLiteral("File browser on/off"));
    QCOMPARE(accessibleName(f->child<QToolButton>("BookmarksBtn")), QStringLiteral("Bookmarks"));
    QCOMPARE(accessibleName(f->form->fileListControl()), QStringLiteral("File list"));
}

void TMainFormTest::focusChain_data()
{
    QTest::addColumn<bool>("bookmarkPanel");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("folder tree") << false
                                 << QStringList{"FileList", "DirListBox", "DriveComboBox", "WebBrowser", "FileList"};
    QTest::newRow("bookmark panel") << true << QStringList{"FileList", "BmListBox", "WebBrowser", "FileList"};
}

void TMainFormTest::focusChain()
{
    QFETCH(bool, bookmarkPanel);
    QFETCH(QStringList, order);
    f->writeSettings(QStringLiteral("[Common]\nBmView=%1\n").arg(bookmarkPanel ? 1 : 0));
    QVERIFY(f->create());
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    f->form->fileListControl()->setFocus();
    QTRY_COMPARE(controlOf(f->focus(), f->form.get()), order.first());

    // F6 walks every control and comes back round.
    QStringList seen{controlOf(f->focus(), f->form.get())};
    for (int i = 1; i < order.size(); ++i) {
        MainFormFixture::press(Qt::Key_F6);
        QTRY_VERIFY(controlOf(f->focus(), f->form.get()) != seen.last() || seen.last() == order.at(i));
        seen << controlOf(f->focus(), f->form.get());
    }
    QCOMPARE(seen, order);

    // Tab takes the same way up to the document.
    f->form->fileListControl()->setFocus();
    QTRY_COMPARE(controlOf(f->focus(), f->form.get()), order.first());
    seen = QStringList{order.first()};
    for (int i = 1; i < order.size() - 1; ++i) {
        MainFormFixture::press(Qt::Key_Tab);
        QTRY_VERIFY(controlOf(f->focus(), f->form.get()) != seen.last());
        seen << controlOf(f->focus(), f->form.get());
    }
    QCOMPARE(seen, order.mid(0, order.size() - 1));
}

QTEST_MAIN(TMainFormTest)
#include "tst_MainForm.moc"
