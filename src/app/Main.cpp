// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"

#include "app/About.h"
#include "app/BrowserPane.h"
#include "app/Common.h"
#include "app/Dde.h"
#include "app/Help.h"
#include "app/KeyTable.h"
#include "app/LocationBar.h"
#include "app/PanelSync.h"
#include "app/StartupNotice.h"
#include "bookmarks/BmpListBox.h"
#include "bookmarks/BookmarkCommands.h"
#include "controls/nfPanel.h"
#include "controls/zSplit.h"
#include "filebrowser/FileListSettings.h"
#include "filebrowser/ItemProp.h"
#include "filebrowser/PathsMime.h"
#include "filebrowser/qFL.h"
#include "filebrowser/zFileCtrls.h"
#include "framework/DockToolbar.h"
#include "framework/Icons.h"
#include "framework/IniFile.h"
#include "framework/LinkText.h"
#include "framework/MaskSearch.h"
#include "framework/NativeNames.h"
#include "framework/Paths.h"
#include "framework/PopupKeys.h"
#include "framework/SettingsLock.h"
#include "framework/WindowPlacement.h"
#include "imageview/ImgPanel.h"
#include "options/Options.h"
#include "options/ProgData.h"
#include "search/Search.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

namespace {

// A toolbar gap that shows a line while the buttons are flat.
QFrame *makeGap(bool line)
{
    auto *gap = new QFrame;
    gap->setFixedWidth(8);
    gap->setFrameShape(line ? QFrame::VLine : QFrame::NoFrame);
    gap->setFrameShadow(QFrame::Sunken);
    return gap;
}

} // namespace

TMainForm::TMainForm(const QString &settingsPath, QWidget *parent)
    : QMainWindow(parent), m_settingsPath(settingsPath.isEmpty() ? SettingsPath() : settingsPath)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(TBrowserPane::ApplicationTitle());
    setWindowIcon(PagelensIcon(QString(), QStringLiteral("pagelens")));
    resize(900, 640);

    m_browser = new TBrowserPane(this, this);
    m_links = new TLinkHandler(this);
    m_fileActions = new TFileActions(this, this);
    m_bookmarks = new TBookmarkCommands(this);
    m_runWith = new TRunWithMenu(this);
    connect(m_runWith, &TRunWithMenu::ConfigProgsItemClick, this, &TMainForm::ConfigProgsItemClick);

    // The web view draws through OpenGL; without a GL child from the start, the
    // window's native window is replaced when the first page shows (a flicker,
    // and the focus and position of the old window are lost).
    auto *glSurface = new QOpenGLWidget(this);
    glSurface->setObjectName(QStringLiteral("GlSurface"));
    glSurface->setFixedSize(0, 0);
    glSurface->setAttribute(Qt::WA_TransparentForMouseEvents);
    createLayout();
    createToolbar();
    createFileListMenu();

    m_sync = new TPanelSync(FileList, DirListBox, m_browser, this);
    m_keys = new TKeyTable(this, this);
    GuardPopupKeys(); // before the key table: a key that closes a drop-down does nothing else

    // The viewer pane and its buttons.
    connect(m_browser, &TBrowserPane::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_browser, &TBrowserPane::statusTextChanged, StatusPanel, &QLabel::setText);
    connect(m_browser, &TBrowserPane::navigateCompleted, this, &TMainForm::WebBrowserNavigateComplete);
    connect(m_browser, &TBrowserPane::documentShown, m_sync, &TPanelSync::WebBrowserDocumentShown);
    connect(m_location, &TLocationBar::openRequested, this, &TMainForm::locationEditEnter);
    connect(m_location, &TLocationBar::closed, this, [this] {
        BrowserPanel->alignLayout()->invalidate();
        if (!focusWidget() || focusWidget()->isHidden() || m_location->isAncestorOf(focusWidget()))
            focusBrowser();
    });
    connect(m_links, &TLinkHandler::message, m_browser, &TBrowserPane::ShowStatusMessage);
    m_browser->SetRunPolicy([this](const QString &path) {
        const TLinkSettings s = linkSettings();
        return s.execLocalFiles && MatchesMaskText(FileNameOfPath(path), s.execExts);
    });
    connect(m_browser, &TBrowserPane::beforeNavigate, this,
            [this](const QString &address, bool *cancel, bool isMainFrame, QWebEnginePage::NavigationType type,
                   bool userInitiated) {
                TNavigationRequest request;
                request.address = address;
                request.mainFrame = isMainFrame;
                request.linkClicked = type == QWebEnginePage::NavigationTypeLinkClicked;
                request.userStarted = userInitiated;
                if (m_links->WebBrowserBeforeNavigate(request, linkSettings()))
                    *cancel = true;
            });

    // The file browser.
    connect(FileList, &TQuickFileList::OnClick, m_sync, &TPanelSync::FileListClick);
    connect(FileList, &TQuickFileList::OnItemIndexChange, m_sync, &TPanelSync::FileListItemIndexChange);
    connect(FileList, &TQuickFileList::OnOpenRequest, m_sync, &TPanelSync::FileListEnter);
    connect(FileList, &TQuickFileList::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_Delete && !FileList->IsEditing())
            m_fileActions->DeleteKey(mods & Qt::ShiftModifier);
    });
    connect(FileList, &TQuickFileList::OnSort, this, &TMainForm::FileListSort);
    connect(FileList, &TQuickFileList::OnMouseUp, this, &TMainForm::FileListMouseUp);
    // A volume that stops answering holds only the list's read, never the window.
    connect(FileList, &TQuickFileList::OnScanStalled, this, [this](const QString &folder) {
        m_stallMessage =
            VisibleText(tr("'%1' does not answer: the list shows what has been read so far.").arg(ShownName(folder)));
        StatusPanel->setText(m_stallMessage);
    });
    connect(FileList, &TQuickFileList::OnRescanned, this, [this] {
        if (!m_stallMessage.isEmpty() && StatusPanel->text() == m_stallMessage)
            StatusPanel->clear();
        m_stallMessage.clear();
    });
    connect(m_sync, &TPanelSync::statusMessage, this,
            [this](const QString &text) { StatusPanel->setText(VisibleText(text)); });
    connect(DirListBox, &TzDirListBox::Change, this, &TMainForm::DirListBoxChange);
    connect(DirListBox, &TzDirListBox::DirError, this, &TMainForm::DirListBoxDirError);
    connect(DirListBox, &TzDirListBox::DriveError, this, &TMainForm::DirListBoxDriveError);
    connect(m_sync, &TPanelSync::syncChanged, SyncBtn, &QAction::setChecked);

    connect(m_fileActions, &TFileActions::RefreshDirRequested, this, &TMainForm::RefreshFileList);
    connect(m_fileActions, &TFileActions::DetailsRequested, this, &TMainForm::SetDetails);
    connect(m_fileActions, &TFileActions::SortByRequested, this, &TMainForm::SetSortBy);

    // Bookmarks.
    m_bookmarks->SetupMenu(
        BmMenu, [this] { return DirListBox->Directory(); }, [this] { return SelectedFile(); });
    TKeyTable::showShortcut(m_bookmarks->ConfigureBMItem(), &TMainForm::ConfigureBookmarks);
    m_bookmarks->SetPanel(BmListBox, DirListBox, DriveComboBox, BmViewBtn);
    m_bookmarks->SetDialogParent(this);
    connect(m_bookmarks, &TBookmarkCommands::OpenBookmarkRequested, this, &TMainForm::bmManagerOpen);
    connect(m_bookmarks, &TBookmarkCommands::BookmarkPanelShown, this, [this](bool on) { m_settings.bmView = on; });

    // The Find Files window lives as long as the main window, hidden.
    m_searchForm = new TSearchForm(this);
    connect(m_searchForm, &TSearchForm::goToFile, this, [this](const QString &path, const QString &text) {
        moveTreeTo(FolderOfPath(path));
        // The text is found on the page once it has loaded, so the user sees
        // why the file was listed.
        if (OpenDocument(path))
            m_pendingFind = text;
    });
    connect(m_searchForm, &TSearchForm::goToFolder, this, [this](const QString &folder) { moveTreeTo(folder); });

    FormCreate();
    setAcceptDrops(true); // files dropped from a file manager open here
    qApp->installEventFilter(this);
    // Whether the program's last focused window is this one; a focus lost to
    // no window at all keeps it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (window)
            m_wasActive = window == windowHandle();
    });
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

