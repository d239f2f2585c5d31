// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileListModel.h"

#include "framework/NativeNames.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

const std::array<const char *, TqColumnCount> BaseCaptions{
    QT_TRANSLATE_NOOP("TFileListModel", "Name"), QT_TRANSLATE_NOOP("TFileListModel", "Size"),
    QT_TRANSLATE_NOOP("TFileListModel", "Type"), QT_TRANSLATE_NOOP("TFileListModel", "Modified")};

// A rescan that needs more ranges than this (a regenerated folder) lays the
// rows out anew in one step: every range moves the rows behind it once.
constexpr size_t LargeChange = 256;

} // namespace

QString ShownFileName(const TqFileData &data)
{
    return VisibleName(data.Name());
}

TFileListModel::TFileListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_typeTimer = new QTimer(this);
    m_typeTimer->setSingleShot(true);
    connect(m_typeTimer, &QTimer::timeout, this, &TFileListModel::describeSome);
    updateCaptions();
}

TFileListModel::~TFileListModel() = default;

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
        if (column == clName)
            return ShownFileName(d);
        if (column == clType && !d.TypeKnown())
            describe(d);
        return ColumnText(d, column);
    case Qt::DecorationRole:
        // Theme icons need a GUI application; the model also serves without one.
        if (column != clName || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return {};
        return IconFor(d);
    case Qt::TextAlignmentRole: return column == clSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default: return {};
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

const TqFileData *TFileListModel::Record(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].get() : nullptr;
}

int TFileListModel::IndexOfName(const QString &name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->NameView() == name || m_rows[i]->FileNameView() == name)
            return int(i);
    if (m_caseInsensitive)
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->NameView().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
    return -1;
}

bool TFileListModel::less(const TqFileData &a, const TqFileData &b) const
{
    return CompareFileData(a, b, m_sortColumn, m_invertSort) < 0;
}

auto TFileListModel::rowOrder() const
{
    return [this](const std::unique_ptr<TqFileData> &a, const std::unique_ptr<TqFileData> &b) { return less(*a, *b); };
}

void TFileListModel::adopt(const TqRows &rows)
{
    for (const auto &r : rows)
        if (!r->TypeKnown()) {
            ++m_untyped;
            if (m_sortColumn == clType)
                describe(*r);
        }
}

void TFileListModel::Reset(TqRows rows, bool sorted)
{
    m_typeTimer->stop();
    beginResetModel();
    m_rows = std::move(rows);
    m_outOfOrder = false;
    m_untyped = 0;
    m_typeCursor = 0;
    for (const auto &r : m_rows)
        if (!r->TypeKnown())
            ++m_untyped;
    if (m_sortColumn == clType) {
        for (const auto &r : m_rows)
            describe(*r);
        sorted = false;
    }
    if (!sorted)
        SortFileData(m_rows, m_sortColumn, m_invertSort);
    m_last = {};
    m_last.inserted = int(m_rows.size());
    endResetModel();
    startDescribing();
}

void TFileListModel::Add(TqRows rows)
{
    apply({}, {}, std::move(rows));
}

TFileListModel::TChangeCounts TFileListModel::Update(TqRows fresh)
{
    const size_t n = m_rows.size();
    QHash<QStringView, int> at; // views into the rows, which stay until apply()
    at.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        at.insert(m_rows[i]->FileNameView(), int(i));
    std::vector<char> seen(n, 0);
    TChanged changed;
    TqRows inserted;
    for (auto &f : fresh) {
        const auto it = at.constFind(f->FileNameView());
        if (it == at.constEnd()) {
            inserted.push_back(std::move(f));
            continue;
        }
        seen[size_t(*it)] = 1;
        if (!m_rows[size_t(*it)]->SameOnDisk(*f))
            changed.emplace_back(*it, std::move(f));
    }
    std::vector<int> removed;
    for (size_t i = 0; i < n; ++i)
        if (!seen[i])
            removed.push_back(int(i));
    pairRenames(removed, changed, inserted);
    apply(std::move(removed), std::move(changed), std::move(inserted));
    return m_last;
}

