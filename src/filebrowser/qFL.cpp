// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/qFL.h"

#include "filebrowser/FileListSettings.h"
#include "filebrowser/FolderReader.h"
#include "filebrowser/PathsMime.h"
#include "filebrowser/wThread.h"
#include "framework/MaskSearch.h"
#include "framework/NativeNames.h"
#include "framework/Paths.h"
#include "framework/Volumes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <map>

TQuickFileList::TQuickFileList(QWidget *parent) : TCustomQuickListView(parent)
{
    m_model = new TFileListModel(this);
    m_model->SetFallbackIcons(style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon));
    m_reader = new TFolderReader(this);
    SetItemModel(m_model);
    // Files leave the list by dragging as a file manager's do: as paths.
    m_model->SetDragData([this](const QList<int> &rows) { return PathsMimeData(PathsOfRows(rows)); });
    SetDragOut(true);
    SetViewStyle(vsReport);
    SetReadOnly(true);
    SetHideSelection(false);
    ParseMasks(QStringLiteral("*.*"), m_masks, true, false);
    for (int i = 0; i < TqColumnCount; ++i)
        SetColumnWidth(i, TColumnWidths::Defaults[size_t(i)]);
    UpdateSortSign();
    // The list view's items take the widest name's width: new names may widen it.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_listWidthStale = true;
        updateListTextWidth();
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
                if (hint != QAbstractItemModel::VerticalSortHint) { // rows came with it
                    m_listWidthStale = true;
                    updateListTextWidth();
                }
            });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { measureNames(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                if (roles.isEmpty()) // a new name (type names come with their roles)
                    measureNames(topLeft.row(), bottomRight.row());
            });
    connect(this, &TCustomQuickListView::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !IsEditing()) {
            const QString file = SelectedFile();
            if (!file.isEmpty())
                Q_EMIT OnOpenRequest(file);
        }
    });
}

TQuickFileList::~TQuickFileList()
{
    stopWatcher();
    if (m_readLoop)
        m_readLoop->quit();
    m_reader->Abandon();
    // The views outlive this part of the object and repaint while the base
    // hides them: leave them no rows.
    m_model->Reset({});
    if (m_waitCursor)
        QGuiApplication::restoreOverrideCursor();
}

void TQuickFileList::SetDirectory(const QString &folder)
{
    const QString f = withTrailingSlash(folder);
    if (f == m_directory)
        return;
    m_directory = f;
    const bool watch = m_dirWatchEnable;
    SetDirWatchEnable(false);
    Rescan();
    SetDirWatchEnable(watch);
}

QString TQuickFileList::Mask() const
{
    return m_masks.join(QLatin1Char(';'));
}

void TQuickFileList::SetMask(const QString &text)
{
    ParseMasks(text, m_masks, true, false);
    Rescan();
}

bool TQuickFileList::ShowHidden() const
{
    return m_fileTypes.contains(ftHidden) && m_fileTypes.contains(ftSystem);
}

void TQuickFileList::SetShowHidden(bool on)
{
    const TqFileTypes types =
        on ? m_fileTypes.with(ftHidden).with(ftSystem) : m_fileTypes.without(ftHidden).without(ftSystem);
    if (types == m_fileTypes)
        return;
    m_fileTypes = types;
    Rescan();
}

void TQuickFileList::SetSortColumn(int column)
{
    if (column < clName || column > clDate)
        return;
    m_sortColumn = column;
    Sort();
}

void TQuickFileList::SetDrawSortSign(bool on)
{
    if (on == m_drawSortSign)
        return;
    m_drawSortSign = on;
    UpdateSortSign();
}

void TQuickFileList::SetDisplayDirectory(bool on)
{
    if (on == m_displayDirectory)
        return;
    m_displayDirectory = on;
    Rescan();
}

void TQuickFileList::SetDisplayParentDir(bool on)
{
    if (on == m_displayParentDir)
        return;
    m_displayParentDir = on;
    if (m_displayDirectory)
        Rescan();
}

void TQuickFileList::SetDirWatchEnable(bool on)
{
    if (on == m_dirWatchEnable)
        return;
    m_dirWatchEnable = on;
    stopWatcher();
    if (on)
        startWatcher();
}

void TQuickFileList::startWatcher()
{
    if (m_directory.isEmpty())
        return;
    m_watcher = new TDirWatchThread(m_directory, this);
    connect(m_watcher, &TDirWatchThread::OnNotify, this, &TQuickFileList::dirWatchNotify);
    m_watcher->Start();
}

