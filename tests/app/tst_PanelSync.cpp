// SPDX-License-Identifier: GPL-3.0-or-later
// Panel synchronisation and the document watch on the real window (needs-display).
#include "tst_MainFormFixture.h"

#include "framework/NativeNames.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTreeView>

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

using namespace fixture;

class TPanelSyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void linkToOtherFolderMovesTree();
    void webAddressChangesNothing();
    void switchingSyncOffMovesOnce();
    void clickShownFileDoesNotReload();
    void rightClickSelectsWithoutOpening_data();
    void rightClickSelectsWithoutOpening();
    void monitor_data();
    void monitor();
    void foreignNameIsNotShown();
    void stuckFolderSaysSo();
    void oddNamesSyncedAndWatched_data();
    void oddNamesSyncedAndWatched();

private:
    void start(const QString &settings = QString());
    QString selectedName() const;
    QRect itemRect(const QString &name) const;
    void clickItem(const QString &name, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
    std::unique_ptr<MainFormFixture> f;
};

void TPanelSyncTest::init()
{
    f = std::make_unique<MainFormFixture>();
    QVERIFY(f->tmp.isValid());
}

void TPanelSyncTest::cleanup()
{
    f.reset();
}

void TPanelSyncTest::start(const QString &settings)
{
    f->writeSettings(settings);
    QVERIFY(f->create());
    QCOMPARE(f->form->DirList()->Directory(), f->docs);
    QTRY_VERIFY(f->form->fileListControl()->IndexOfName(QStringLiteral("a.htm")) >= 0);
}

QString TPanelSyncTest::selectedName() const
{
    return f->form->fileListControl()->SelectedName();
}

QRect TPanelSyncTest::itemRect(const QString &name) const
{
    TQuickFileList *list = f->form->fileListControl();
    const int row = list->IndexOfName(name);
    QAbstractItemView *view = list->CurrentView();
    return view->visualRect(view->model()->index(row, 0));
}

void TPanelSyncTest::clickItem(const QString &name, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    QWidget *viewport = f->form->fileListControl()->CurrentView()->viewport();
    const QPoint pos = itemRect(name).center();
    QTest::mousePress(viewport, button, mods, pos);
    QTest::mouseRelease(viewport, button, mods, pos);
    // The right button's release opens the popup menu: close it.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void TPanelSyncTest::linkToOtherFolderMovesTree()
{
    start(QStringLiteral("[Common]\nSync=1\n"));
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QCOMPARE(selectedName(), QStringLiteral("a.htm"));

    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    f->form->browser()->WebBrowser()->page()->runJavaScript(QStringLiteral("document.getElementById('toc').click()"));
    QVERIFY(done.wait(60000));
    const QString c = f->other + QStringLiteral("/c.htm");
    QCOMPARE(done.first().first().toString(), c);
    QCOMPARE(f->form->DirList()->Directory(), f->other);
    QCOMPARE(f->form->fileListControl()->Directory(), f->other + QLatin1Char('/'));
    QCOMPARE(selectedName(), QStringLiteral("c.htm"));
    QCOMPARE(f->form->SelectedFile(), c);
    // Selecting it did not open it a second time.
    QVERIFY(!done.wait(700)); // UNAVOIDABLE: a second load would end in the engine, unannounced
    QCOMPARE(done.size(), 1);
}

void TPanelSyncTest::webAddressChangesNothing()
{
    start(QStringLiteral("[Common]\nSync=1\n"));
    QVERIFY(f->open(f->doc(QStringLiteral("b.htm"))));
    QCOMPARE(selectedName(), QStringLiteral("b.htm"));
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    f->form->browser()->WebBrowser()->Navigate(QStringLiteral("data:text/html,<title>Web</title>web"));
    QVERIFY(done.wait(60000));
    QVERIFY(!done.first().first().toString().startsWith(QLatin1Char('/')));
    QCOMPARE(f->form->DirList()->Directory(), f->docs);
    QCOMPARE(selectedName(), QStringLiteral("b.htm"));
    QVERIFY(!done.wait(300)); // UNAVOIDABLE: a second load would end in the engine, unannounced
}

void TPanelSyncTest::switchingSyncOffMovesOnce()
{
    start(QStringLiteral("[Common]\nSync=1\n"));
    const QString c = f->other + QStringLiteral("/c.htm");
    QVERIFY(f->open(c));
    QCOMPARE(f->form->DirList()->Directory(), f->other);

    // The user browses elsewhere; switching sync off brings the tree back once.
    f->form->DirList()->ChangeDirectory(f->docs);
    QCOMPARE(f->form->fileListControl()->Directory(), f->docs + QLatin1Char('/'));
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    f->form->SetSync(false);
    QVERIFY(!f->child<QAction>("SyncBtn")->isChecked());
    QCOMPARE(f->form->DirList()->Directory(), f->other);
    QCOMPARE(selectedName(), QStringLiteral("c.htm"));

    // From now on navigations leave the file browser alone.
    f->form->DirList()->ChangeDirectory(f->docs);
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QVERIFY(f->open(c));
    QCOMPARE(f->form->DirList()->Directory(), f->docs);
    QCOMPARE(done.size(), 2);
}

void TPanelSyncTest::clickShownFileDoesNotReload()
{
    start();
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    clickItem(QStringLiteral("a.htm"));
    QVERIFY(done.wait(60000));
    // Opened once, not by both the click and the selection.
    QVERIFY(!done.wait(500)); // UNAVOIDABLE: a second load would end in the engine, unannounced
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.takeFirst().first().toString(), f->doc(QStringLiteral("a.htm")));

    clickItem(QStringLiteral("a.htm"));
    QVERIFY(!done.wait(700)); // UNAVOIDABLE: a reload would end in the engine, unannounced

    f->form->fileListControl()->CurrentView()->setFocus();
    QTest::keyClick(f->form->fileListControl()->CurrentView(), Qt::Key_Return);
    QVERIFY(done.wait(60000));
    QCOMPARE(done.takeFirst().first().toString(), f->doc(QStringLiteral("a.htm")));
    QVERIFY(!done.wait(300)); // UNAVOIDABLE: a second load would end in the engine, unannounced

    // Moving the selection with the keyboard opens the next file.
    QTest::keyClick(f->form->fileListControl()->CurrentView(), Qt::Key_Down);
    QVERIFY(done.wait(60000));
    QCOMPARE(done.takeFirst().first().toString(), f->doc(QStringLiteral("b.htm")));
}

