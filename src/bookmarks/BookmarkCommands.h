// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's bookmark commands: the menu's fixed items, adding, opening,
// the panel, the Configure dialog and the "Bookmarks" section of the settings.
// The form owns one and wires its own controls to it.

#include "bookmarks/MRUList.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

class TIniFile;
class TzBmpListBox;

class TBookmarkCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxBookmarks = 20;
    enum { imFolder = 0, imFile = 1, imMissing = 2 };

    explicit TBookmarkCommands(QObject *parent = nullptr);

    TMRUManager *BmManager() const { return m_manager; }

    // Adds "Add folder bookmark", "Add file bookmark" and "Configure..." to
    // menu; their clicks use the given sources of the tree's folder and the
    // file list's selected file. The owner's key table gives "Configure..."
    // its shortcut text.
    void SetupMenu(QMenu *menu, std::function<QString()> directory, std::function<QString()> selectedFile);
    QAction *AddBMItem() const { return m_addBM; }
    QAction *AddFileBMItem() const { return m_addFileBM; }
    QAction *ConfigureBMItem() const { return m_configure; }
    // The end of start-up: the bookmark items appear in the menu.
    void LinkMenu();

    // The panel and what it takes the place of; viewButton (checkable) may be null.
    void SetPanel(TzBmpListBox *panel, QWidget *tree, QWidget *drives, QAction *viewButton = nullptr);
    void SetDialogParent(QWidget *parent) { m_dialogParent = parent; }
    // Off in tests: no message box, only BookmarkNotFound.
    void SetShowMessages(bool on) { m_showMessages = on; }

    // Does nothing when the settings file does not exist.
    void LoadBookmarks(const TIniFile &ini);
    void SaveBookmarks(TIniFile &ini) const;

    void UpdateBookmarkCommands();
    void FillBookmarkPanel();
    // Refused (false) when the entry does not exist or cannot be stored.
    bool AddFolderBookmark(const QString &folder);
    bool AddFileBookmark(const QString &file);
    void AddBMItemClick();
    void AddFileBMItemClick();
    void BmMenuPopup();
    bool ConfigureBookmarks();
    void OpenBookmark(const QString &path);
    void ShowBookmarkPanel(bool on, bool initialising = false);
    bool BmView() const { return m_bmView; }

    // Existing folders among the bookmarks, for "&Copy to" and "Mo&ve to":
    // (index in the list, caption as TMRUManager::MenuCaption gives it).
    QList<QPair<int, QString>> FolderTargets() const;

    static QString NotFoundText()
    {
        return QCoreApplication::translate("TBookmarkCommands", "Folder or file not found!");
    }
    // 0 folder, 1 file, 2 missing.
    static QList<QIcon> Images();
    // A remote volume that does not answer quickly counts as missing, and is
    // asked only once per call.
    static QList<int> ImageIndices(const QStringList &paths);
    static int ImageIndexOf(const QString &path);

Q_SIGNALS:
    // The main window moves the tree (ChangeDirectory) to path, or to the
    // file's folder, and for a file opens it (OpenDocument).
    void OpenBookmarkRequested(const QString &path, bool isFolder);
    void BookmarkNotFound(const QString &path);
    void BookmarkPanelShown(bool on);

private:
    TMRUManager *m_manager;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_addBM, m_addFileBM, m_configure, m_viewButton;
    QPointer<TzBmpListBox> m_panel;
    QPointer<QWidget> m_tree, m_drives, m_dialogParent;
    std::function<QString()> m_directory, m_selectedFile;
    bool m_bmView = false;
    bool m_showMessages = true;
};
