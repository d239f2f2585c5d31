#include "filebrowser/qFL.h"

#include "filebrowser/FileListSettings.h"
#include "filebrowser/wThread.h"
#include "search/MaskSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStyle>
#include <QTimer>

#include <sys/stat.h>

TFileListModel::TFileListModel(TQuickFileList *list) : QAbstractTableModel(list), m_list(list)
{
}

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TqColumnCount;
}

QVariant TFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    TqFileData &d = *m_rows[size_t(index.row())];
    const auto column = TqColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == clType && !d.TypeKnown())
            m_list->describe(d);
        return ColumnText(d, column);
    case Qt::DecorationRole:
        return column == clName ? QVariant(m_list->iconFor(d)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == clSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= TqColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_captions[size_t(section)];
    if (role == Qt::TextAlignmentRole)
        return section == clSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

namespace {
const std::array<const char *, TqColumnCount> BaseCaptions {"Name", "Size", "Type", "Modified"};
}

TQuickFileList::TQuickFileList(QWidget *parent) : TCustomQuickListView(parent)
{
    m_model = new TFileListModel(this);
    SetItemModel(m_model);
    SetViewStyle(vsReport);
    SetReadOnly(true);
    SetHideSelection(false);
    ParseMasks(QStringLiteral("*.*"), m_masks, true, false);
    for (int i = 0; i < TqColumnCount; ++i) {
        m_model->m_captions[size_t(i)] = QLatin1String(BaseCaptions[size_t(i)]);
        SetColumnWidth(i, TColumnWidths::Defaults[size_t(i)]);
    }
    UpdateSortSign();
    m_typeTimer = new QTimer(this);
    m_typeTimer->setSingleShot(true);
    connect(m_typeTimer, &QTimer::timeout, this, &TQuickFileList::describeSomeTypes);
    connect(this, &TCustomQuickListView::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !IsEditing()) {
            const QString file = SelectedFile();
            if (!file.isEmpty())
                emit OnOpenRequest(file);
        }
    });
}

TQuickFileList::~TQuickFileList()
{
    stopWatcher();
    // The views outlive this part of the object and repaint while the base
    // hides them: leave them no rows that point at the records.
    m_typeTimer->stop();
    m_model->beginResetModel();
    m_model->m_rows.clear();
    m_model->endResetModel();
    if (m_busy)
        QGuiApplication::restoreOverrideCursor();
}

void TQuickFileList::SetDirectory(const QString &folder)
{
    QString f = folder;
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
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
    const TqFileTypes types = on ? m_fileTypes.with(ftHidden).with(ftSystem)
                                 : m_fileTypes.without(ftHidden).without(ftSystem);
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
        w->deleteLater();   // we may be inside its notification
    }
    m_watcher = nullptr;
}

void TQuickFileList::dirWatchNotify()
{
    bool allow = true;
    emit OnDirWatchBeforeUpdate(&allow);
    if (!allow)
        return;
    QPointer<TQuickFileList> self(this);
    Rescan();
    if (self)
        emit OnDirWatchAfterUpdate();
}

void TQuickFileList::RefreshFileList(const QString &folder)
{
    QString f = folder;
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    if (f != m_directory)
        SetDirectory(f);
    else
        Rescan();
}

void TQuickFileList::Rescan()
{
    if (m_watcher)
        m_watcher->Rearm();   // a folder deleted and made again is watched anew
    if (m_busy) {
        // A request during a scan (a watcher, a new folder or mask) would be
        // lost and leave one folder shown under another's name: scan again.
        m_rescanAgain = true;
        return;
    }
    QPointer<TQuickFileList> self(this);
    m_busy = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    do {
        m_rescanAgain = false;
        scanOnce();
        if (!self)
            return;   // destroyed while the scan yielded; the destructor restored the cursor
    } while (m_rescanAgain);
    setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    m_busy = false;
    emit OnRescanned();
}

void TQuickFileList::scanOnce()
{
    m_typeTimer->stop();
    m_model->beginResetModel();
    m_model->m_rows.clear();
    m_records.Clear();
    m_model->endResetModel();
    ResetItemIndex();
    m_typesDone = 0;

    QPointer<TQuickFileList> self(this);
    TFolderScanOptions options;
    options.fileTypes = m_fileTypes;
    options.displayDirectory = m_displayDirectory;
    options.displayParentDir = m_displayParentDir;
    options.matches = [masks = m_masks](const QString &name) {
        return MatchesMasks(name, masks, true, false);
    };
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const int yieldInterval = m_scanYieldInterval;
    options.keepGoing = [&self, &sinceEvents, yieldInterval] {
        // Let input and the watchers' hand-overs run now and then (not after
        // every entry: that would cost more than the scan itself).
        if (sinceEvents.elapsed() >= yieldInterval) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return self && !self->m_rescanAgain;
    };
    TqFileRecords fresh;
    const TFolderScanResult result = ScanFolder(m_directory, options, fresh);
    if (!self || m_rescanAgain)
        return;
    m_caseInsensitive = result.caseInsensitive;
    m_records.swap(fresh);
    m_model->beginResetModel();
    m_model->m_rows.resize(size_t(m_records.Count()));
    for (int i = 0; i < m_records.Count(); ++i)
        m_model->m_rows[size_t(i)] = m_records.Items(i);
    if (m_sortColumn == clType)
        while (!TypesComplete())
            describe(*m_records.Items(int(m_typesDone++)));
    SortFileData(m_model->m_rows, TqColumn(m_sortColumn), m_invertSort);
    m_model->endResetModel();
    if (m_drawSortSign)
        UpdateSortSign();
    // The first screen asks for its own types while it paints; the rest follow.
    if (!TypesComplete())
        m_typeTimer->start(30);
}