void TPanelSyncTest::rightClickSelectsWithoutOpening_data()
{
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right click") << int(Qt::NoModifier) << false;
    QTest::newRow("Shift + right click") << int(Qt::ShiftModifier) << true;
}

void TPanelSyncTest::rightClickSelectsWithoutOpening()
{
    QFETCH(int, mods);
    QFETCH(bool, opens);
    start();
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    clickItem(QStringLiteral("b.htm"), Qt::RightButton, Qt::KeyboardModifiers(mods));
    QCOMPARE(selectedName(), QStringLiteral("b.htm"));
    if (opens) {
        QVERIFY(done.wait(60000));
        QCOMPARE(done.first().first().toString(), f->doc(QStringLiteral("b.htm")));
    } else {
        QVERIFY(!done.wait(700)); // UNAVOIDABLE: a load would end in the engine, unannounced
        QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("a.htm")));
    }
}

void TPanelSyncTest::monitor_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("EnableMonitor on") << true;
    QTest::newRow("EnableMonitor off") << false;
}

void TPanelSyncTest::monitor()
{
    QFETCH(bool, enabled);
    start(QStringLiteral("[Common]\nEnableMonitor=%1\n").arg(enabled ? 1 : 0));
    const QString a = f->doc(QStringLiteral("a.htm"));
    QVERIFY(f->open(a));
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);

    // Another file of the folder changes: nothing happens.
    QVERIFY(writeFile(f->doc(QStringLiteral("b.htm")), page(QStringLiteral("Page B2"))));
    QVERIFY(!done.wait(700)); // UNAVOIDABLE: the watch announces only the changes it acts on

    // An editor saves the document: a new file renamed over the old one.
    const QString temp = f->doc(QStringLiteral(".a.htm.swp"));
    QVERIFY(writeFile(temp, page(QStringLiteral("Page A2"))));
    {
        QFile file(temp);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    QVERIFY(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(a).constData()) == 0);
    if (enabled) {
        QVERIFY(done.wait(60000));
        QCOMPARE(done.first().first().toString(), a);
        QTRY_COMPARE(f->form->windowTitle(), QStringLiteral("Page A2 - Pagelens"));
        QVERIFY(!done.wait(700)); // UNAVOIDABLE: a second refresh would be unannounced
        QCOMPARE(done.size(), 1);
    } else {
        QVERIFY(!done.wait(1500)); // UNAVOIDABLE: the watch announces only the changes it acts on
        QCOMPARE(f->form->windowTitle(), QStringLiteral("Page A - Pagelens"));
    }
}