// --- Layout ---------------------------------------------------------------

void TMainForm::createLayout()
{
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel->setTextFormat(Qt::PlainText); // texts from pages are never markup
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->setSizeGripEnabled(true);

    MainPanel = new TnfPanel(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setBevelOuter(TnfPanel::bvNone);
    setCentralWidget(MainPanel);

    FileLayoutPanel = new TnfPanel(MainPanel);
    FileLayoutPanel->setObjectName(QStringLiteral("FileLayoutPanel"));
    FileLayoutPanel->setBevelOuter(TnfPanel::bvNone);
    MainPanel->alignLayout()->addWidget(FileLayoutPanel, alLeft, m_settings.wDiv);

    VSplitter = new TzSplitter(MainPanel);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    VSplitter->setFixedWidth(4);
    VSplitter->setTopLeftLimit(TMainSettings::MinFileBrowserWidth);
    VSplitter->setBottomRightLimit(100);
    MainPanel->alignLayout()->addWidget(VSplitter, alLeft, 4);

    BrowserPanel = new TnfPanel(MainPanel);
    BrowserPanel->setObjectName(QStringLiteral("BrowserPanel"));
    BrowserPanel->setBevelOuter(TnfPanel::bvNone);
    BrowserPanel->setColor(QColor(0x80, 0x80, 0x80));
    MainPanel->alignLayout()->addWidget(BrowserPanel, alClient);

    // Inside the file browser panel: the lower panel at the bottom, the
    // splitter above it, the file list's panel in the rest.
    DirPanel = new TnfPanel(FileLayoutPanel);
    DirPanel->setObjectName(QStringLiteral("DirPanel"));
    FileLayoutPanel->alignLayout()->addWidget(DirPanel, alBottom, m_settings.hDiv);

    HSplitter = new TzSplitter(FileLayoutPanel);
    HSplitter->setObjectName(QStringLiteral("HSplitter"));
    HSplitter->setAlign(alBottom);
    HSplitter->setFixedHeight(4);
    HSplitter->setTopLeftLimit(90);
    HSplitter->setBottomRightLimit(TMainSettings::MinFolderPanelHeight);
    FileLayoutPanel->alignLayout()->addWidget(HSplitter, alBottom, 4);

    FilePanelW = new TnfPanel(FileLayoutPanel);
    FilePanelW->setObjectName(QStringLiteral("FilePanel"));
    FileLayoutPanel->alignLayout()->addWidget(FilePanelW, alClient);

    FileList = new TQuickFileList(FilePanelW);
    FileList->setObjectName(QStringLiteral("FileList"));
    // The list follows the folder on disk: a list that still shows deleted
    // files, and not new ones, misleads the user.
    FileList->SetDirWatchEnable(true);
    FilePanelW->alignLayout()->addWidget(FileList, alNone);
    FileList->move(5, 5);
    FilePanelW->installEventFilter(this);

    DirListBox = new TzDirListBox(DirPanel);
    DirListBox->setObjectName(QStringLiteral("DirListBox"));
    DirPanel->alignLayout()->addWidget(DirListBox, alNone);
    DirListBox->move(5, 1);
    DriveComboBox = new TzDriveComboBox(DirPanel);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    DirPanel->alignLayout()->addWidget(DriveComboBox, alNone);
    DriveComboBox->move(5, 0);
    DriveComboBox->SetDirList(DirListBox);
    BmListBox = new TzBmpListBox(DirPanel);
    BmListBox->setObjectName(QStringLiteral("BmListBox"));
    DirPanel->alignLayout()->addWidget(BmListBox, alNone);
    BmListBox->move(5, 0);
    BmListBox->hide();
    DirPanel->installEventFilter(this);

    // The viewer pane: the image panel is its face until the first document.
    // The location field (Ctrl+L) stands above it while it is open.
    m_location = new TLocationBar(BrowserPanel);
    BrowserPanel->alignLayout()->addWidget(m_location, alTop, m_location->sizeHint().height());
    m_browser->ViewerPane()->setParent(BrowserPanel);
    BrowserPanel->alignLayout()->addWidget(m_browser->ViewerPane(), alClient);
    ImgPanel = new TSpecImagePanel;
    ImgPanel->setObjectName(QStringLiteral("ImgPanel"));
    ImgPanel->SetBorderStyle(TCustomSpecImagePanel::bsSingle);
    m_browser->SetEmptyFace(ImgPanel);
    m_browser->WebBrowser()->setObjectName(QStringLiteral("WebBrowser"));

    FileList->setAccessibleName(tr("File list"));
    DirListBox->setAccessibleName(tr("Folders"));
    DriveComboBox->setAccessibleName(tr("Drive"));
    BmListBox->setAccessibleName(tr("Bookmarks"));
    m_browser->WebBrowser()->setAccessibleName(tr("Document"));
    StatusPanel->setAccessibleName(tr("Status"));
    VSplitter->setAccessibleName(tr("File browser width"));
    HSplitter->setAccessibleName(tr("Folder panel height"));
    ImgPanel->setAccessibleName(tr("Viewer"));
    // The list's shown view stands for the list: it takes the list's focus
    // (its keys are the list's) and is its tab stop.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(FileList->ReportView()),
                                    static_cast<QAbstractItemView *>(FileList->IconView())})
        view->setAccessibleName(tr("File list"));
    setTabOrder(FileList, DirListBox);
    setTabOrder(DirListBox, DriveComboBox);
    setTabOrder(DriveComboBox, BmListBox);
    setTabOrder(BmListBox, m_browser->WebBrowser());
}

