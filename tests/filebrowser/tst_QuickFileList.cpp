// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/qFL.h"
#include "framework/IniFile.h"

#include "StuckVolume.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QScrollBar>

#include <atomic>
#include <optional>

#include <sys/stat.h>

class TQuickFileListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sortsAndHeaderClick();
    void maskReadsBackSorted();
    void selectionAndSelectedFile();
    void clickOrder();
    void rightClickAndPopup();
    void sameDirectoryDoesNotRescan();
    void requestDuringScanRescans();
    void viewSwitchKeepsItems();
    void typeNamesFilledAfterFirstScreen();
    void enterOpensSelectedFile();
    void columnWidthsSettings();
    void hiddenFollowsShowHidden();
    void outsideChangeKeepsThePlace();
    void listViewShowsWholeNames();
    void stuckVolumeShowsWhatItHas();
    void renameThenRefreshSorts();
    void renamedFromOutsideStaysSelected();
    void slowNewFolderOpensAtItsTop();
    void leavingAStuckVolume();

private:
    bool writeFile(const QString &name, const QByteArray &data = "x");
    QStringList names() const;
    QPoint rowCenter(int row) const;
    std::optional<QTemporaryDir> m_dir;
    std::optional<TQuickFileList> m_list;
};

bool TQuickFileListTest::writeFile(const QString &name, const QByteArray &data)
{
    QFile f(m_dir->filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QStringList TQuickFileListTest::names() const
{
    QStringList result;
    for (int i = 0; i < m_list->ItemCount(); ++i)
        result << m_list->Record(i)->Name();
    return result;
}

QPoint TQuickFileListTest::rowCenter(int row) const
{
    QAbstractItemView *view = m_list->CurrentView();
    return view->visualRect(view->model()->index(row, 0)).center();
}

void TQuickFileListTest::init()
{
    m_dir.emplace();
    QVERIFY(writeFile("A.HTM") && writeFile("b.htm", "bb") && writeFile("C.htm", "ccc") && writeFile("d.txt"));
    m_list.emplace();
    m_list->SetDirWatchEnable(false);
    m_list->resize(500, 300);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(&*m_list));
}

void TQuickFileListTest::cleanup()
{
    m_list.reset();
    m_dir.reset();
}

void TQuickFileListTest::sortsAndHeaderClick()
{
    m_list->SetMask("*.htm");
    m_list->SetDirectory(m_dir->path());
    QCOMPARE(m_list->Directory(), m_dir->path() + "/");
    // Case-sensitive volume: names as stored.
    QCOMPARE(names(), (QStringList{"A.HTM", "b.htm", "C.htm"}));
    QCOMPARE(m_list->ColumnCaption(clName), QStringLiteral("Name+"));
    QCOMPARE(m_list->ItemIndex(), -1);
    QSignalSpy sorted(&*m_list, &TQuickFileList::OnSort);
    QHeaderView *header = m_list->ReportView()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(clName) + 10, header->height() / 2));
    QCOMPARE(sorted.count(), 1);
    QCOMPARE(names(), (QStringList{"C.htm", "b.htm", "A.HTM"}));
    QCOMPARE(m_list->ColumnCaption(clName), QStringLiteral("Name-"));
    QCOMPARE(header->model()->headerData(clName, Qt::Horizontal).toString(), QStringLiteral("Name-"));
    // Another column keeps the direction: largest first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(clSize) + 10, header->height() / 2));
    QCOMPARE(names(), (QStringList{"C.htm", "b.htm", "A.HTM"}));
    QCOMPARE(m_list->ColumnCaption(clSize), QStringLiteral("Size-"));
    QCOMPARE(m_list->ColumnCaption(clName), QStringLiteral("Name"));
    m_list->SetInvertSort(false);
    m_list->SetSortColumn(clSize);
    QCOMPARE(names(), (QStringList{"A.HTM", "b.htm", "C.htm"}));
    QCOMPARE(m_list->ReportView()->model()->index(0, clSize).data().toString(), QStringLiteral("1"));
}

