// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/FileActions.h"
#include "app/LinkHandler.h"
#include "app/MainSettings.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TBookmarkCommands;
class TBrowserPane;
class TFileActions;
class TIniFile;
class TKeyTable;
class TLocationBar;
class TnfPanel;
class TRunWithMenu;
class TPanelSync;
class TQuickFileList;
class TSearchForm;
class TSpecImagePanel;
class TzBmpListBox;
class TzDirListBox;
class TzDriveComboBox;
class TzSplitter;

// The program's main window: the layout, the handler slots and the wiring.
// Each concern lives in a class of its own that the form owns: the browser
// pane, link handling, panel synchronisation and the document watch, file
// operations, bookmarks and the key table.
class TMainForm : public QMainWindow, public TFileActionsHost
{
    Q_OBJECT
public:
    // settingsPath: the settings file (SettingsPath() when empty).
    explicit TMainForm(const QString &settingsPath = QString(), QWidget *parent = nullptr);
    ~TMainForm() override;
    QString settingsFile() const { return m_settingsPath; }

    // Start-up step 9: the start argument (already absolute), with its anchor.
    void OpenStartArgument(const QString &argument);
    // A command handed over by the request channel (the caller checks that
    // this window is the program's active form).
    void HandleDdeCommand(const QStringList &lines);

    bool OpenDocument(const QString &address);
    QString CurrentAddress() const;
    // Whether a window of the program counts as this one for the hand-over:
    // this window, and the browser's own windows (its Find dialog).
    bool IsPartOfMainWindow(const QWidget *window) const;

    bool ApplyingSettings() const { return m_applyingSettings; }
    void SetFilePanel(bool on);
    bool FilePanel() const { return m_filePanel; }
    void SetFlatButtons(bool on);
    void SetSync(bool on);
    bool sync() const;
    void SetMask(const QString &mask);
    void SetShowHidden(bool on);
    void SetSortBy(int column);
    void SetDetails(bool on);
    void ShowBookmarkPanel(bool on);

    TSearchForm *searchForm() const { return m_searchForm; }
    TBrowserPane *browser() const { return m_browser; }
    TQuickFileList *fileListControl() const { return FileList; }
    TzDirListBox *DirList() const { return DirListBox; }
    TBookmarkCommands *bookmarkCommands() const { return m_bookmarks; }
    TLocationBar *locationBar() const { return m_location; }
    const TMainSettings &Settings() const { return m_settings; }

    // Commands: rows of the key table (KeyTable.cpp) act through these and
    // the handlers below.
    void closeWindow();
    void focusNextPanel(); // the next tab stop of this window
    void toggleMaximized();
    void dropDownBookmarks();
    void focusBrowser();
    void focusFileListIfShown();
    void ShowFindFiles();
    void ConfigureBookmarks() override; // also TFileActionsHost
    void ShowShortcuts();
    void ShowAbout();
    void showLocation();
    // What the key table's conditions read.
    bool browserFocused() const;
    // The focus is in a text field of the window (the location field): its
    // own editing keys (Escape, Ctrl+C, Ctrl+Insert, Ctrl+A) stay its own.
    bool editingText() const;

    void showOptions(int page); // a TOptionsForm::TPage

    // TFileActionsHost
    QString SelectedFile() const override;
    QString currentFolder() const override;
    QStringList bookmarks() const override;
    int ItemIndex() const override;
    int ItemCount() const override;
    void selectItem(int index) override;
    void setSuppressOpen(bool on) override;
    void RefreshFileList() override;
    void RenameSelected(const QString &name) override;
    void rebuildRunWithMenu(QMenu *runWithMenu) override;
    QWidget *dialogOwner() const override { return const_cast<TMainForm *>(this); }

public Q_SLOTS:
    void FilePanelBtnClick();
    void SyncBtnClick();
    void BmBtnClick();
    void HelpBtnClick();
    void OptionsBtnClick();
    void ConfigProgsItemClick();
    void FilePanelResize();
    void DirPanelResize();
    void DirListBoxChange();
    void DirListBoxDirError(const QString &dir);
    void DirListBoxDriveError(const QString &drive, bool *retry);
    void FileListSort(int column);
    void FileListMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void bmManagerOpen(const QString &path, bool isFolder);
    void WebBrowserNavigateComplete(const QString &address);
    void locationEditEnter(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    void createToolbar();
    void createFileListMenu();
    void FormCreate();
    void loadMainSettings(const TIniFile &ini);
    void FormDestroy();
    void moveTreeTo(const QString &path);
    // Opens a local address by the rules of the start argument (names may
    // hold "#"); false when it names no existing file.
    bool openLocalAddress(const QString &address);
    QAction *addButton(const QString &name, const QString &hint, const QString &icon, const QString &fallback,
                       bool checkable = false);
    QWidget *addGap(const QString &name, bool line);
    TLinkSettings linkSettings() const;
    void showError(const QString &text);
    bool isBrowser(const QWidget *widget) const; // the view or inside it

    // Layout, with the names the settings and tests know them by.
    QToolBar *Toolbar = nullptr;
    QLabel *StatusPanel = nullptr;
    TnfPanel *MainPanel = nullptr;
    TnfPanel *FileLayoutPanel = nullptr;
    TnfPanel *FilePanelW = nullptr;
    TzSplitter *HSplitter = nullptr;
    TnfPanel *DirPanel = nullptr;
    TzSplitter *VSplitter = nullptr;
    TnfPanel *BrowserPanel = nullptr;
    TQuickFileList *FileList = nullptr;
    TzDirListBox *DirListBox = nullptr;
    TzDriveComboBox *DriveComboBox = nullptr;
    TzBmpListBox *BmListBox = nullptr;
    TSpecImagePanel *ImgPanel = nullptr;

    QAction *FilePanelBtn = nullptr;
    QAction *SyncBtn = nullptr;
    QAction *BmViewBtn = nullptr;
    QAction *SearchBtn = nullptr;
    QAction *OptionsBtn = nullptr;
    QAction *HelpBtn = nullptr;
    QToolButton *BookmarksBtn = nullptr;
    QMenu *BmMenu = nullptr;
    QMenu *FileListMenu = nullptr;
    QList<QFrame *> m_lineSeparators; // S1, S2, S3, S6

    TBrowserPane *m_browser = nullptr;
    TLinkHandler *m_links = nullptr;
    TPanelSync *m_sync = nullptr;
    TBookmarkCommands *m_bookmarks = nullptr;
    TFileActions *m_fileActions = nullptr;
    TRunWithMenu *m_runWith = nullptr;
    TKeyTable *m_keys = nullptr;
    TSearchForm *m_searchForm = nullptr;
    TLocationBar *m_location = nullptr;

    QString m_settingsPath;
    TMainSettings m_settings;
    bool m_applyingSettings = false;
    bool m_filePanel = true;
    int m_sortBy = 0;
    bool m_focusSet = false;         // the first show has placed the focus
    bool m_wasActive = false;        // the program's last active window was this one
    bool m_reactivate = false;       // the native window was replaced while active
    QPointer<QWidget> m_tabbedProxy; // the web view's focus proxy in the tab order
    bool m_saved = false;            // the settings are saved: once, on close or destruction
    QString m_pendingFind;           // search text to find on the page being opened
    QString m_stallMessage;          // in the status bar while the list waits for a volume
};