QAction *TMainForm::addButton(const QString &name, const QString &hint, const QString &icon, const QString &fallback,
                              bool checkable)
{
    auto *action = new QAction(PagelensIcon(icon, fallback), hint, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setCheckable(checkable);
    Toolbar->addAction(action);
    if (QWidget *button = Toolbar->widgetForAction(action)) {
        button->setObjectName(name);
        button->setAccessibleName(hint);
    }
    return action;
}

QWidget *TMainForm::addGap(const QString &name, bool line)
{
    QFrame *gap = makeGap(line);
    gap->setObjectName(name);
    Toolbar->addWidget(gap);
    if (line)
        m_lineSeparators.append(gap);
    return gap;
}

void TMainForm::createToolbar()
{
    Toolbar = new QToolBar(tr("Toolbar"), this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(true);
    // Wayland lets no window grab the mouse or place itself, and dragging a
    // toolbar makes it a window for the drag: there it is not dragged, and a
    // menu on it docks it to any edge (DockToolbar::FloatingWorks).
    Toolbar->setFloatable(DockToolbar::FloatingWorks());
    if (!DockToolbar::FloatingWorks()) {
        Toolbar->setMovable(false);
        Toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Toolbar, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &pos) { DockToolbar::PlaceMenu(this, Toolbar)->popup(Toolbar->mapToGlobal(pos)); });
    }
    connect(Toolbar, &QToolBar::topLevelChanged, this, [this](bool floating) {
        if (floating) // once Qt has made the window of the toolbar the user dragged out
            QTimer::singleShot(0, Toolbar, [this] { DockToolbar::KeepFocusOff(Toolbar); });
    });
    Toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    addToolBar(Qt::TopToolBarArea, Toolbar);
    // The toolbar has no close button; its menu entry would be one.
    Toolbar->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    FilePanelBtn = addButton(QStringLiteral("FilePanelBtn"), tr("File browser on/off"), QStringLiteral(""),
                             QStringLiteral("filepanel"), true);
    FilePanelBtn->setChecked(true);
    // toggled, not triggered: a screen reader's "Toggle" changes the check only.
    connect(FilePanelBtn, &QAction::toggled, this, &TMainForm::SetFilePanel);
    SyncBtn = addButton(QStringLiteral("SyncBtn"), tr("Synchronize panels on/off"),
                        QStringLiteral("emblem-synchronizing"), QStringLiteral("sync"), true);
    connect(SyncBtn, &QAction::triggered, this, &TMainForm::SyncBtnClick);
    addGap(QStringLiteral("S1"), true);

    auto placeBrowserAction = [this](QAction *action, const QString &name, const QString &icon,
                                     const QString &fallback) {
        action->setObjectName(name);
        // These four are often disabled: Back must show whether it is available.
        action->setIcon(WithClearDisabledMode(PagelensIcon(icon, fallback)));
        Toolbar->addAction(action);
        if (QWidget *button = Toolbar->widgetForAction(action)) {
            button->setObjectName(name);
            button->setAccessibleName(action->toolTip());
        }
    };
    placeBrowserAction(m_browser->BackAction(), QStringLiteral("BackBtn"), QStringLiteral("go-previous"),
                       QStringLiteral("back"));
    placeBrowserAction(m_browser->ForwardAction(), QStringLiteral("ForwardBtn"), QStringLiteral("go-next"),
                       QStringLiteral("forward"));
    addGap(QStringLiteral("S2"), true);
    placeBrowserAction(m_browser->RefreshAction(), QStringLiteral("RefreshBtn"), QStringLiteral("view-refresh"),
                       QStringLiteral("refresh"));
    placeBrowserAction(m_browser->FontSizeAction(), QStringLiteral("FontSizeBtn"), QStringLiteral("zoom-in"),
                       QStringLiteral("fontsize"));
    addGap(QStringLiteral("S3"), true);

    BmMenu = new QMenu(this);
    BmMenu->setObjectName(QStringLiteral("BmMenu"));
    BookmarksBtn = new QToolButton(Toolbar);
    BookmarksBtn->setObjectName(QStringLiteral("BookmarksBtn"));
    BookmarksBtn->setText(tr("Bookmarks"));
    BookmarksBtn->setToolTip(tr("Bookmarks"));
    BookmarksBtn->setAccessibleName(tr("Bookmarks"));
    BookmarksBtn->setIcon(PagelensIcon(QStringLiteral("user-bookmarks"), QStringLiteral("bookmarks")));
    BookmarksBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BookmarksBtn->setPopupMode(QToolButton::InstantPopup);
    BookmarksBtn->setMenu(BmMenu);
    BookmarksBtn->setAutoRaise(true);
    BookmarksBtn->setFocusPolicy(Qt::NoFocus); // F10, like the other buttons' keys
    Toolbar->addWidget(BookmarksBtn);
    addGap(QStringLiteral("S4"), false);
    BmViewBtn = addButton(QStringLiteral("BmViewBtn"), tr("Bookmark panel on/off"), QStringLiteral(""),
                          QStringLiteral("bookmarkpanel"), true);
    connect(BmViewBtn, &QAction::triggered, this, &TMainForm::BmBtnClick);
    addGap(QStringLiteral("S5"), false);
    placeBrowserAction(m_browser->FindAction(), QStringLiteral("FindBtn"), QStringLiteral("edit-find"),
                       QStringLiteral("find"));
    SearchBtn = addButton(QStringLiteral("SearchBtn"), tr("Find in Files"), QStringLiteral("system-search"),
                          QStringLiteral("findfiles"));
    connect(SearchBtn, &QAction::triggered, this, &TMainForm::ShowFindFiles);
    OptionsBtn = addButton(QStringLiteral("OptionsBtn"), tr("Options"), QStringLiteral("preferences-system"),
                           QStringLiteral("options"));
    connect(OptionsBtn, &QAction::triggered, this, &TMainForm::OptionsBtnClick);
    addGap(QStringLiteral("S6"), true);
    HelpBtn = addButton(QStringLiteral("HelpBtn"), tr("About Pagelens"), QStringLiteral("help-about"),
                        QStringLiteral("about"));
    connect(HelpBtn, &QAction::triggered, this, &TMainForm::HelpBtnClick);
    addGap(QStringLiteral("S7"), false);
}

