// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filebrowser/FileOp.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;

// What the file operations need of the main window.
class TFileActionsHost
{
public:
    virtual ~TFileActionsHost() = default;
    virtual QString SelectedFile() const = 0;  // empty unless an existing file is selected
    virtual QString currentFolder() const = 0; // the folder tree's folder
    virtual QStringList bookmarks() const = 0; // every bookmark, in list order
    virtual int ItemIndex() const = 0;         // the file list's
    virtual int ItemCount() const = 0;
    virtual void selectItem(int index) = 0;
    virtual void setSuppressOpen(bool on) = 0;
    virtual void RefreshFileList() = 0;
    virtual void RenameSelected(const QString &name) = 0;
    virtual void ConfigureBookmarks() = 0;
    virtual void rebuildRunWithMenu(QMenu *runWithMenu) = 0; // the "&Run With" entries
    virtual QWidget *dialogOwner() const = 0;                // owner of the dialogs
};

// The program's own prompts; tests replace them.
struct TFileActionsPrompts
{
    // The text query: caption, prompt, initial text; nothing on Cancel.
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)> AskText;
    // The folder picker: title, start folder; empty when none was chosen.
    std::function<QString(const QString &, const QString &)> ChooseFolder;
    std::function<void(const QString &)> ShowError;
    std::function<Qt::KeyboardModifiers()> Modifiers;
};

// The file list's popup menu and the copy, move, rename, delete and properties
// commands on the selected file.
class TFileActions : public QObject
{
    Q_OBJECT
public:
    explicit TFileActions(TFileActionsHost *host, QObject *parent = nullptr);
    ~TFileActions() override;

    QMenu *FileListMenu() const { return m_menu; }
    QMenu *RunWithMenu() const { return m_runWithMenu; }
    TFileOperation *FileOper() const { return m_fileOper; }
    QString LastTargetFolder() const { return m_lastTargetFolder; }

    void SetPrompts(const TFileActionsPrompts &prompts) { m_prompts = prompts; }
    // The questions under the name rewriting of messages (tests answer them).
    void SetDialogs(TFileOpQuestions *dialogs);
    TFileActionsPrompts Prompts() const { return m_prompts; }

    // The menu's items, named as on the window.
    QAction *CopyToItem = nullptr;
    QAction *MoveToItem = nullptr;
    QAction *RenameItem = nullptr;
    QAction *DeleteItem = nullptr;
    QAction *RunWithItem = nullptr;
    QAction *RefreshDirItem = nullptr;
    QAction *DetailsItem = nullptr; // checkable; the window sets its check
    QAction *ArrangeItem = nullptr;
    QAction *ByNameItem = nullptr; // radio items of "&Arrange Icons", columns 0 to 3
    QAction *BySizeItem = nullptr;
    QAction *ByTypeItem = nullptr;
    QAction *ByDateItem = nullptr;
    QAction *PropItem = nullptr;

    // A name a file may take: one component, not "." or "..", no NUL, no "/".
    static bool IsValidFileName(const QString &name);

public Q_SLOTS:
    void FileListMenuPopup();
    void BuildTargetMenus();
    void DoFileOperation(TFileOp operation, bool allowUndo, bool askName, const QString &targetFolder);
    void CopyBrowseClick();
    void MoveBrowseClick();
    void RenameItemClick();
    void DeleteItemClick();
    // The Delete key in the file list: permanently when Shift is held.
    void DeleteKey(bool shiftHeld);
    void PropItemClick();

Q_SIGNALS:
    void RefreshDirRequested();       // "R&efresh directory"
    void DetailsRequested(bool on);   // "De&tails"
    void SortByRequested(int column); // the "&Arrange Icons" items

private:
    QMenu *buildTargetMenu(const QString &caption, TFileOp op, QAction **item);
    void targetItemClick(QAction *item, TFileOp op);
    bool modifierHeld(Qt::KeyboardModifier key) const;

    TFileActionsHost *m_host;
    QPointer<QMenu> m_menu; // a child of the window, which may go first
    QMenu *m_copyMenu = nullptr;
    QMenu *m_moveMenu = nullptr;
    QMenu *m_runWithMenu = nullptr;
    TFileOperation *m_fileOper;
    std::unique_ptr<TFileOpDialogs> m_dialogs;
    std::unique_ptr<TFileOpQuestions> m_shownNames; // over m_dialogs
    TFileActionsPrompts m_prompts;
    QString m_lastTargetFolder;
    QStringList m_menuBookmarks; // the list as the submenus were built from it
};