void TQuickFileList::stopWatcher()
{
    if (TDirWatchThread *w = m_watcher.data()) {
        w->Stop();
        w->deleteLater(); // we may be inside its notification
    }
    m_watcher = nullptr;
}

void TQuickFileList::dirWatchNotify()
{
    bool allow = true;
    Q_EMIT OnDirWatchBeforeUpdate(&allow);
    if (!allow)
        return;
    QPointer<TQuickFileList> self(this);
    rescan(rkChanges);
    if (self)
        Q_EMIT OnDirWatchAfterUpdate();
}

void TQuickFileList::RefreshFileList(const QString &folder)
{
    const QString f = withTrailingSlash(folder);
    if (f != m_directory)
        SetDirectory(f);
    else
        Rescan();
}

void TQuickFileList::Rescan()
{
    rescan(rkAll);
}

void TQuickFileList::rescan(TReadKind kind)
{
    if (m_watcher)
        m_watcher->Rearm(); // a folder deleted and made again is watched anew
    if (m_busy) {
        // A request during a read (a watcher, a new folder or mask) would be
        // lost and leave one folder shown under another's name: read again.
        m_rescanAgain = true;
        if (m_readLoop)
            m_readLoop->quit();
        return;
    }
    QPointer<TQuickFileList> self(this);
    m_busy = true;
    for (;;) {
        m_rescanAgain = false;
        scanOnce(kind);
        if (!self)
            return; // destroyed while the read served events; the destructor restored the cursor
        if (!m_rescanAgain)
            break;
        // What the abandoned read would have told is not known: read it all.
        kind = rkAll;
    }
    if (m_waitCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    m_busy = false;
    Q_EMIT OnRescanned();
}

TFolderScanOptions TQuickFileList::scanOptions() const
{
    TFolderScanOptions options;
    options.fileTypes = m_fileTypes;
    options.displayDirectory = m_displayDirectory;
    options.displayParentDir = m_displayParentDir;
    options.matches = [masks = m_masks](const QString &name) { return MatchesMasks(name, masks, true, false); };
    return options;
}

QString TQuickFileList::filterKey() const
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(m_masks.join(QLatin1Char(';')))
        .arg(m_fileTypes.bits())
        .arg(int(m_displayDirectory))
        .arg(int(m_displayParentDir));
}

void TQuickFileList::scanOnce(TReadKind kind)
{
    const QString filters = filterKey();
    const bool newFolder = m_directory != m_shownDirectory;
    TFolderReader::TRequest request;
    request.folder = m_directory;
    request.options = scanOptions();
    if (newFolder) {
        m_model->Reset({});
        ResetItemIndex();
        CurrentView()->scrollToTop(); // and stays there while the rows come in
        m_shownDirectory.clear();     // until this read has ended
        m_journal.Start(m_directory);
        request.sort = m_model->SortColumn() != clType; // type names are found here, not there
        request.column = m_model->SortColumn();
        request.invert = m_model->InvertSort();
    } else if (kind == rkChanges && filters == m_shownFilters && m_journal.Take(&request.names)) {
        if (request.names.isEmpty())
            return;
        request.onlyNames = true;
    } else if (m_journal.Following()) {
        m_journal.Clear(); // what happened so far, this read sees
    } else {
        m_journal.Start(m_directory);
    }
    const QStringList names = request.names;
    const bool onlyNames = request.onlyNames;
    const TqColumn sortedBy = request.column;
    const bool sortedInverted = request.invert;
    m_reader->Start(std::move(request));

    QPointer<TQuickFileList> self(this);
    if (!waitForRead(newFolder)) {
        if (self)
            m_reader->Abandon();
        return;
    }
    const TFolderScanResult result = m_reader->Result();
    bool sorted = false;
    TqRows rows = m_reader->TakeRecords(&sorted);
    m_reader->Abandon();
    m_model->SetCaseInsensitive(result.caseInsensitive);
    if (newFolder) {
        sorted = sorted && sortedBy == m_model->SortColumn() && sortedInverted == m_model->InvertSort();
        if (m_model->Count() == 0)
            m_model->Reset(std::move(rows), sorted);
        else
            changeRows([&] { m_model->Add(std::move(rows)); }, false);
        m_shownDirectory = m_directory;
    } else if (onlyNames) {
        changeRows([&] { m_model->Update(names, std::move(rows)); });
    } else {
        changeRows([&] { m_model->Update(std::move(rows)); });
    }
    m_shownFilters = filters;
}

