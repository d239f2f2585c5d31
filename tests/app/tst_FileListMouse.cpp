// SPDX-License-Identifier: GPL-3.0-or-later
// Right clicks in the main window's file list: our own menu, or with Ctrl the
// desktop's "Open With" menu, never both.
// needs-display: the main window holds the web view.
#include "app/Main.h"
#include "filebrowser/qFL.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TFileListMouseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rightClickMenus_data();
    void rightClickMenus();
};

void TFileListMouseTest::rightClickMenus_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("openWith"); // else the file list's own menu
    QTest::newRow("right click") << false << false;
    QTest::newRow("ctrl + right click") << true << true;
}

void TFileListMouseTest::rightClickMenus()
{
    QFETCH(bool, ctrl);
    QFETCH(bool, openWith);
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    QVERIFY(QDir().mkpath(site));
    {
        QFile f(site + "/a.htm");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<title>A</title>");
    }
    {
        QFile f(dir.filePath("Pagelens.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[File]\nLastDir=" + site.toUtf8() + "\n");
    }
    TMainForm form(dir.filePath("Pagelens.ini"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TQuickFileList *list = form.fileListControl();
    QTRY_COMPARE(list->ItemCount(), 1);
    list->SelectItem(0);

    // Every menu that opens is noted and closed again.
    QStringList shown;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            QStringList items;
            for (QAction *a : menu->actions())
                items << a->text();
            shown << items.join('|');
            menu->close();
        }
    });
    watch.start(20);

    QAbstractItemView *view = list->findChild<QAbstractItemView *>();
    QWidget *target = view ? view->viewport() : list;
    const QRect item = view ? view->visualRect(view->model()->index(0, 0)) : QRect(5, 5, 10, 10);
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    QTest::mousePress(target, Qt::RightButton, mods, item.center());
    QTest::mouseRelease(target, Qt::RightButton, mods, item.center());
    QTRY_COMPARE(shown.size(), 1);
    // Both menus would open from the release itself: once none is open, all have been.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(shown.size(), 1); // one menu only
    QCOMPARE(shown.first().contains("Show in file manager"), openWith);
    QCOMPARE(shown.first().contains("&Run With"), !openWith);
}

QTEST_MAIN(TFileListMouseTest)
#include "tst_FileListMouse.moc"