void TQuickFileList::describe(TqFileData &data) const
{
    m_types.Describe(data);
}

void TQuickFileList::describeSomeTypes()
{
    QElapsedTimer budget;
    budget.start();
    const size_t total = size_t(m_records.Count());
    while (m_typesDone < total && budget.elapsed() < 8) {
        for (int n = 0; n < 256 && m_typesDone < total; ++n, ++m_typesDone) {
            TqFileData *d = m_records.Items(int(m_typesDone));
            if (!d->TypeKnown())
                describe(*d);
        }
    }
    if (!m_model->m_rows.empty())
        emit m_model->dataChanged(m_model->index(0, clName),
                                  m_model->index(int(m_model->m_rows.size()) - 1, clType),
                                  {Qt::DisplayRole, Qt::DecorationRole});
    if (m_typesDone < total)
        m_typeTimer->start(0);
}

QIcon TQuickFileList::iconFor(const TqFileData &data) const
{
    if (!data.TypeKnown())
        describe(const_cast<TqFileData &>(data));
    const size_t i = size_t(data.TypeIndex);
    if (i >= m_icons.size()) {
        m_icons.resize(size_t(m_types.Count()));
        m_iconKnown.resize(size_t(m_types.Count()), false);
    }
    if (!m_iconKnown[i]) {
        const TFileTypeCache::Entry &e = m_types.EntryAt(int(i));
        const bool folder = data.TypeIndex == m_types.FolderIndex();
        QIcon icon = QIcon::fromTheme(e.iconName);
        if (icon.isNull())
            icon = QIcon::fromTheme(e.genericIconName);
        if (icon.isNull())
            icon = QIcon::fromTheme(folder ? QStringLiteral("folder") : QStringLiteral("unknown"));
        if (icon.isNull())
            icon = style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        m_icons[i] = icon;
        m_iconKnown[i] = true;
    }
    return m_icons[i];
}

void TQuickFileList::Sort()
{
    if (m_sortColumn == clType) {
        const size_t total = size_t(m_records.Count());
        for (; m_typesDone < total; ++m_typesDone)
            describe(*m_records.Items(int(m_typesDone)));
    }
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = m_model->persistentIndexList();
    std::vector<const TqFileData *> held;
    held.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        held.push_back(m_model->m_rows[size_t(i.row())]);
    SortFileData(m_model->m_rows, TqColumn(m_sortColumn), m_invertSort);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const auto it = std::find(m_model->m_rows.begin(), m_model->m_rows.end(), held[size_t(k)]);
        after << m_model->index(int(it - m_model->m_rows.begin()), before[k].column());
    }
    m_model->changePersistentIndexList(before, after);
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The current item moved with its record; that is no change of item.
    if (CurrentView()->selectionModel())
        SetRememberedIndex(CurrentView()->selectionModel()->currentIndex().row());
    if (m_drawSortSign)
        UpdateSortSign();
}

void TQuickFileList::UpdateSortSign()
{
    for (int i = 0; i < TqColumnCount; ++i) {
        QString caption = QLatin1String(BaseCaptions[size_t(i)]);
        if (i == m_sortColumn && m_drawSortSign)
            caption += m_invertSort ? QLatin1Char('-') : QLatin1Char('+');
        m_model->m_captions[size_t(i)] = caption;
    }
    emit m_model->headerDataChanged(Qt::Horizontal, 0, TqColumnCount - 1);
}

QString TQuickFileList::ColumnCaption(int column) const
{
    return column >= 0 && column < TqColumnCount ? m_model->m_captions[size_t(column)] : QString();
}

void TQuickFileList::HeaderClick(int column)
{
    if (column < clName || column > clDate)
        return;
    if (column == m_sortColumn)
        m_invertSort = !m_invertSort;
    SetSortColumn(column);
    emit OnSort(column);
}

const TqFileData *TQuickFileList::Record(int index) const
{
    return index >= 0 && size_t(index) < m_model->m_rows.size() ? m_model->m_rows[size_t(index)] : nullptr;
}

QString TQuickFileList::SelectedName() const
{
    const TqFileData *d = Record(ItemIndex());
    return d ? d->Name : QString();
}

QString TQuickFileList::SelectedPath() const
{
    const TqFileData *d = Record(ItemIndex());
    if (!d || (d->Attributes & FileAttr::BadName))
        return QString();
    QString folder = m_directory;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + d->FileName();
}

QString TQuickFileList::SelectedFile() const
{
    const TqFileData *d = Record(ItemIndex());
    if (!d || d->IsFolder())
        return QString();
    const QString path = SelectedPath();
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    return path;
}

void TQuickFileList::RenameSelected(const QString &name)
{
    const int index = ItemIndex();
    if (index < 0)
        return;
    TqFileData *d = m_model->m_rows[size_t(index)];
    d->Name = name;
    d->DiskName.clear();
    d->Attributes &= ~FileAttr::BadName;
    emit m_model->dataChanged(m_model->index(index, 0), m_model->index(index, TqColumnCount - 1));
}

int TQuickFileList::IndexOfName(const QString &name) const
{
    const auto &rows = m_model->m_rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Name == name || rows[i]->FileName() == name)
            return int(i);
    if (m_caseInsensitive)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
    return -1;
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