void TQuickFileListTest::maskReadsBackSorted()
{
    m_list->SetMask("*.HTM, *.gif");
    QCOMPARE(m_list->Mask(), QStringLiteral("*.gif;*.htm"));
    m_list->SetDirectory(m_dir->path());
    QCOMPARE(m_list->ItemCount(), 3);
    m_list->SetMask("");
    QCOMPARE(m_list->Mask(), QStringLiteral("*"));
    QCOMPARE(m_list->ItemCount(), 4);
}

void TQuickFileListTest::selectionAndSelectedFile()
{
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath("pipe.htm")), 0600), 0);
    m_list->SetMask("*.htm");
    m_list->SetShowHidden(true);
    m_list->SetDisplayDirectory(true);
    m_list->SetDirectory(m_dir->path());
    QCOMPARE(names(), (QStringList{"sub", "A.HTM", "b.htm", "C.htm", "pipe.htm"}));
    QSignalSpy changed(&*m_list, &TCustomQuickListView::OnItemIndexChange);
    m_list->SelectItem(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    m_list->SelectItem(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_list->SelectedFile(), m_dir->path() + "/b.htm");
    m_list->SelectItem(0);
    QCOMPARE(m_list->SelectedName(), QStringLiteral("sub"));
    QCOMPARE(m_list->SelectedFile(), QString()); // a folder is never acted on
    m_list->SelectItem(4);
    QCOMPARE(m_list->SelectedFile(), QString()); // nor a FIFO
    QCOMPARE(m_list->SelectedPath(), m_dir->path() + "/pipe.htm");
    QCOMPARE(m_list->IndexOfName("b.htm"), 2);
    QCOMPARE(m_list->IndexOfName("B.HTM"), -1); // exact on a case-sensitive volume
    // A rescan of the same folder keeps the selection and reports no change of item.
    changed.clear();
    m_list->Rescan();
    QCOMPARE(m_list->ItemIndex(), 4);
    QCOMPARE(changed.count(), 0);
    m_list->SelectItem(0);
    QCOMPARE(changed.count(), 1);
}

void TQuickFileListTest::clickOrder()
{
    m_list->SetDirectory(m_dir->path());
    QStringList order;
    connect(&*m_list, &TCustomQuickListView::OnItemIndexChange, this,
            [&order](int i) { order << QStringLiteral("index %1").arg(i); });
    connect(&*m_list, &TCustomQuickListView::OnMouseUp, this, [&order] { order << "up"; });
    connect(&*m_list, &TCustomQuickListView::OnClick, this, [&order] { order << "click"; });
    QWidget *viewport = m_list->CurrentView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCenter(1));
    QCOMPARE(order, (QStringList{"index 1", "up", "click"}));
    order.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCenter(1));
    QCOMPARE(order, (QStringList{"up", "click"}));
}

void TQuickFileListTest::rightClickAndPopup()
{
    m_list->SetDirectory(m_dir->path());
    QMenu menu;
    menu.addAction("R&efresh directory");
    m_list->SetPopupMenu(&menu);
    QSignalSpy shown(&menu, &QMenu::aboutToShow);
    bool flagAtChange = false;
    connect(&*m_list, &TCustomQuickListView::OnItemIndexChange, this,
            [&] { flagAtChange = m_list->RightButtonDown(); });
    QWidget *viewport = m_list->CurrentView()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, rowCenter(2));
    QVERIFY(flagAtChange);
    QVERIFY(!m_list->RightButtonDown());
    QCOMPARE(shown.count(), 0); // not on the press
    QTest::mouseRelease(viewport, Qt::RightButton, {}, rowCenter(2));
    QCOMPARE(shown.count(), 1);
    menu.close();
    // A handler of the release may keep the menu closed (Ctrl + right click).
    connect(&*m_list, &TCustomQuickListView::OnMouseUp, this, [&](Qt::MouseButton, Qt::KeyboardModifiers m) {
        if (m & Qt::ControlModifier)
            m_list->SetPopupEnabled(false);
    });
    QTest::mouseClick(viewport, Qt::RightButton, Qt::ControlModifier, rowCenter(1));
    QCOMPARE(shown.count(), 1);
}

