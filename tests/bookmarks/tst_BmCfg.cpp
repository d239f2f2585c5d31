// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/BmCfg.h"
#include "bookmarks/BmpListBox.h"
#include "bookmarks/BookmarkCommands.h"
#include "bookmarks/MRUList.h"
#include "framework/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

class TBmCfgTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_tmp;
    QString path(const QString &rel) const { return m_tmp->filePath(rel); }

    // Runs EditBookmarks and, once the dialog is up, acts on it.
    bool edit(TRecentStrings &list, const std::function<void(TBmCfgForm *)> &act)
    {
        QTimer::singleShot(0, this, [act] {
            auto *form = qobject_cast<TBmCfgForm *>(QApplication::activeModalWidget());
            QVERIFY(form);
            act(form);
        });
        return TBmCfgForm::EditBookmarks(list, TBookmarkCommands::Images());
    }

private Q_SLOTS:
    void init()
    {
        m_tmp.emplace();
        QVERIFY(QDir(m_tmp->path()).mkpath("docs"));
        QFile f(path("a.htm"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
    }

    void imagesAndAccessibleNames()
    {
        TBmCfgForm form({path("docs"), path("a.htm"), path("gone")},
                        TBookmarkCommands::ImageIndices({path("docs"), path("a.htm"), path("gone")}),
                        TBookmarkCommands::Images());
        QCOMPARE(form.windowTitle(), QStringLiteral("Configure bookmarks"));
        QCOMPARE(form.BmListBox->ImageIndex(0), 0);
        QCOMPARE(form.BmListBox->ImageIndex(1), 1);
        QCOMPARE(form.BmListBox->ImageIndex(2), 2);
        QCOMPARE(form.BmListBox->currentRow(), 0);
        for (QWidget *w : std::initializer_list<QWidget *>{form.BmListBox, form.OKBtn, form.CancelBtn, form.UpBtn,
                                                           form.DownBtn, form.DeleteBtn})
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        QVERIFY(form.OKBtn->isDefault());
    }

    void upDownDelete()
    {
        TBmCfgForm form({"/a", "/b", "/c"}, {2, 2, 2}, TBookmarkCommands::Images());
        form.UpBtnClick(); // first item: nothing
        QCOMPARE(form.Items(), QStringList({"/a", "/b", "/c"}));
        form.DownBtnClick();
        QCOMPARE(form.Items(), QStringList({"/b", "/a", "/c"}));
        QCOMPARE(form.BmListBox->currentRow(), 1);
        form.BmListBox->setCurrentRow(2);
        form.DownBtnClick(); // last item: nothing
        QCOMPARE(form.Items(), QStringList({"/b", "/a", "/c"}));
        form.DeleteBtnClick(); // the last: the one above is selected
        QCOMPARE(form.Items(), QStringList({"/b", "/a"}));
        QCOMPARE(form.BmListBox->currentRow(), 1);
        form.BmListBox->setCurrentRow(0);
        form.DeleteBtnClick(); // the one that took its place
        QCOMPARE(form.BmListBox->currentRow(), 0);
        form.DeleteBtnClick();
        QCOMPARE(form.BmListBox->count(), 0);
        QCOMPARE(form.BmListBox->currentRow(), -1);
        form.DeleteBtnClick();
    }

    // The list's own keys: Delete deletes the selected bookmark, as the
    // button does; with a modifier it is left alone.
    void deleteKeyInTheList_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Delete") << int(Qt::NoModifier) << QStringList({"/a", "/c"});
        QTest::newRow("keypad Delete") << int(Qt::KeypadModifier) << QStringList({"/a", "/c"});
        QTest::newRow("Ctrl+Delete") << int(Qt::ControlModifier) << QStringList({"/a", "/b", "/c"});
    }

    void deleteKeyInTheList()
    {
        QFETCH(int, modifiers);
        QFETCH(QStringList, left);
        TRecentStrings list;
        list.SetCapacity(20);
        list.SetMode(rmAppend);
        for (const char *p : {"/a", "/b", "/c"})
            list.Add(p);
        QVERIFY(edit(list, [modifiers](TBmCfgForm *f) {
            f->BmListBox->setFocus();
            f->BmListBox->setCurrentRow(1);
            QTest::keyClick(f->BmListBox, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
            f->OKBtn->click();
        }));
        QCOMPARE(list.Texts(), left);
    }

    void okAppliesCancelDiscards()
    {
        TRecentStrings list;
        list.SetCapacity(20);
        list.SetMode(rmAppend);
        for (const char *p : {"/a", "/b", "/gone"})
            list.Add(p);
        QSignalSpy changed(&list, &TRecentStrings::Changed);
        QVERIFY(!edit(list, [](TBmCfgForm *f) {
            f->DeleteBtnClick();
            f->DownBtnClick();
            f->CancelBtn->click();
        }));
        QCOMPARE(list.Texts(), QStringList({"/a", "/b", "/gone"}));
        QCOMPARE(changed.count(), 0);
        QVERIFY(edit(list, [](TBmCfgForm *f) {
            f->BmListBox->setCurrentRow(2);
            f->UpBtnClick();
            f->BmListBox->setCurrentRow(0);
            f->DeleteBtnClick();
            f->OKBtn->click();
        }));
        QCOMPARE(list.Texts(), QStringList({"/gone", "/b"}));
        QCOMPARE(changed.count(), 1);
        QVERIFY(edit(list, [](TBmCfgForm *f) {
            f->DeleteBtnClick();
            f->DeleteBtnClick();
            f->OKBtn->click();
        }));
        QCOMPARE(list.Count(), 0);
    }

    void commandsEndToEnd()
    {
        // Add a folder and a file bookmark, save, load in a new set of commands.
        const QString ini = path("Pagelens.ini");
        QString selected = path("a.htm");
        {
            QMenu menu;
            TBookmarkCommands cmds;
            cmds.SetShowMessages(false);
            cmds.SetupMenu(
                &menu, [&] { return path("docs"); }, [&] { return selected; });
            cmds.LinkMenu();
            cmds.AddBMItem()->trigger();
            cmds.AddFileBMItem()->trigger();
            QVERIFY(!cmds.AddFileBookmark(path("docs")));   // a folder is no file bookmark
            QVERIFY(!cmds.AddFolderBookmark(path("none"))); // refused silently
            QCOMPARE(cmds.BmManager()->Strings()->Texts(), QStringList({path("docs"), path("a.htm")}));
            QCOMPARE(cmds.FolderTargets().size(), 1);
            QCOMPARE(cmds.FolderTargets().at(0).first, 0);
            TIniFile file(ini);
            cmds.SaveBookmarks(file);
            QVERIFY(file.UpdateFile());
        }
        QMenu menu;
        TzBmpListBox panel;
        QWidget tree, drives;
        TBookmarkCommands cmds;
        cmds.SetShowMessages(false);
        cmds.SetupMenu(
            &menu, [&] { return path("docs"); }, [&] { return selected; });
        cmds.SetPanel(&panel, &tree, &drives);
        cmds.LoadBookmarks(TIniFile(ini));
        cmds.LinkMenu();
        QCOMPARE(cmds.BmManager()->MenuActions().size(), 2);
        QCOMPARE(cmds.BmManager()->MenuActions().at(0)->text(), QStringLiteral("&1 ") + path("docs"));
        cmds.ShowBookmarkPanel(true);
        QVERIFY(cmds.BmView());
        QCOMPARE(panel.Texts(), QStringList({path("docs"), path("a.htm")}));
        QCOMPARE(panel.currentRow(), 0);
        QVERIFY(tree.isHidden() && drives.isHidden() && !panel.isHidden());
        QSignalSpy shown(&cmds, &TBookmarkCommands::BookmarkPanelShown);
        cmds.ShowBookmarkPanel(true); // no change: nothing
        QCOMPARE(shown.count(), 0);

        QSignalSpy open(&cmds, &TBookmarkCommands::OpenBookmarkRequested);
        QSignalSpy notFound(&cmds, &TBookmarkCommands::BookmarkNotFound);
        cmds.BmManager()->MenuActions().at(1)->trigger();
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.at(0).at(0).toString(), path("a.htm"));
        QCOMPARE(open.at(0).at(1).toBool(), false);
        panel.setCurrentRow(0);
        QTest::keyClick(&panel, Qt::Key_Return);
        QCOMPARE(open.count(), 2);
        QCOMPARE(open.at(1).at(1).toBool(), true);

        // A target that has gone stays listed, shown as missing, and is saved back.
        QVERIFY(QFile::remove(path("a.htm")));
        cmds.FillBookmarkPanel();
        QCOMPARE(panel.ImageIndex(1), int(TBookmarkCommands::imMissing));
        cmds.OpenBookmark(path("a.htm"));
        QCOMPARE(notFound.count(), 1);
        QCOMPARE(open.count(), 2);
        TIniFile file(ini);
        cmds.SaveBookmarks(file);
        QCOMPARE(file.ReadString("Bookmarks", "Item_1", ""), path("a.htm"));
    }

    void fullListDisablesAdding()
    {
        QMenu menu;
        TBookmarkCommands cmds;
        QString selected = path("a.htm");
        cmds.SetupMenu(
            &menu, [&] { return path("docs"); }, [&] { return selected; });
        for (int i = 0; i < 20; ++i) {
            QVERIFY(QDir(m_tmp->path()).mkpath(QStringLiteral("f%1").arg(i)));
            QVERIFY(cmds.AddFolderBookmark(path(QStringLiteral("f%1").arg(i))));
        }
        QVERIFY(!cmds.AddBMItem()->isEnabled());
        QVERIFY(!cmds.AddFileBMItem()->isEnabled());
        cmds.BmManager()->Strings()->Delete(0);
        cmds.UpdateBookmarkCommands();
        QVERIFY(cmds.AddBMItem()->isEnabled());
        selected.clear();
        cmds.BmMenuPopup();
        QVERIFY(!cmds.AddFileBMItem()->isEnabled()); // no file selected
    }
};

QTEST_MAIN(TBmCfgTest)
#include "tst_BmCfg.moc"
