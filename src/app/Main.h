#pragma once

#include "app/KeyTable.h"
#include "app/LinkHandler.h"
#include "app/FileActions.h"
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
class TMainForm : public QMainWindow, public TKeyTableHost, public TFileActionsHost
{
    Q_OBJECT
public:
    // settingsPath: the settings file (SettingsPath() when empty).
    explicit TMainForm(const QString &settingsPath = QString(), QWidget *parent = nullptr);
    QString SettingsFile() const { return m_settingsPath; }
    ~TMainForm() override;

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
    bool Sync() const;
    void SetMask(const QString &mask);
    void SetShowHidden(bool on);
    void SetSortBy(int column);
    void SetDetails(bool on);
    void ShowBookmarkPanel(bool on);

    TSearchForm *SearchForm() const { return m_searchForm; }
    TBrowserPane *Browser() const { return m_browser; }
    TQuickFileList *FileListControl() const { return FileList; }
    TzDirListBox *DirList() const { return DirListBox; }
    TBookmarkCommands *BookmarkCommands() const { return m_bookmarks; }
    const TMainSettings &Settings() const { return m_settings; }

    // TKeyTableHost
    QWidget *hostWindow() override { return this; }
    bool closeOnEscape() const override { return m_settings.closeOnEscape; }
    bool backEnabled() const override;
    bool forwardEnabled() const override;
    bool refreshEnabled() const override;
    void goBack() override;
    void goForward() override;
    void refreshDocument() override;
    void CopySelection() override;
    void focusBrowser() override;
    bool browserFocused() const override;
    bool isBrowser(const QWidget *widget) const override;
    bool editingText() const override;
    void ConfigureBookmarks() override;   // also TFileActionsHost
    void ShowFindFiles() override;
    void ShowFindDialog() override;
    void toggleBookmarkPanel() override;
    void showOptions(int page) override;
    void focusFileListIfShown() override;
    void toggleSync() override;
    void toggleFilePanel() override;
    void ShowShortcuts() override;
    void ShowAbout() override;
    void dropDownBookmarks() override;
    int GetZoom() override;
    void SetZoom(int step) override;
    void FindAgain(bool backward) override;
    void ShowLocation() override;
    TLocationBar *LocationBar() const { return m_location; }

    // TFileActionsHost
    QString SelectedFile() const override;
    QString CurrentFolder() const override;
    QStringList Bookmarks() const override;
    int ItemIndex() const override;
    int ItemCount() const override;
    void SelectItem(int index) override;
    void SetSuppressOpen(bool on) override;
    void RefreshFileList() override;
    void RenameSelected(const QString &name) override;
    void RebuildRunWithMenu(QMenu *runWithMenu) override;
    QWidget *Window() const override { return const_cast<TMainForm *>(this); }

public Q_SLOTS:
    void FilePanelBtnClick();
    void SyncBtnClick();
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
    void BmManagerOpen(const QString &path, bool isFolder);
    void WebBrowserNavigateComplete(const QString &address);
    void LocationEditEnter(const QString &text);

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
    void saveStep(const std::function<void(TIniFile &)> &write);
    void FormDestroy();
    void moveTreeTo(const QString &path);
    // Opens a local address by the rules of the start argument (names may
    // hold "#"); false when it names no existing file.
    bool openLocalAddress(const QString &address);
    QAction *addButton(const QString &name, const QString &hint, const QString &icon,
                       const QString &fallback, bool checkable = false);
    QWidget *addGap(const QString &name, bool line);
    TLinkSettings linkSettings() const;
    void showError(const QString &text);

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
    QList<QFrame *> m_lineSeparators;   // S1, S2, S3, S6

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
    bool m_focusSet = false;
    bool m_wasActive = false;   // the program's last active window was this one
    bool m_reactivate = false;
    QPointer<QWidget> m_tabbedProxy;   // the web view's focus proxy in the tab order
    bool m_saved = false;
    QString m_pendingFind;       // search text to find on the page being opened
    QString m_stallMessage;      // in the status bar while the list waits for a volume
};