bool TQuickFileList::waitForRead(bool showRows)
{
    if (m_reader->WaitDone(m_scanYieldInterval))
        return true;
    // A long read: input, timers and the watchers' hand-overs go on meanwhile.
    if (!m_waitCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    QPointer<TQuickFileList> self(this);
    QEventLoop loop;
    m_readLoop = &loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(m_reader, &TFolderReader::Done, &loop, &QEventLoop::quit);
    if (showRows) // a new folder shows what has been read so far
        connect(m_reader, &TFolderReader::RecordsReady, &loop,
                [this] { changeRows([this] { m_model->Add(m_reader->TakeRecords()); }, false); });
    QTimer watch;
    watch.setInterval(250);
    int seen = m_reader->EntriesSeen();
    QElapsedTimer still;
    still.start();
    bool reported = false;
    connect(&watch, &QTimer::timeout, &loop, [&, self] {
        if (!self)
            return;
        // The worker hands batches over while it reads; one stuck in a call
        // hands nothing, so what it had read is fetched from here.
        if (showRows) {
            TqRows rows = m_reader->TakeRecords();
            if (!rows.empty())
                changeRows([&] { m_model->Add(std::move(rows)); }, false);
        }
        const int now = m_reader->EntriesSeen();
        if (now != seen) {
            seen = now;
            still.restart();
        } else if (!reported && still.elapsed() >= m_stallTimeout) {
            reported = true;
            Q_EMIT OnScanStalled(m_directory);
        }
    });
    watch.start();
    if (m_reader->Running() && !m_rescanAgain)
        loop.exec();
    if (!self)
        return false;
    m_readLoop = nullptr;
    disconnect(m_reader, nullptr, &loop, nullptr);
    return !m_rescanAgain && !m_reader->Running();
}

void TQuickFileList::changeRows(const std::function<void()> &change, bool keepPlace)
{
    const TScrollAnchor place = keepPlace ? anchor() : TScrollAnchor();
    QItemSelectionModel *selection = CurrentView()->selectionModel();
    QList<QPersistentModelIndex> selected;
    if (selection)
        for (const QModelIndex &i : selection->selectedRows())
            selected << i;
    SetQuietIndexChanges(true);
    change();
    // The view selects the next file when the selected one goes; the user
    // chose none of them, and the viewer still shows the one that went.
    if (!selected.isEmpty() && selection->hasSelection()
        && std::none_of(selected.begin(), selected.end(), [](const QPersistentModelIndex &i) { return i.isValid(); }))
        selection->clearSelection();
    SetQuietIndexChanges(false);
    // The current item moved with its record; that is no change of item.
    if (selection)
        SetRememberedIndex(selection->currentIndex().row());
    restore(place);
}

TQuickFileList::TScrollAnchor TQuickFileList::anchor() const
{
    TScrollAnchor place;
    QAbstractItemView *view = CurrentView();
    if (m_model->Count() == 0 || !view->isVisible())
        return place;
    const QRect area = view->viewport()->rect();
    QModelIndex first = view->indexAt(QPoint(2, 2));
    if (!first.isValid())
        first = view->indexAt(QPoint(area.width() / 2, 2));
    if (!first.isValid())
        return place;
    // The rows on screen, in order from the top left.
    for (int row = first.row(); row < m_model->Count() && place.rows.size() < 256; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const QRect r = view->visualRect(index);
        if (!r.intersects(area))
            break;
        place.rows.emplace_back(QPersistentModelIndex(index), r.topLeft());
    }
    return place;
}

void TQuickFileList::restore(const TScrollAnchor &place)
{
    QAbstractItemView *view = CurrentView();
    // Most rows on screen kept their place among the others; the one that
    // changed and moved away is not the one to follow.
    std::map<std::pair<int, int>, int> votes;
    for (const auto &[index, position] : place.rows) {
        if (!index.isValid())
            continue;
        const QPoint delta = view->visualRect(index).topLeft() - position;
        ++votes[{delta.x(), delta.y()}];
    }
    if (votes.empty())
        return;
    const auto best =
        std::max_element(votes.begin(), votes.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    const auto [dx, dy] = best->first;
    if (dy)
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + dy);
    if (dx)
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + dx);
}

namespace {

bool isListStyle(int style)
{
    return style == vsList || style == vsSmallIcon;
}

} // namespace

void TQuickFileList::ViewStyleChanged()
{
    updateListTextWidth();
}

void TQuickFileList::updateListTextWidth()
{
    if (!isListStyle(ViewStyle()) || !m_listWidthStale)
        return;
    m_listWidthStale = false;
    m_listTextWidth = 0;
    measureNames(0, m_model->Count() - 1);
    SetListTextWidth(m_listTextWidth);
}