void TMainForm::createFileListMenu()
{
    FileListMenu = m_fileActions->FileListMenu();
    FileListMenu->setObjectName(QStringLiteral("FileListMenu"));
    FileList->SetPopupMenu(FileListMenu);
}

// --- Start-up and exit ----------------------------------------------------

void TMainForm::FormCreate()
{
    TIniFile ini(m_settingsPath);
    if (!ini.ReadError().isEmpty())
        QTimer::singleShot(0, this, [this, error = ini.ReadError()] {
            showError(tr("%1\nPagelens starts with its default settings.").arg(error));
        });

    if (!WindowPlacement::Restore(this, ini, QStringLiteral("TMainForm"))) {
        // First start: a size that fits the screen, also at large scale factors.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            resize(size().boundedTo(screen->availableGeometry().size() * 9 / 10));
    }

    QStringList names, commands;
    TLinkHandler::ReadMailClients(names, commands);
    m_links->setMailClients(names, commands);

    m_applyingSettings = true;
    m_browser->SetApplyingSettings(true);
    loadMainSettings(ini);
    // Without a settings file the defaults go through the same setters, so the
    // menu's check marks match the list from the first start.
    TFileListSettings list;
    if (ini.FileExists())
        list.Load(ini);
    SetSortBy(list.SortBy);
    FileList->SetInvertSort(list.InvertSort);
    SetDetails(list.Details);
    if (ini.FileExists()) {
        FileList->LoadColumnWidths(ini, QStringLiteral("ColWidths"));
        m_bookmarks->LoadBookmarks(ini);
    }
    m_searchForm->load(ini);
    m_applyingSettings = false;
    m_browser->SetApplyingSettings(false);

    RefreshFileList();
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    m_bookmarks->LinkMenu();
    m_browser->UpdateCaption(QString());
}