void TQuickFileListTest::sameDirectoryDoesNotRescan()
{
    m_list->SetDirectory(m_dir->path());
    QSignalSpy rescans(&*m_list, &TQuickFileList::OnRescanned);
    m_list->SetDirectory(m_dir->path() + "/");
    QCOMPARE(rescans.count(), 0);
    m_list->RefreshFileList(m_dir->path());
    QCOMPARE(rescans.count(), 1);
}

void TQuickFileListTest::requestDuringScanRescans()
{
    QTemporaryDir big;
    for (int i = 0; i < 2000; ++i) {
        QFile f(big.filePath(QStringLiteral("f%1.txt").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    m_list->SetScanYieldInterval(0);
    // The read of the big folder holds at its 100th entry, so the request
    // arrives while it runs, as a tree click would, however fast the machine.
    stuckVolume.arm(100);
    SetFolderReadProbe(stuckProbe);
    QTimer::singleShot(0, &*m_list, [this] {
        m_list->SetDirectory(m_dir->path());
        stuckVolume.release();
    });
    m_list->SetDirectory(big.path());
    SetFolderReadProbe(nullptr);
    QCOMPARE(m_list->Directory(), m_dir->path() + "/");
    QCOMPARE(m_list->ItemCount(), 4);
    QVERIFY(!m_list->Busy());
}

void TQuickFileListTest::viewSwitchKeepsItems()
{
    m_list->SetDirectory(m_dir->path());
    m_list->SelectItem(1);
    m_list->SetDetails(false);
    QCOMPARE(m_list->ViewStyle(), int(vsList));
    QCOMPARE(m_list->ItemCount(), 4);
    QCOMPARE(m_list->ItemIndex(), 1);
    m_list->SetViewStyle(vsIcon);
    QCOMPARE(m_list->ItemIndex(), 1);
    m_list->SetDetails(true);
    QCOMPARE(m_list->ItemIndex(), 1);
}

void TQuickFileListTest::typeNamesFilledAfterFirstScreen()
{
    m_list->SetDirectory(m_dir->path());
    QTRY_VERIFY(m_list->TypesComplete());
    const QString html = QMimeDatabase().mimeTypeForName("text/html").comment();
    QCOMPARE(m_list->Record(m_list->IndexOfName("b.htm"))->TypeName(), html);
    QCOMPARE(m_list->ReportView()->model()->index(m_list->IndexOfName("b.htm"), clType).data().toString(), html);
    // Sorting by type needs every type at once.
    m_list->SetSortColumn(clType);
    QVERIFY(m_list->TypesComplete());
}

void TQuickFileListTest::enterOpensSelectedFile()
{
    m_list->SetDirectory(m_dir->path());
    QSignalSpy open(&*m_list, &TQuickFileList::OnOpenRequest);
    m_list->SelectItem(m_list->IndexOfName("C.htm"));
    m_list->CurrentView()->setFocus();
    QTest::keyClick(m_list->CurrentView(), Qt::Key_Return);
    QCOMPARE(open.count(), 1);
    QCOMPARE(open.at(0).at(0).toString(), m_dir->path() + "/C.htm");
}

void TQuickFileListTest::columnWidthsSettings()
{
    const QString path = m_dir->filePath("Pagelens.ini");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[ColWidths]\nclName=-20\nclSize=77\n");
    }
    TIniFile ini(path);
    m_list->LoadColumnWidths(ini, "ColWidths");
    QCOMPARE(m_list->ColumnWidth(clName), 150);
    QCOMPARE(m_list->ColumnWidth(clSize), 77);
    QCOMPARE(m_list->ColumnWidth(clDate), 100);
    m_list->SetColumnWidth(clType, 99);
    m_list->SaveColumnWidths(ini, "ColWidths");
    QVERIFY(ini.UpdateFile());
    TIniFile again(path);
    QCOMPARE(again.ReadInteger("ColWidths", "clType", 0), 99);
    QCOMPARE(again.ReadInteger("ColWidths", "clName", 0), 150);
}

void TQuickFileListTest::hiddenFollowsShowHidden()
{
    QVERIFY(writeFile(".secret.htm"));
    m_list->SetDirectory(m_dir->path());
    QCOMPARE(m_list->IndexOfName(".secret.htm"), -1);
    m_list->SetShowHidden(true);
    QVERIFY(m_list->IndexOfName(".secret.htm") >= 0);
}

void TQuickFileListTest::outsideChangeKeepsThePlace()
{
    QTemporaryDir big;
    for (int i = 0; i < 2000; ++i) {
        QFile f(big.filePath(QStringLiteral("f%1.htm").arg(i, 4, 10, QLatin1Char('0'))));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QApplication::setKeyboardInputInterval(60000); // type-ahead may span the rescan
    m_list->SetDirWatchEnable(true);
    m_list->SetDirectory(big.path());
    QTreeView *view = m_list->ReportView();
    view->scrollTo(m_list->Model()->index(1000, 0), QAbstractItemView::PositionAtTop);
    m_list->SelectItem(1005);
    auto topName = [&] { return m_list->Record(view->indexAt(QPoint(2, 2)).row())->Name(); };
    QCOMPARE(topName(), QStringLiteral("f1000.htm"));
    const int scroll = view->verticalScrollBar()->value();
    QSignalSpy resets(m_list->Model(), &QAbstractItemModel::modelReset);
    QSignalSpy itemChanges(&*m_list, &TCustomQuickListView::OnItemIndexChange);

    // From outside: two new files above the place, one gone above it, one written below.
    QFile grown(big.filePath("f1500.htm"));
    QVERIFY(grown.open(QIODevice::WriteOnly) && grown.write("more") == 4);
    grown.close();
    QVERIFY(QFile(big.filePath("a-new.htm")).open(QIODevice::WriteOnly)
            && QFile(big.filePath("b-new.htm")).open(QIODevice::WriteOnly) && QFile::remove(big.filePath("f0001.htm")));
    QTRY_VERIFY_WITH_TIMEOUT(m_list->IndexOfName("b-new.htm") >= 0 && m_list->IndexOfName("f0001.htm") < 0
                                 && m_list->Record(m_list->IndexOfName("f1500.htm"))->Size() == 4,
                             60000);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(topName(), QStringLiteral("f1000.htm"));
    QVERIFY(view->verticalScrollBar()->value() > scroll); // one row more above
    QCOMPARE(m_list->SelectedName(), QStringLiteral("f1005.htm"));
    QCOMPARE(m_list->Record(view->currentIndex().row())->Name(), QStringLiteral("f1005.htm"));
    QCOMPARE(itemChanges.count(), 0);

    // Type-ahead goes on where it was.
    view->setFocus();
    QTest::keyClicks(view, "f15");
    QVERIFY(m_list->SelectedName().startsWith("f15"));
    QVERIFY(QFile(big.filePath("c-new.htm")).open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(m_list->IndexOfName("c-new.htm") >= 0, 60000);
    QTest::keyClicks(view, "7");
    QCOMPARE(m_list->SelectedName(), QStringLiteral("f1570.htm"));

    // The selected file deleted while the user looks elsewhere: the view stays there.
    view->scrollTo(m_list->Model()->index(m_list->IndexOfName("f0200.htm"), 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(topName(), QStringLiteral("f0200.htm"));
    QVERIFY(QFile::remove(big.filePath("f1570.htm")));
    QTRY_VERIFY_WITH_TIMEOUT(m_list->IndexOfName("f1570.htm") < 0, 60000);
    QCOMPARE(topName(), QStringLiteral("f0200.htm"));
    QCOMPARE(m_list->ItemIndex(), -1);
}

void TQuickFileListTest::listViewShowsWholeNames()
{
    QVERIFY(writeFile("a-name-much-longer-than-the-last-one.htm"));
    m_list->SetDirectory(m_dir->path());
    m_list->SetDetails(false);
    QListView *view = m_list->IconView();
    const QFontMetrics fm(view->font());
    auto wholeNames = [&] {
        for (int row = 0; row < m_list->ItemCount(); ++row) {
            const QString &name = m_list->Record(row)->Name();
            const int shown = view->visualRect(m_list->Model()->index(row, 0)).width();
            if (shown < fm.horizontalAdvance(name) + view->iconSize().width())
                return name;
        }
        return QString();
    };
    QCOMPARE(wholeNames(), QString());
    // A longer name that comes with a rescan widens them all.
    QVERIFY(writeFile("an-even-longer-name-that-comes-with-a-rescan-of-the-folder.htm"));
    m_list->Rescan();
    QCOMPARE(wholeNames(), QString());
}

void TQuickFileListTest::stuckVolumeShowsWhatItHas()
{
    QTemporaryDir slow;
    for (int i = 0; i < 300; ++i)
        QVERIFY(QFile(slow.filePath(QStringLiteral("n%1.htm").arg(i))).open(QIODevice::WriteOnly));
    stuckVolume.arm(100);
    SetFolderReadProbe(stuckProbe);
    m_list->SetStallTimeout(200);
    QSignalSpy stalled(&*m_list, &TQuickFileList::OnScanStalled);
    int shownWhileStuck = -1;
    bool servedEvents = false;
    // Runs inside the list's read: the window goes on while the volume is stuck.
    QTimer::singleShot(0, &*m_list, [&] {
        servedEvents = true;
        if (stalled.wait(60000) && QTest::qWaitFor([&] { return m_list->ItemCount() > 0; }, 60000))
            shownWhileStuck = m_list->ItemCount();
        stuckVolume.release();
    });
    m_list->SetDirectory(slow.path());
    SetFolderReadProbe(nullptr);
    QVERIFY(servedEvents);
    QCOMPARE(stalled.count(), 1);
    QCOMPARE(stalled.at(0).at(0).toString(), slow.path() + "/");
    QCOMPARE(shownWhileStuck, 99); // all it had read before the stuck entry
    QCOMPARE(m_list->ItemCount(), 300);
    QVERIFY(!m_list->Busy());
}

void TQuickFileListTest::renameThenRefreshSorts()
{
    m_list->SetDirectory(m_dir->path());
    QCOMPARE(names(), (QStringList{"A.HTM", "b.htm", "C.htm", "d.txt"}));
    m_list->SelectItem(3);
    // Re&name... renames on disk, then the row takes the new name in its place.
    QVERIFY(QFile::rename(m_dir->filePath("d.txt"), m_dir->filePath("a0.htm")));
    m_list->RenameSelected("a0.htm");
    QCOMPARE(names(), (QStringList{"A.HTM", "b.htm", "C.htm", "a0.htm"}));
    QVERIFY(writeFile("b0.htm"));
    m_list->Rescan(); // R&efresh directory
    QCOMPARE(names(), (QStringList{"A.HTM", "a0.htm", "b.htm", "b0.htm", "C.htm"}));
    QCOMPARE(m_list->SelectedName(), QStringLiteral("a0.htm"));
    QVERIFY(writeFile("a1.htm"));
    m_list->Rescan();
    QCOMPARE(names(), (QStringList{"A.HTM", "a0.htm", "a1.htm", "b.htm", "b0.htm", "C.htm"}));
}

void TQuickFileListTest::renamedFromOutsideStaysSelected()
{
    m_list->SetDirectory(m_dir->path());
    m_list->SelectItem(2);
    QCOMPARE(m_list->SelectedName(), QStringLiteral("C.htm"));
    QSignalSpy itemChanges(&*m_list, &TCustomQuickListView::OnItemIndexChange);
    QVERIFY(QFile::rename(m_dir->filePath("C.htm"), m_dir->filePath("0-renamed.htm")));
    m_list->Rescan();
    QCOMPARE(names(), (QStringList{"0-renamed.htm", "A.HTM", "b.htm", "d.txt"}));
    QCOMPARE(m_list->SelectedName(), QStringLiteral("0-renamed.htm"));
    QCOMPARE(m_list->SelectedFile(), m_dir->path() + "/0-renamed.htm");
    QCOMPARE(m_list->CurrentView()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(itemChanges.count(), 0); // still the same file: nothing to open
}

namespace {

// Holds the read before the entry that sorts first (or, when the listing
// gives that one first, before the next), so it comes after rows on screen.
std::atomic<int> firstLooked{0};
void holdFirstInOrder(const QByteArray &, const char *name)
{
    if (!name)
        return;
    const int n = ++firstLooked;
    const bool first = qstrcmp(name, "a-first.htm") == 0;
    if ((first && n > 1) || (!first && n == 2 && stuckVolume.blockAt < 0)) {
        ++stuckVolume.waiting;
        std::unique_lock<std::mutex> lock(stuckVolume.mutex);
        stuckVolume.released.wait(lock, [] { return stuckVolume.open; });
        --stuckVolume.waiting;
    }
    if (first && n == 1)
        stuckVolume.blockAt = -1; // it came first: hold the next one
}

} // namespace

void TQuickFileListTest::slowNewFolderOpensAtItsTop()
{
    QTemporaryDir slow;
    QVERIFY(QFile(slow.filePath("a-first.htm")).open(QIODevice::WriteOnly));
    for (int i = 0; i < 300; ++i)
        QVERIFY(
            QFile(slow.filePath(QStringLiteral("n%1.htm").arg(i, 3, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly));
    stuckVolume.arm(0);
    firstLooked = 0;
    SetFolderReadProbe(holdFirstInOrder);
    QTreeView *view = m_list->ReportView();
    int shownWhileHeld = -1;
    // Runs inside the list's read, while the volume holds the entry back.
    QTimer::singleShot(0, &*m_list, [&] {
        if (QTest::qWaitFor([&] { return stuckVolume.waiting.load() == 1 && m_list->ItemCount() > 0; }, 60000))
            shownWhileHeld = m_list->ItemCount();
        stuckVolume.release();
    });
    m_list->SetDirectory(slow.path());
    SetFolderReadProbe(nullptr);
    QVERIFY(shownWhileHeld > 0); // it came in two parts
    QCOMPARE(m_list->ItemCount(), 301);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QCOMPARE(view->indexAt(QPoint(2, 2)).row(), 0);
    QCOMPARE(m_list->Record(0)->Name(), QStringLiteral("a-first.htm"));
    QCOMPARE(m_list->ItemIndex(), -1);
}

void TQuickFileListTest::leavingAStuckVolume()
{
    QTemporaryDir slow;
    for (int i = 0; i < 50; ++i)
        QVERIFY(QFile(slow.filePath(QStringLiteral("n%1.htm").arg(i))).open(QIODevice::WriteOnly));
    stuckVolume.arm(10);
    SetFolderReadProbe(stuckProbe);
    m_list->SetStallTimeout(200);
    QSignalSpy stalled(&*m_list, &TQuickFileList::OnScanStalled);
    QTimer::singleShot(0, &*m_list, [&] {
        stalled.wait(60000);
        m_list->SetDirectory(m_dir->path()); // a click in the tree while the volume hangs
    });
    m_list->SetDirectory(slow.path());
    QCOMPARE(stalled.count(), 1);
    QCOMPARE(m_list->Directory(), m_dir->path() + "/");
    QCOMPARE(m_list->ItemCount(), 4);
    QVERIFY(!m_list->Busy());
    // The abandoned read ends on its own once the volume answers.
    QCOMPARE(stuckVolume.waiting.load(), 1);
    stuckVolume.release();
    QTRY_COMPARE(stuckVolume.waiting.load(), 0);
    SetFolderReadProbe(nullptr);
}

QTEST_MAIN(TQuickFileListTest)
#include "tst_QuickFileList.moc"
