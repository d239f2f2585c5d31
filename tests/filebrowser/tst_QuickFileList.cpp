#include "filebrowser/qFL.h"
#include "framework/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include <sys/stat.h>

class TQuickFileListTest : public QObject
{
    Q_OBJECT
private slots:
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
        result << m_list->Record(i)->Name;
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
    QVERIFY(writeFile("A.HTM") && writeFile("b.htm", "bb") && writeFile("C.htm", "ccc")
            && writeFile("d.txt"));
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
    QCOMPARE(names(), (QStringList {"A.HTM", "b.htm", "C.htm"}));
    QCOMPARE(m_list->ColumnCaption(clName), QStringLiteral("Name+"));
    QCOMPARE(m_list->ItemIndex(), -1);
    QSignalSpy sorted(&*m_list, &TQuickFileList::OnSort);
    QHeaderView *header = m_list->ReportView()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(clName) + 10, header->height() / 2));
    QCOMPARE(sorted.count(), 1);
    QCOMPARE(names(), (QStringList {"C.htm", "b.htm", "A.HTM"}));
    QCOMPARE(m_list->ColumnCaption(clName), QStringLiteral("Name-"));
    QCOMPARE(header->model()->headerData(clName, Qt::Horizontal).toString(), QStringLiteral("Name-"));
    // Another column keeps the direction: largest first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(clSize) + 10, header->height() / 2));
    QCOMPARE(names(), (QStringList {"C.htm", "b.htm", "A.HTM"}));
    QCOMPARE(m_list->ColumnCaption(clSize), QStringLiteral("Size-"));
    QCOMPARE(m_list->ColumnCaption(clName), QStringLiteral("Name"));
    m_list->SetInvertSort(false);
    m_list->SetSortColumn(clSize);
    QCOMPARE(names(), (QStringList {"A.HTM", "b.htm", "C.htm"}));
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
    QCOMPARE(names(), (QStringList {"sub", "A.HTM", "b.htm", "C.htm", "pipe.htm"}));
    QSignalSpy changed(&*m_list, &TCustomQuickListView::OnItemIndexChange);
    m_list->SelectItem(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    m_list->SelectItem(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_list->SelectedFile(), m_dir->path() + "/b.htm");
    m_list->SelectItem(0);
    QCOMPARE(m_list->SelectedName(), QStringLiteral("sub"));
    QCOMPARE(m_list->SelectedFile(), QString());      // a folder is never acted on
    m_list->SelectItem(4);
    QCOMPARE(m_list->SelectedFile(), QString());      // nor a FIFO
    QCOMPARE(m_list->SelectedPath(), m_dir->path() + "/pipe.htm");
    QCOMPARE(m_list->IndexOfName("b.htm"), 2);
    QCOMPARE(m_list->IndexOfName("B.HTM"), -1);       // exact on a case-sensitive volume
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
    QCOMPARE(order, (QStringList {"index 1", "up", "click"}));
    order.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCenter(1));
    QCOMPARE(order, (QStringList {"up", "click"}));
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
    QCOMPARE(shown.count(), 0);                       // not on the press
    QTest::mouseRelease(viewport, Qt::RightButton, {}, rowCenter(2));
    QCOMPARE(shown.count(), 1);
    menu.close();
    // A handler of the release may keep the menu closed (Ctrl + right click).
    connect(&*m_list, &TCustomQuickListView::OnMouseUp, this,
            [&](Qt::MouseButton, Qt::KeyboardModifiers m) {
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
    // Arrives while the big folder is being read, as a tree click would.
    QTimer::singleShot(0, &*m_list, [this] { m_list->SetDirectory(m_dir->path()); });
    m_list->SetDirectory(big.path());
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
    QCOMPARE(m_list->Record(m_list->IndexOfName("b.htm"))->TypeName, html);
    QCOMPARE(m_list->ReportView()->model()->index(m_list->IndexOfName("b.htm"), clType).data().toString(),
             html);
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

QTEST_MAIN(TQuickFileListTest)
#include "tst_QuickFileList.moc"