TFileListModel::TChangeCounts TFileListModel::Update(const QStringList &names, TqRows fresh)
{
    QHash<QStringView, size_t> freshAt;
    for (size_t j = 0; j < fresh.size(); ++j)
        freshAt.insert(fresh[j]->FileNameView(), j);
    // A few names are looked for row by row; many at once through an index.
    QHash<QStringView, int> at;
    const bool indexed = names.size() > 8;
    if (indexed) {
        at.reserve(qsizetype(m_rows.size()));
        for (size_t i = 0; i < m_rows.size(); ++i)
            at.insert(m_rows[i]->FileNameView(), int(i));
    }
    auto rowOf = [&](const QString &name) {
        if (indexed)
            return at.value(name, -1);
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->FileNameView() == name)
                return int(i);
        return -1;
    };
    std::vector<int> removed;
    TChanged changed;
    TqRows inserted;
    QSet<QString> done;
    for (const QString &name : names) {
        if (done.contains(name))
            continue;
        done.insert(name);
        const int row = rowOf(name);
        const auto fi = freshAt.constFind(QStringView(name));
        if (fi == freshAt.constEnd()) {
            if (row >= 0)
                removed.push_back(row);
            continue;
        }
        std::unique_ptr<TqFileData> &f = fresh[*fi];
        if (row < 0)
            inserted.push_back(std::move(f));
        else if (!m_rows[size_t(row)]->SameOnDisk(*f))
            changed.emplace_back(row, std::move(f));
    }
    std::sort(removed.begin(), removed.end());
    pairRenames(removed, changed, inserted);
    apply(std::move(removed), std::move(changed), std::move(inserted));
    return m_last;
}

void TFileListModel::pairRenames(std::vector<int> &removed, TChanged &changed, TqRows &inserted) const
{
    if (removed.empty() || inserted.empty())
        return;
    using TKey = std::pair<uint64_t, uint64_t>;
    // Only a file that went under exactly one name and came under exactly one
    // (two links to one file are no rename).
    std::map<TKey, int> gone, came;
    for (int row : removed)
        if (const TqFileData &d = *m_rows[size_t(row)]; d.Inode)
            ++gone[{d.Device, d.Inode}];
    for (const auto &f : inserted)
        if (f->Inode)
            ++came[{f->Device, f->Inode}];
    std::vector<int> kept;
    TqRows still;
    std::map<TKey, int> rowOf;
    for (int row : removed) {
        const TqFileData &d = *m_rows[size_t(row)];
        const TKey key{d.Device, d.Inode};
        if (d.Inode && gone[key] == 1 && came.count(key) && came[key] == 1)
            rowOf[key] = row;
    }
    if (rowOf.empty())
        return;
    for (auto &f : inserted) {
        const auto it = rowOf.find({f->Device, f->Inode});
        if (f->Inode && it != rowOf.end()) {
            changed.emplace_back(it->second, std::move(f));
            continue;
        }
        still.push_back(std::move(f));
    }
    for (int row : removed) {
        const TqFileData &d = *m_rows[size_t(row)];
        if (!d.Inode || !rowOf.count({d.Device, d.Inode}))
            kept.push_back(row);
    }
    removed = std::move(kept);
    inserted = std::move(still);
}

void TFileListModel::restoreOrder()
{
    m_outOfOrder = false;
    if (std::is_sorted(m_rows.begin(), m_rows.end(), rowOrder()))
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<TqFileData *> before;
    for (const QModelIndex &i : persistentIndexList())
        before.push_back(i.row() >= 0 && size_t(i.row()) < m_rows.size() ? m_rows[size_t(i.row())].get() : nullptr);
    SortFileData(m_rows, m_sortColumn, m_invertSort);
    remapPersistent(before);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    ++m_last.moved;
}

