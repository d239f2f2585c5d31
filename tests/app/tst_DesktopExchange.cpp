// SPDX-License-Identifier: GPL-3.0-or-later
// Files between the window and the desktop (needs-display): the file list
// copies and drags its files as a file manager does, files dropped on the
// window open as if chosen, and "File browser on/off" switches the panel from
// any of its ways in, a screen reader's "Toggle" too.
#include "tst_MainFormFixture.h"

#include "filebrowser/PathsMime.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QDropEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QTreeView>

using namespace fixture;

class TDesktopExchangeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void copyKeyInFileListCopiesPaths_data();
    void copyKeyInFileListCopiesPaths();
    void copyKeyInPageCopiesThePage();
    void copyPathItem();
    void dragCarriesThePaths();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void filePanelToggle_data();
    void filePanelToggle();

private:
    bool selectInList(const QString &name);
    std::unique_ptr<MainFormFixture> f;
};

void TDesktopExchangeTest::init()
{
    f = std::make_unique<MainFormFixture>();
    f->writeSettings(QStringLiteral("[Common]\nSync=0"));
    QVERIFY(f->create());
    QGuiApplication::clipboard()->clear();
}

void TDesktopExchangeTest::cleanup()
{
    f.reset();
}

bool TDesktopExchangeTest::selectInList(const QString &name)
{
    TQuickFileList *list = f->form->fileListControl();
    if (!QTest::qWaitFor([list, name] { return list->IndexOfName(name) >= 0; }, 60000))
        return false;
    list->SelectItem(list->IndexOfName(name));
    list->setFocus();
    return QTest::qWaitFor([list] { return list->isAncestorOf(QApplication::focusWidget()); }, 60000);
}

void TDesktopExchangeTest::copyKeyInFileListCopiesPaths_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert);
}

void TDesktopExchangeTest::copyKeyInFileListCopiesPaths()
{
    QFETCH(int, key);
    QVERIFY(selectInList(QStringLiteral("b.htm")));
    f->press(key, Qt::ControlModifier);
    const QString path = f->doc(QStringLiteral("b.htm"));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), path, 60000);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(data->data(QStringLiteral("text/uri-list")), FileUriOf(path) + "\r\n");
    QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + FileUriOf(path));
    QVERIFY(!data->hasImage()); // never the viewer's document
}

// The page keeps its Ctrl+C: the selected text, never a file's path.
void TDesktopExchangeTest::copyKeyInPageCopiesThePage()
{
    QVERIFY(f->open(f->doc(QStringLiteral("b.htm"))));
    f->form->focusBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(f->form->browserFocused(), 60000);
    f->form->browser()->WebBrowser()->page()->triggerAction(QWebEnginePage::SelectAll);
    f->press(Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("Page B"), 60000);
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasUrls());
}

void TDesktopExchangeTest::copyPathItem()
{
    QVERIFY(selectInList(QStringLiteral("a.htm")));
    auto *menu = f->form->findChild<QMenu *>(QStringLiteral("FileListMenu"));
    QVERIFY(menu);
    QAction *item = nullptr;
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("CopyPathItem"))
            item = action;
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Copy &path"));
    Q_EMIT menu->aboutToShow(); // the states as the menu opens
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), f->doc(QStringLiteral("a.htm")));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(),
             QList<QUrl>{QUrl::fromLocalFile(f->doc(QStringLiteral("a.htm")))});
}