void TMainForm::loadMainSettings(const TIniFile &ini)
{
    m_settings.load(ini);
    QString error;
    if (!DockToolbar::Restore(this, Toolbar, ini, &error))
        showError(error);
    SetFlatButtons(m_settings.flatButtons);
    MainPanel->alignLayout()->setExtent(FileLayoutPanel, m_settings.wDiv);
    FileLayoutPanel->alignLayout()->setExtent(DirPanel, m_settings.hDiv);
    m_browser->SetOffline(m_settings.offlineMode);
    m_browser->SetSilent(m_settings.silentMode);
    SetMask(m_settings.mask);
    SetSync(m_settings.sync);
    SetShowHidden(m_settings.showHS);
    ShowBookmarkPanel(m_settings.bmView);
    m_sync->SetEnableMonitor(m_settings.enableMonitor);
    if (!m_settings.lastDir.isEmpty() && IsExistingFolder(m_settings.lastDir))
        DirListBox->ChangeDirectory(m_settings.lastDir);
    else
        DirListBox->ChangeDirectory(QDir::currentPath());
    SetFilePanel(true);
}

void TMainForm::FormDestroy()
{
    if (m_saved)
        return;
    m_saved = true;
    const TSettingsLock lock(m_settingsPath);
    // The save steps write into one read of the file, which is replaced once:
    // a kill between separate replacements left sections of two runs side by side.
    TIniFile ini(m_settingsPath);
    if (!ini.ReadError().isEmpty()) {
        // Never replace what could not be read: its keys would be lost.
        showError(tr("Unable to write to %1").arg(ini.FileName()));
        return;
    }
    m_bookmarks->SaveBookmarks(ini);
    {
        TFileListSettings list;
        list.Mask = m_settings.mask;
        list.SortBy = TqColumn(m_sortBy);
        list.InvertSort = FileList->InvertSort();
        list.Details = FileList->Details();
        list.ShowHS = m_settings.showHS;
        list.Save(ini);
        FileList->SaveColumnWidths(ini, QStringLiteral("ColWidths"));
    }
    {
        TMainSettings s = m_settings;
        // The layout's extents are the panels' sizes, also while the panel is hidden.
        s.wDiv = MainPanel->alignLayout()->extent(FileLayoutPanel);
        s.hDiv = FileLayoutPanel->alignLayout()->extent(DirPanel);
        s.offlineMode = m_browser->Offline();
        s.silentMode = m_browser->Silent();
        s.sync = m_sync->Sync();
        s.bmView = m_bookmarks->BmView();
        s.enableMonitor = m_sync->EnableMonitor();
        s.lastDir = DirListBox->Directory();
        // The toolbar's keys come first in the file, as they always have.
        QString error;
        if (!DockToolbar::Save(this, Toolbar, ini, &error))
            showError(error);
        s.save(ini);
        m_searchForm->save(ini);
    }
    WindowPlacement::Save(this, ini, QStringLiteral("TMainForm"));
    QString error;
    if (!ini.UpdateFile(&error))
        showError(error);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_searchForm && m_searchForm->isSearching())
        m_searchForm->reject();
    FormDestroy();
    event->accept();
    QMainWindow::closeEvent(event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_focusSet)
        return;
    m_focusSet = true;
    QTimer::singleShot(0, this, [this] {
        if (m_filePanel)
            FileList->setFocus();
        else
            focusBrowser();
    });
}

bool TMainForm::event(QEvent *event)
{
    // The first web page turns the window into a GPU-composed one, which
    // replaces its native window: the new one would open without the
    // keyboard focus, leaving the file list deaf to the keys. It takes the
    // focus back once it is on the screen.
    if (event->type() == QEvent::WinIdChange && m_wasActive && isVisible())
        m_reactivate = true;
    return QMainWindow::event(event);
}

void TMainForm::OpenStartArgument(const QString &argument)
{
    QString path, anchor;
    if (argument.isEmpty() || !SplitDocumentAddress(argument, &path, &anchor))
        return;
    if (!m_sync->viewable(path)) { // the file list beside it, with the reason
        moveTreeTo(FolderOfPath(path));
        return;
    }
    SetFilePanel(false);
    openLocalAddress(argument);
}

bool TMainForm::openLocalAddress(const QString &address)
{
    QString path, anchor;
    if (!SplitDocumentAddress(address, &path, &anchor))
        return false;
    QString shown = LongPathName(path);
    if (!anchor.isEmpty())
        shown += QLatin1Char('#') + anchor;
    if (!OpenDocument(shown))
        return false;
    moveTreeTo(FolderOfPath(path));
    return true;
}

void TMainForm::showLocation()
{
    m_location->Open(CurrentAddress());
    BrowserPanel->alignLayout()->invalidate();
}