void TFileListModel::apply(std::vector<int> removed, TChanged &&changed, TqRows inserted)
{
    m_last = {};
    // Rows are found and placed by the order below: a renamed row first goes
    // where the order puts it. Row numbers stay, only records move.
    if (m_outOfOrder) {
        std::vector<TqFileData *> removedRecords, changedRecords;
        for (int r : removed)
            removedRecords.push_back(m_rows[size_t(r)].get());
        for (auto &[row, f] : changed)
            changedRecords.push_back(m_rows[size_t(row)].get());
        restoreOrder();
        QHash<const TqFileData *, int> rowOf;
        rowOf.reserve(qsizetype(m_rows.size()));
        for (size_t i = 0; i < m_rows.size(); ++i)
            rowOf.insert(m_rows[i].get(), int(i));
        for (size_t k = 0; k < removed.size(); ++k)
            removed[k] = rowOf.value(removedRecords[k]);
        std::sort(removed.begin(), removed.end());
        for (size_t k = 0; k < changed.size(); ++k)
            changed[k].first = rowOf.value(changedRecords[k]);
    }
    constexpr uint32_t kind = FileAttr::Directory | FileAttr::Regular | FileAttr::System;
    std::vector<const TqFileData *> changedRecords;
    changedRecords.reserve(changed.size());
    for (auto &[row, f] : changed) {
        // The fresh record takes the row's place (row numbers, and so the
        // selection, stay); it keeps the type unless the name or kind changed.
        const TqFileData &d = *m_rows[size_t(row)];
        const bool retype = (d.Attributes & kind) != (f->Attributes & kind) || d.FileNameView() != f->FileNameView();
        if (d.TypeKnown()) {
            if (!retype)
                f->SetType(d.TypeIndex, &d.TypeName());
            else
                ++m_untyped;
        }
        m_rows[size_t(row)] = std::move(f);
        TqFileData &fresh = *m_rows[size_t(row)];
        if (!fresh.TypeKnown() && m_sortColumn == clType)
            describe(fresh);
        Q_EMIT dataChanged(index(row, 0), index(row, TqColumnCount - 1));
        changedRecords.push_back(&fresh);
        ++m_last.changed;
    }
    size_t ranges = changed.size() + inserted.size();
    for (size_t i = 0; i < removed.size(); ++i)
        if (i == 0 || removed[i] != removed[i - 1] + 1)
            ++ranges;
    if (ranges > LargeChange) {
        relayout(removed, std::move(inserted));
    } else {
        removeRows(removed);
        for (const TqFileData *record : changedRecords)
            moveToOrder(record);
        insertSorted(std::move(inserted));
    }
    startDescribing();
}

void TFileListModel::removeRows(const std::vector<int> &rows)
{
    for (size_t i = rows.size(); i > 0;) {
        const int last = rows[--i];
        int first = last;
        while (i > 0 && rows[i - 1] == first - 1)
            first = rows[--i];
        beginRemoveRows({}, first, last);
        for (int r = first; r <= last; ++r)
            if (!m_rows[size_t(r)]->TypeKnown())
                --m_untyped;
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        m_last.removed += last - first + 1;
    }
}

bool TFileListModel::inOrder(int row) const
{
    const size_t r = size_t(row);
    return (r == 0 || !less(*m_rows[r], *m_rows[r - 1]))
           && (r + 1 == m_rows.size() || !less(*m_rows[r + 1], *m_rows[r]));
}

void TFileListModel::moveToOrder(const TqFileData *record)
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [record](const std::unique_ptr<TqFileData> &r) { return r.get() == record; });
    if (it == m_rows.end())
        return;
    const int from = int(it - m_rows.begin());
    if (inOrder(from))
        return;
    // Its place among the other rows, which are in order.
    auto other = [&](int i) -> const TqFileData & { return *m_rows[size_t(i < from ? i : i + 1)]; };
    int lo = 0, hi = int(m_rows.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (less(other(mid), *record))
            lo = mid + 1;
        else
            hi = mid;
    }
    const int to = lo;
    if (to == from || !beginMoveRows({}, from, from, {}, to > from ? to + 1 : to))
        return;
    std::unique_ptr<TqFileData> moving = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(moving));
    endMoveRows();
    ++m_last.moved;
}