// What a drag out of the list carries: the dragged rows' files; ".." stays.
void TDesktopExchangeTest::dragCarriesThePaths()
{
    QVERIFY(selectInList(QStringLiteral("a.htm")));
    TQuickFileList *list = f->form->fileListControl();
    QTreeView *view = list->ReportView();
    QVERIFY(view->dragEnabled());
    // In the list view too, which moves no icon about.
    f->form->SetDetails(false);
    QVERIFY(list->IconView()->dragEnabled());
    QCOMPARE(list->IconView()->dragDropMode(), QAbstractItemView::DragOnly);
    QCOMPARE(list->IconView()->movement(), QListView::Static);
    f->form->SetDetails(true);
    QAbstractItemModel *model = view->model();
    const QModelIndex a = model->index(list->IndexOfName(QStringLiteral("a.htm")), 0);
    const QModelIndex b = model->index(list->IndexOfName(QStringLiteral("b.htm")), 0);
    QVERIFY(model->flags(a) & Qt::ItemIsDragEnabled);
    QVERIFY(model->supportedDragActions() & Qt::CopyAction);
    std::unique_ptr<QMimeData> data(model->mimeData({b, a, model->index(a.row(), 1)}));
    QVERIFY(data);
    const QList<QUrl> expected{QUrl::fromLocalFile(f->doc(a.row() < b.row() ? "a.htm" : "b.htm")),
                               QUrl::fromLocalFile(f->doc(a.row() < b.row() ? "b.htm" : "a.htm"))};
    QCOMPARE(data->urls(), expected);
    QCOMPARE(data->text().split(QLatin1Char('\n')).size(), 2);
    const int parent = list->IndexOfName(QStringLiteral(".."));
    if (parent >= 0) {
        QVERIFY(!(model->flags(model->index(parent, 0)) & Qt::ItemIsDragEnabled));
        QVERIFY(!model->mimeData({model->index(parent, 0)}));
    }
}

void TDesktopExchangeTest::droppedFileOpens_data()
{
    QTest::addColumn<QString>("target"); // where it is dropped
    QTest::addColumn<bool>("folder");
    QTest::newRow("file on the page") << "page" << false;
    QTest::newRow("file on the file list") << "list" << false;
    QTest::newRow("folder on the page") << "page" << true;
}

void TDesktopExchangeTest::droppedFileOpens()
{
    QFETCH(QString, target);
    QFETCH(bool, folder);
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    QWidget *on = target == QLatin1String("page")
                      ? f->form->browser()->WebBrowser()->focusProxy()
                      : static_cast<QWidget *>(f->form->fileListControl()->ReportView()->viewport());
    QVERIFY(on);
    const QString dropped = folder ? f->other : f->other + QStringLiteral("/c.htm");
    std::unique_ptr<QMimeData> data(PathsMimeData({dropped}));
    const QPoint at = on->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE_WITH_TIMEOUT(f->form->DirList()->Directory(), f->other, 60000);
    if (folder) {
        QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("a.htm")));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(f->form->CurrentAddress(), dropped, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(f->form->windowTitle(), QStringLiteral("Page C - Pagelens"), 60000);
}

void TDesktopExchangeTest::filePanelToggle_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("Ctrl+W") << "key";
    QTest::newRow("accessibility Toggle") << "toggle";
}

void TDesktopExchangeTest::filePanelToggle()
{
    QFETCH(QString, how);
    auto *toolbar = f->form->findChild<QToolBar *>(QStringLiteral("Toolbar"));
    QVERIFY(toolbar);
    QAction *action = nullptr;
    for (QAction *candidate : toolbar->actions())
        if (candidate->objectName() == QLatin1String("FilePanelBtn"))
            action = candidate;
    QVERIFY(action);
    QWidget *button = toolbar->widgetForAction(action);
    QVERIFY(button);
    auto *panel = f->form->findChild<QWidget *>(QStringLiteral("FileLayoutPanel"));
    QVERIFY(panel && panel->isVisible());
    auto act = [&] {
        if (how == QLatin1String("click")) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (how == QLatin1String("key")) {
            f->press(Qt::Key_W, Qt::ControlModifier);
        } else {
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(button);
            QVERIFY(access && access->actionInterface());
            const QString name = QAccessibleActionInterface::toggleAction();
            QVERIFY2(access->actionInterface()->actionNames().contains(name),
                     qPrintable(access->actionInterface()->actionNames().join(", ")));
            access->actionInterface()->doAction(name);
        }
    };
    act();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 60000);
    QCOMPARE(action->isChecked(), false);
    QCOMPARE(f->form->FilePanel(), false);
    act();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 60000);
    QCOMPARE(action->isChecked(), true);
    QCOMPARE(f->form->FilePanel(), true);
}

QTEST_MAIN(TDesktopExchangeTest)
#include "tst_DesktopExchange.moc"