void TMainForm::locationEditEnter(const QString &text)
{
    // The rules of the start argument, relative to the folder shown.
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return;
    if (!openLocalAddress(TypedLocalAddress(typed, DirListBox->Directory()))) {
        m_browser->ShowStatusMessage(tr("Cannot find the file \"%1\"").arg(typed));
        m_location->Edit()->selectAll();
        return;
    }
    m_location->Close();
    focusBrowser();
}

void TMainForm::HandleDdeCommand(const QStringList &lines, const QByteArray &activationToken)
{
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("Open")))
        return;
    const QString path = DdeCommandFile(lines.first());
    if (!IsExistingFile(path))
        return;
    if (!m_sync->viewable(path)) // says why in the status bar; the file list shows it
        moveTreeTo(FolderOfPath(path));
    else if (OpenDocument(path))
        moveTreeTo(FolderOfPath(path));
    // The user opened a file from elsewhere: bring the window to the front,
    // with the launcher's permission where the platform asks for one.
    ActivateWithToken(this, activationToken);
}

// --- Viewer ----------------------------------------------------------------

bool TMainForm::OpenDocument(const QString &address)
{
    return m_browser->OpenDocument(address);
}

QString TMainForm::CurrentAddress() const
{
    return m_browser->CurrentAddress();
}

void TMainForm::WebBrowserNavigateComplete(const QString &address)
{
    // The page's render widget, which takes the view's focus, exists from the
    // first document on: it becomes the tab stop after the lower panel.
    QWidget *proxy = m_browser->WebBrowser()->focusProxy();
    if (proxy && proxy != m_tabbedProxy) {
        m_tabbedProxy = proxy;
        proxy->setFocusPolicy(Qt::StrongFocus);
        setTabOrder(BmListBox, proxy);
    }
    m_sync->WebBrowserNavigateComplete(address);
    m_location->Follow(CurrentAddress()); // Enter must not reopen the page left
    if (!m_pendingFind.isEmpty()) {
        m_browser->FindText(m_pendingFind); // F3 goes on with it
        m_pendingFind.clear();
    }
}

bool TMainForm::IsPartOfMainWindow(const QWidget *window) const
{
    // The floating toolbar is a window of its own, yet part of this one.
    return window == this || (window && window == Toolbar && Toolbar->isWindow()) || m_browser->OwnsWindow(window);
}

void TMainForm::focusBrowser()
{
    m_browser->WebBrowser()->setFocus(Qt::OtherFocusReason);
}

bool TMainForm::browserFocused() const
{
    return isBrowser(QApplication::focusWidget());
}

bool TMainForm::isBrowser(const QWidget *widget) const
{
    const QWidget *view = m_browser->WebBrowser();
    return widget && (widget == view || view->isAncestorOf(widget));
}

bool TMainForm::editingText() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return false;
    if (qobject_cast<const QLineEdit *>(focus))
        return true;
    // A text field of the page (input, textarea, contenteditable): the engine
    // enables input methods on its view exactly while one has the focus.
    return isBrowser(focus) && focus->inputMethodQuery(Qt::ImEnabled).toBool();
}

bool TMainForm::acceptsFileDrag(QObject *watched, QEvent *event) const
{
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != this)
        return false;
    // Only a drop on this window, never on a dialog above it.
    if (QApplication::activeModalWidget())
        return false;
    return !LocalPathsOf(static_cast<QDropEvent *>(event)->mimeData()).isEmpty();
}

bool TMainForm::openDroppedFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (IsExistingFile(path)) {
            moveTreeTo(FolderOfPath(path));
            if (!OpenDocument(path))
                return false;
            activateWindow();
            return true;
        }
        if (IsExistingFolder(path)) {
            SetFilePanel(true);
            moveTreeTo(path);
            activateWindow();
            return true;
        }
    }
    m_browser->ShowStatusMessage(tr("Cannot find the file \"%1\"").arg(ShownName(paths.value(0))));
    return false;
}

void TMainForm::copyCommand()
{
    // An empty list copies the page's selection, as the key always has.
    if (fileListFocused() && !selectedPaths().isEmpty())
        m_fileActions->CopyPathItemClick();
    else
        m_browser->CopySelection();
}

bool TMainForm::fileListFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    return m_filePanel && focus && (focus == FileList || FileList->isAncestorOf(focus));
}

QStringList TMainForm::selectedPaths() const
{
    return FileList->SelectedPaths();
}

// --- File browser ----------------------------------------------------------

QString TMainForm::SelectedFile() const
{
    return FileList->SelectedFile();
}

QString TMainForm::currentFolder() const
{
    return DirListBox->Directory();
}

QStringList TMainForm::bookmarks() const
{
    return m_bookmarks->BmManager()->Strings()->Texts();
}

int TMainForm::ItemIndex() const
{
    return FileList->ItemIndex();
}
int TMainForm::ItemCount() const
{
    return FileList->ItemCount();
}
void TMainForm::selectItem(int index)
{
    FileList->SelectItem(index);
}
void TMainForm::setSuppressOpen(bool on)
{
    m_sync->SetSuppressOpen(on);
}
void TMainForm::RenameSelected(const QString &name)
{
    FileList->RenameSelected(name);
}

void TMainForm::rebuildRunWithMenu(QMenu *runWithMenu)
{
    const QString file = SelectedFile();
    m_runWith->Rebuild(m_settings.programs, HasForeignBytes(file) ? QString() : file);
    runWithMenu->clear();
    runWithMenu->addActions(m_runWith->Menu()->actions());
    runWithMenu->setEnabled(m_runWith->Menu()->isEnabled());
}