void TFileListModel::insertSorted(TqRows rows)
{
    if (rows.empty())
        return;
    adopt(rows);
    const auto byOrder = rowOrder();
    std::stable_sort(rows.begin(), rows.end(), byOrder);
    // From the back, so the places found for the earlier ones stay right; new
    // rows that go to one place go in as one range.
    size_t j = rows.size();
    while (j > 0) {
        const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), rows[j - 1], byOrder);
        const int pos = int(at - m_rows.begin());
        size_t i = j - 1;
        while (i > 0 && (pos == 0 || !less(*rows[i - 1], *m_rows[size_t(pos - 1)])))
            --i;
        beginInsertRows({}, pos, pos + int(j - i) - 1);
        m_rows.insert(m_rows.begin() + pos, std::make_move_iterator(rows.begin() + qsizetype(i)),
                      std::make_move_iterator(rows.begin() + qsizetype(j)));
        endInsertRows();
        m_last.inserted += int(j - i);
        j = i;
    }
}

void TFileListModel::remapPersistent(const std::vector<TqFileData *> &before)
{
    const QModelIndexList from = persistentIndexList();
    if (from.isEmpty())
        return;
    QHash<const TqFileData *, int> rowOf;
    for (const TqFileData *d : before)
        if (d)
            rowOf.insert(d, -1);
    for (size_t i = 0; i < m_rows.size() && !rowOf.isEmpty(); ++i) {
        const auto it = rowOf.find(m_rows[i].get());
        if (it != rowOf.end())
            *it = int(i);
    }
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype k = 0; k < from.size(); ++k) {
        const int row = before[size_t(k)] ? rowOf.value(before[size_t(k)], -1) : -1;
        to << (row >= 0 ? index(row, from[k].column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}

void TFileListModel::relayout(const std::vector<int> &removed, TqRows inserted)
{
    Q_EMIT layoutAboutToBeChanged();
    std::vector<char> drop(m_rows.size(), 0);
    for (int r : removed)
        drop[size_t(r)] = 1;
    std::vector<TqFileData *> before;
    for (const QModelIndex &i : persistentIndexList())
        before.push_back(i.row() >= 0 && size_t(i.row()) < m_rows.size() && !drop[size_t(i.row())]
                             ? m_rows[size_t(i.row())].get()
                             : nullptr);
    TqRows next;
    next.reserve(m_rows.size() - removed.size() + inserted.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!drop[i])
            next.push_back(std::move(m_rows[i]));
        else if (!m_rows[i]->TypeKnown())
            --m_untyped;
    }
    adopt(inserted);
    // The kept rows are in order unless some changed their place: then
    // merging the new ones in is enough.
    const auto byOrder = rowOrder();
    const bool keptInOrder = std::is_sorted(next.begin(), next.end(), byOrder);
    const auto kept = qsizetype(next.size());
    std::stable_sort(inserted.begin(), inserted.end(), byOrder);
    for (auto &r : inserted)
        next.push_back(std::move(r));
    if (keptInOrder)
        std::inplace_merge(next.begin(), next.begin() + kept, next.end(), byOrder);
    else
        SortFileData(next, m_sortColumn, m_invertSort);
    TqRows gone = std::move(m_rows); // freed once the views have let go of them
    m_rows = std::move(next);
    remapPersistent(before);
    m_last.removed = int(removed.size());
    m_last.inserted = int(inserted.size());
    m_last.relaid = true;
    Q_EMIT layoutChanged();
}

void TFileListModel::Sort(TqColumn column, bool invert)
{
    m_sortColumn = column;
    m_invertSort = invert;
    if (column == clType)
        DescribeAll();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<TqFileData *> before;
    for (const QModelIndex &i : persistentIndexList())
        before.push_back(i.row() >= 0 && size_t(i.row()) < m_rows.size() ? m_rows[size_t(i.row())].get() : nullptr);
    SortFileData(m_rows, m_sortColumn, m_invertSort);
    m_outOfOrder = false;
    remapPersistent(before);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    updateCaptions();
}

void TFileListModel::SetSortSign(bool on)
{
    m_sortSign = on;
    updateCaptions();
}

void TFileListModel::updateCaptions()
{
    for (int i = 0; i < TqColumnCount; ++i) {
        QString caption = tr(BaseCaptions[size_t(i)]);
        if (i == m_sortColumn && m_sortSign)
            caption += m_invertSort ? QLatin1Char('-') : QLatin1Char('+');
        m_captions[size_t(i)] = caption;
    }
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, TqColumnCount - 1);
}