void TPanelSyncTest::foreignNameIsNotShown()
{
    // A Latin-1 name, as an old archive unpacks it.
    const int fd = ::open((QFile::encodeName(f->docs) + "/caf\xe9.htm").constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0 && ::write(fd, "<p>x</p>", 8) == 8 && ::close(fd) == 0);
    start();
    const QString name = NameFromNative(QByteArray("caf\xe9.htm"));
    QTRY_VERIFY(f->form->fileListControl()->IndexOfName(name) >= 0);
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    clickItem(name);
    auto *status = f->form->findChild<QLabel *>(QStringLiteral("StatusBar"));
    QVERIFY(status);
    QTRY_COMPARE(status->text(), QStringLiteral("'caf\uFFFD.htm' cannot be shown: its name is not valid UTF-8. "
                                                "Rename it to view it."));
    QVERIFY(!done.wait(700)); // UNAVOIDABLE: a load would end in the engine, unannounced
    // It is still the selected file for renaming and deleting.
    QCOMPARE(NativeName(f->form->SelectedFile()), QFile::encodeName(f->docs) + "/caf\xe9.htm");
}

namespace {

// A volume that stops answering after a few entries, until released.
struct TStuckVolume
{
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> looked{0};
    std::atomic<int> waiting{0};
};

TStuckVolume stuckVolume;

void stuckProbe(const QByteArray &, const char *name)
{
    if (!name || ++stuckVolume.looked != 10)
        return;
    ++stuckVolume.waiting;
    std::unique_lock<std::mutex> lock(stuckVolume.mutex);
    stuckVolume.released.wait(lock, [] { return stuckVolume.open; });
    --stuckVolume.waiting;
}

} // namespace

void TPanelSyncTest::stuckFolderSaysSo()
{
    const QString slow = f->tmp.filePath(QStringLiteral("slow"));
    for (int i = 0; i < 50; ++i)
        QVERIFY(writeFile(slow + QStringLiteral("/p%1.htm").arg(i), "x"));
    start();
    auto *status = f->form->findChild<QLabel *>(QStringLiteral("StatusBar"));
    f->form->fileListControl()->SetStallTimeout(200);
    SetFolderReadProbe(stuckProbe);
    QString said;
    // Runs while the list waits for the volume: the window answers meanwhile.
    QTimer::singleShot(0, f->form.get(), [&] {
        if (QTest::qWaitFor([&] { return status->text().contains("does not answer"); }, 60000))
            said = status->text();
        std::lock_guard<std::mutex> lock(stuckVolume.mutex);
        stuckVolume.open = true;
        stuckVolume.released.notify_all();
    });
    f->form->DirList()->ChangeDirectory(slow);
    SetFolderReadProbe(nullptr);
    QCOMPARE(said, QStringLiteral("'%1/' does not answer: the list shows what has been read so far.").arg(slow));
    QCOMPARE(f->form->fileListControl()->ItemCount(), 50);
    QCOMPARE(status->text(), QString()); // the read has ended
    QTRY_COMPARE(stuckVolume.waiting.load(), 0);
}

void TPanelSyncTest::oddNamesSyncedAndWatched_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("#") << "h#1.htm"
                       << "";
    QTest::newRow("#, anchor") << "h#1.htm"
                               << "end";
    QTest::newRow("two #") << "a#b#c.htm"
                           << "end";
    QTest::newRow("%41") << "p%41q.htm"
                         << "";
    QTest::newRow("%20") << "b%20c.htm"
                         << "end";
    QTest::newRow("blanks") << " two  blanks .htm"
                            << "";
}

void TPanelSyncTest::oddNamesSyncedAndWatched()
{
    // The shown document's folder and name come from the address whatever
    // the name holds: the file browser follows it and the watch sees it saved.
    QFETCH(QString, name);
    QFETCH(QString, anchor);
    const QString folder = f->tmp.filePath(QStringLiteral("odd"));
    const QString file = folder + QLatin1Char('/') + name;
    QVERIFY(writeFile(file, page(QStringLiteral("Odd"), QStringLiteral("<p id=\"end\">end</p>"))));
    QVERIFY(writeFile(folder + QStringLiteral("/h.htm"), page(QStringLiteral("Decoy"))));
    start(QStringLiteral("[Common]\nSync=1\nEnableMonitor=1\n"));
    QVERIFY(f->open(anchor.isEmpty() ? file : file + QLatin1Char('#') + anchor));
    QTRY_COMPARE(f->form->DirList()->Directory(), folder);
    QTRY_COMPARE(selectedName(), name);
    QCOMPARE(f->form->SelectedFile(), file);

    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    QVERIFY(writeFile(file, page(QStringLiteral("Odd again"))));
    {
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    QVERIFY(done.wait(60000));
    QTRY_COMPARE(f->form->windowTitle(), QStringLiteral("Odd again - Pagelens"));
}

QTEST_MAIN(TPanelSyncTest)
#include "tst_PanelSync.moc"