void TMainForm::RefreshFileList()
{
    FileList->RefreshFileList(DirListBox->Directory());
    if (m_searchForm) {
        m_searchForm->setCurrentFolder(DirListBox->Directory());
        m_searchForm->setCurrentMask(FileList->Mask());
    }
}

void TMainForm::DirListBoxChange()
{
    RefreshFileList();
}

void TMainForm::DirListBoxDirError(const QString &dir)
{
    TzDirListBox::ShowDirError(this, dir);
}

void TMainForm::DirListBoxDriveError(const QString &drive, bool *retry)
{
    *retry = TzDirListBox::AskDriveRetry(this, drive);
}

void TMainForm::moveTreeTo(const QString &path)
{
    const QString folder = withoutTrailingSlash(path);
    if (!folder.isEmpty() && AddBackslash(folder) != AddBackslash(DirListBox->Directory()))
        DirListBox->ChangeDirectory(folder);
}

void TMainForm::SetMask(const QString &mask)
{
    if (mask == m_settings.mask && !m_applyingSettings)
        return;
    m_settings.mask = mask;
    FileList->SetMask(mask);
    if (m_searchForm)
        m_searchForm->setCurrentMask(FileList->Mask());
}

void TMainForm::SetShowHidden(bool on)
{
    if (on == m_settings.showHS && !m_applyingSettings)
        return;
    m_settings.showHS = on;
    FileList->SetShowHidden(on);
    DirListBox->SetShowHiddenDirs(on);
    DirListBox->SetShowSystemDirs(on);
    DirListBox->Refresh();
    RefreshFileList();
}

void TMainForm::SetSortBy(int column)
{
    if (column < 0 || column > 3)
        column = 0;
    if (column == m_sortBy && !m_applyingSettings)
        return;
    m_sortBy = column;
    const QList<QAction *> items{m_fileActions->ByNameItem, m_fileActions->BySizeItem, m_fileActions->ByTypeItem,
                                 m_fileActions->ByDateItem};
    if (QAction *item = items.value(column))
        item->setChecked(true);
    FileList->SetSortColumn(column);
}

void TMainForm::FileListMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint)
{
    // Ctrl + right click: the desktop's "Open With" menu instead of our own.
    if (button != Qt::RightButton || !(modifiers & Qt::ControlModifier))
        return;
    const QString path = FileList->SelectedPath();
    if (path.isEmpty() || HasForeignBytes(path)) // programs are handed the path as text
        return;
    FileList->SetPopupEnabled(false);
    ShowShellMenu(path, this, QCursor::pos());
}

void TMainForm::FileListSort(int column)
{
    SetSortBy(column);
}

void TMainForm::SetDetails(bool on)
{
    FileList->SetDetails(on);
    if (m_fileActions->DetailsItem)
        m_fileActions->DetailsItem->setChecked(on);
}

void TMainForm::FilePanelResize()
{
    const QPoint offset = FileList->pos();
    FileList->resize(FilePanelW->width() - offset.x(), FilePanelW->height() - offset.y());
}