QString TFileListModel::Caption(int column) const
{
    return column >= 0 && column < TqColumnCount ? m_captions[size_t(column)] : QString();
}

void TFileListModel::Rename(int row, const QString &name)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    std::unique_ptr<TqFileData> &d = m_rows[size_t(row)];
    if (d->TypeKnown()) // a new extension may be a new type
        ++m_untyped;
    d = d->Renamed(name);
    d->Attributes &= ~FileAttr::BadName;
    if (HasForeignBytes(name))
        d->Attributes |= FileAttr::BadName;
    Q_EMIT dataChanged(index(row, 0), index(row, TqColumnCount - 1));
    if (!inOrder(row))
        m_outOfOrder = true;
    startDescribing();
}

void TFileListModel::describe(TqFileData &data) const
{
    if (data.TypeKnown())
        return;
    m_types.Describe(data);
    if (m_untyped > 0)
        --m_untyped;
}

void TFileListModel::DescribeAll()
{
    if (m_untyped == 0)
        return;
    for (const auto &r : m_rows)
        describe(*r);
    m_untyped = 0;
    m_typeTimer->stop();
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, clName), index(int(m_rows.size()) - 1, clType),
                           {Qt::DisplayRole, Qt::DecorationRole});
}

void TFileListModel::startDescribing()
{
    if (m_untyped > 0 && !m_typeTimer->isActive())
        m_typeTimer->start(30); // after the first screen has painted (and asked for its own)
}

void TFileListModel::describeSome()
{
    QElapsedTimer budget;
    budget.start();
    const size_t n = m_rows.size();
    size_t first = n, last = 0, looked = 0;
    while (m_untyped > 0 && looked < n && budget.elapsed() < 8) {
        for (int k = 0; k < 256 && m_untyped > 0 && looked < n; ++k, ++looked, ++m_typeCursor) {
            if (m_typeCursor >= n)
                m_typeCursor = 0;
            TqFileData &d = *m_rows[m_typeCursor];
            if (!d.TypeKnown()) {
                describe(d);
                first = std::min(first, m_typeCursor);
                last = std::max(last, m_typeCursor);
            }
        }
    }
    if (looked >= n) // a whole round: whatever the count says, every row has its type
        m_untyped = 0;
    if (first < n)
        Q_EMIT dataChanged(index(int(first), clName), index(int(last), clType), {Qt::DisplayRole, Qt::DecorationRole});
    if (m_untyped > 0)
        m_typeTimer->start(0);
}

void TFileListModel::SetFallbackIcons(const QIcon &folder, const QIcon &file)
{
    m_folderFallback = folder;
    m_fileFallback = file;
    m_icons.clear();
}

QIcon TFileListModel::IconFor(const TqFileData &data) const
{
    if (!data.TypeKnown())
        describe(const_cast<TqFileData &>(data));
    const size_t i = size_t(data.TypeIndex);
    if (i >= m_icons.size())
        m_icons.resize(size_t(m_types.Count()));
    QIcon &icon = m_icons[i];
    if (icon.isNull()) {
        const TFileTypeCache::Entry &e = m_types.EntryAt(int(i));
        const bool folder = data.TypeIndex == m_types.FolderIndex();
        icon = QIcon::fromTheme(e.iconName);
        if (icon.isNull())
            icon = QIcon::fromTheme(e.genericIconName);
        if (icon.isNull())
            icon = QIcon::fromTheme(folder ? QStringLiteral("folder") : QStringLiteral("unknown"));
        if (icon.isNull())
            icon = folder ? m_folderFallback : m_fileFallback;
    }
    return icon;
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const TqFileData *record = index.isValid() ? Record(index.row()) : nullptr;
    if (m_dragData && record && !record->IsParentDir())
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QStringList TFileListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

QMimeData *TFileListModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_dragData)
        return nullptr;
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        const TqFileData *record = Record(index.row());
        if (record && !record->IsParentDir() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows.isEmpty() ? nullptr : m_dragData(rows);
}

Qt::DropActions TFileListModel::supportedDragActions() const
{
    // The files stay where they are: a drop elsewhere copies or links them.
    return Qt::CopyAction | Qt::LinkAction;
}