void TQuickFileList::measureNames(int first, int last)
{
    if (m_listWidthStale || first > last)
        return;
    if (!isListStyle(ViewStyle())) {
        m_listWidthStale = true; // measured when the list view is shown
        return;
    }
    // Measuring every name exactly takes microseconds each. The sum of the
    // characters' advances is an upper bound (kerning only narrows), so only
    // names whose bound beats the widest so far are measured, widest first.
    const QFontMetrics fm(IconView()->font());
    std::array<int, 128> ascii;
    for (int c = 0; c < 128; ++c)
        ascii[size_t(c)] = fm.horizontalAdvance(QChar(char16_t(c)));
    QHash<char16_t, int> others;
    auto bound = [&](const QString &text) {
        int w = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 128) {
                w += ascii[u];
            } else {
                auto it = others.find(u);
                if (it == others.end())
                    it = others.insert(u, fm.horizontalAdvance(c));
                w += *it;
            }
        }
        return w;
    };
    std::vector<std::pair<int, int>> candidates;
    for (int row = first; row <= last; ++row)
        if (const TqFileData *d = m_model->Record(row)) {
            const int b = bound(ShownFileName(*d));
            if (b > m_listTextWidth)
                candidates.emplace_back(b, row);
        }
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    int widest = m_listTextWidth;
    for (const auto &[b, row] : candidates) {
        if (b <= widest)
            break;
        widest = std::max(widest, fm.horizontalAdvance(ShownFileName(*m_model->Record(row))));
    }
    if (widest != m_listTextWidth) {
        m_listTextWidth = widest;
        SetListTextWidth(widest);
    }
}

void TQuickFileList::Sort()
{
    m_model->Sort(TqColumn(m_sortColumn), m_invertSort);
    // The current item moved with its record; that is no change of item.
    if (CurrentView()->selectionModel())
        SetRememberedIndex(CurrentView()->selectionModel()->currentIndex().row());
    if (m_drawSortSign)
        UpdateSortSign();
}

void TQuickFileList::UpdateSortSign()
{
    m_model->SetSortSign(m_drawSortSign);
}

QString TQuickFileList::ColumnCaption(int column) const
{
    return m_model->Caption(column);
}

void TQuickFileList::HeaderClick(int column)
{
    if (column < clName || column > clDate)
        return;
    if (column == m_sortColumn)
        m_invertSort = !m_invertSort;
    SetSortColumn(column);
    Q_EMIT OnSort(column);
}

const TqFileData *TQuickFileList::Record(int index) const
{
    return m_model->Record(index);
}

QString TQuickFileList::SelectedName() const
{
    const TqFileData *d = Record(ItemIndex());
    return d ? d->Name() : QString();
}

QString TQuickFileList::SelectedPath() const
{
    const TqFileData *d = Record(ItemIndex());
    if (!d)
        return QString();
    return withTrailingSlash(m_directory) + d->FileName();
}

QStringList TQuickFileList::PathsOfRows(const QList<int> &rows) const
{
    QStringList paths;
    for (int row : rows)
        if (const TqFileData *d = Record(row); d && !d->IsParentDir())
            paths << withTrailingSlash(m_directory) + d->FileName();
    return paths;
}

QStringList TQuickFileList::SelectedPaths() const
{
    QList<int> rows;
    if (QItemSelectionModel *selection = CurrentView()->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && ItemIndex() >= 0)
        rows << ItemIndex();
    return PathsOfRows(rows);
}

QString TQuickFileList::SelectedFile() const
{
    const TqFileData *d = Record(ItemIndex());
    if (!d || d->IsFolder())
        return QString();
    // Looked at on a worker with a time limit on a network volume, which may
    // have stopped answering while the list still shows what it read.
    const QString path = SelectedPath();
    return !path.isEmpty() && Volumes::ProbePath(path) == pkFile ? path : QString();
}

void TQuickFileList::RenameSelected(const QString &name)
{
    m_model->Rename(ItemIndex(), name);
}

int TQuickFileList::IndexOfName(const QString &name) const
{
    return m_model->IndexOfName(name);
}

void TQuickFileList::LoadColumnWidths(const TIniFile &ini, const QString &section)
{
    TColumnWidths widths;
    widths.Load(ini, section);
    for (int i = 0; i < TqColumnCount; ++i)
        SetColumnWidth(i, widths.Widths[size_t(i)]);
}

void TQuickFileList::SaveColumnWidths(TIniFile &ini, const QString &section) const
{
    TColumnWidths widths;
    for (int i = 0; i < TqColumnCount; ++i)
        widths.Widths[size_t(i)] = ColumnWidth(i);
    widths.Save(ini, section);
}