void TMainForm::DirPanelResize()
{
    const int w = DirPanel->width(), h = DirPanel->height();
    const int comboTop = h - DriveComboBox->height() - 5;
    DriveComboBox->move(DriveComboBox->x(), comboTop);
    DriveComboBox->resize(w - DriveComboBox->x(), DriveComboBox->height());
    DirListBox->resize(w - DirListBox->x(), comboTop - DirListBox->y() - 5);
    BmListBox->resize(w - BmListBox->x(), h - 2 * BmListBox->y() - 5);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Files dragged over any part of the window, the page too (the engine
    // would load a dropped file by itself, outside the local scheme).
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (acceptsFileDrag(watched, event)) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        break;
    case QEvent::Drop:
        if (acceptsFileDrag(watched, event)) {
            auto *drop = static_cast<QDropEvent *>(event);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            const QStringList paths = LocalPathsOf(drop->mimeData());
            // After the drop has ended: the drag source is still waiting.
            QTimer::singleShot(0, this, [this, paths] { openDroppedFiles(paths); });
            return true;
        }
        break;
    default: break;
    }
    if (m_reactivate && event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        m_reactivate = false;
        if (m_wasActive && !QGuiApplication::focusWindow())
            activateWindow();
    }
    if (event->type() == QEvent::Resize) {
        if (watched == FilePanelW)
            FilePanelResize();
        else if (watched == DirPanel)
            DirPanelResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Panels, toolbar -----------------------------------------------------

void TMainForm::SetFilePanel(bool on)
{
    if (on == m_filePanel && !m_applyingSettings)
        return;
    m_filePanel = on;
    FileLayoutPanel->setVisible(on);
    VSplitter->setVisible(on);
    MainPanel->alignLayout()->invalidate();
    FilePanelBtn->setChecked(on);
    if (!on)
        focusBrowser();
}

void TMainForm::FilePanelBtnClick()
{
    SetFilePanel(!m_filePanel);
}

void TMainForm::SetFlatButtons(bool on)
{
    if (on == m_settings.flatButtons && !m_applyingSettings)
        return;
    m_settings.flatButtons = on;
    for (QAction *action : Toolbar->actions())
        if (auto *button = qobject_cast<QToolButton *>(Toolbar->widgetForAction(action)))
            button->setAutoRaise(on);
    BookmarksBtn->setAutoRaise(on);
    for (QFrame *gap : std::as_const(m_lineSeparators))
        gap->setFrameShape(on ? QFrame::VLine : QFrame::NoFrame);
}

void TMainForm::SetSync(bool on)
{
    m_sync->SetSync(on, m_applyingSettings);
    SyncBtn->setChecked(m_sync->Sync());
}

bool TMainForm::sync() const
{
    return m_sync->Sync();
}

void TMainForm::SyncBtnClick()
{
    SetSync(!m_sync->Sync());
}

void TMainForm::ShowBookmarkPanel(bool on)
{
    m_bookmarks->ShowBookmarkPanel(on, m_applyingSettings);
    m_settings.bmView = m_bookmarks->BmView();
    BmViewBtn->setChecked(m_settings.bmView);
}

void TMainForm::BmBtnClick()
{
    ShowBookmarkPanel(!m_bookmarks->BmView());
}

void TMainForm::ConfigureBookmarks()
{
    m_bookmarks->ConfigureBookmarks();
}

void TMainForm::bmManagerOpen(const QString &path, bool isFolder)
{
    if (isFolder) {
        moveTreeTo(path);
        return;
    }
    moveTreeTo(FolderOfPath(path));
    OpenDocument(path);
}

void TMainForm::dropDownBookmarks()
{
    BookmarksBtn->showMenu();
}

void TMainForm::focusFileListIfShown()
{
    if (m_filePanel)
        FileList->setFocus(Qt::OtherFocusReason);
}

void TMainForm::focusNextPanel()
{
    QWidget *focus = QApplication::focusWidget();
    QWidget *next = focus ? focus->nextInFocusChain() : this;
    // Tab stops only, and only within this window; a control that hands
    // its focus to a child (the file list to its view) is that child.
    while (next && next != focus
           && (!(next->focusPolicy() & Qt::TabFocus) || next->focusProxy() || !next->isVisible() || !next->isEnabled()
               || next->window() != this))
        next = next->nextInFocusChain();
    // The page takes a Tab into it as a start from the top (its first
    // link): moving the panel focus keeps the reading position.
    if (next)
        next->setFocus(isBrowser(next) ? Qt::OtherFocusReason : Qt::TabFocusReason);
}

void TMainForm::toggleMaximized()
{
    setWindowState(windowState() ^ Qt::WindowMaximized);
}

void TMainForm::closeWindow()
{
    close();
}

void TMainForm::ShowFindFiles()
{
    m_searchForm->setCurrentFolder(DirListBox->Directory());
    m_searchForm->setCurrentMask(FileList->Mask());
    m_searchForm->ShowFindFiles();
}

void TMainForm::ShowShortcuts()
{
    THelpForm form(this);
    form.exec();
}

void TMainForm::ShowAbout()
{
    TAboutBox box(this);
    box.exec();
}

void TMainForm::HelpBtnClick()
{
    ShowAbout();
}

TLinkSettings TMainForm::linkSettings() const
{
    TLinkSettings s;
    s.mailer = m_settings.mailer;
    s.phoneLinks = m_settings.phoneLinks;
    s.execLocalFiles = m_settings.execLocalFiles;
    s.execExts = m_settings.execExts;
    return s;
}

void TMainForm::showError(const QString &text)
{
    QMessageBox::critical(isVisible() ? this : nullptr, TBrowserPane::ApplicationTitle(), text);
}

// --- Options ---------------------------------------------------------------

void TMainForm::OptionsBtnClick()
{
    showOptions(TOptionsForm::opRemembered);
}

void TMainForm::ConfigProgsItemClick()
{
    showOptions(TOptionsForm::opPrograms);
}

void TMainForm::showOptions(int page)
{
    TOptionsData data;
    data.OfflineMode = m_browser->Offline();
    data.SilentMode = m_browser->Silent();
    data.CloseOnEscape = m_settings.closeOnEscape;
    data.ShowHS = m_settings.showHS;
    data.EnableMonitor = m_sync->EnableMonitor();
    data.Mask = m_settings.mask;
    data.ExecLocalFiles = m_settings.execLocalFiles;
    data.ExecExts = m_settings.execExts;
    data.Mailer = m_settings.mailer;
    data.PhoneLinks = m_settings.phoneLinks;
    data.Programs = m_settings.programs;
    data.MailerNames = m_links->MailClientNames();
    data.ExtendedInterface = m_browser->ExtendedInterface();

    TOptionsForm form(data, page, this, QCoreApplication::applicationFilePath());
    connect(&form, &TOptionsForm::ForgetSitesRequested, this, [] { TWb2::ForgetSiteData(); });
    if (form.exec() != QDialog::Accepted)
        return;
    const TOptionsData &out = form.Data();
    m_settings.closeOnEscape = out.CloseOnEscape;
    m_settings.execLocalFiles = out.ExecLocalFiles;
    m_settings.execExts = out.ExecExts;
    m_settings.mailer = out.Mailer;
    m_settings.phoneLinks = out.PhoneLinks;
    m_settings.programs = out.Programs;
    SetShowHidden(out.ShowHS);
    m_browser->SetOffline(out.OfflineMode);
    m_browser->SetSilent(out.SilentMode);
    if (out.Mask != FileList->Mask())
        SetMask(out.Mask);
    if (out.AssociationsChanged)
        RefreshFileList();
    m_sync->SetEnableMonitor(out.EnableMonitor);
    m_sync->WatchDocument();
}
