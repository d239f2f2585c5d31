// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchResults.h"

#include "framework/NativeNames.h"

int TSearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant TSearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_hits.size()))
        return QVariant();
    const TSearchHit &h = m_hits[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:                                  // the whole path, however the row elides it
    case Qt::AccessibleTextRole: return ShownName(h.path); // the path itself keeps the bytes of its names
    case Qt::AccessibleDescriptionRole:
    case SnippetRole: return h.snippet.text;
    case MatchStartRole: return qlonglong(h.snippet.matchStart);
    case MatchLengthRole: return qlonglong(h.snippet.matchLength);
    default: return QVariant();
    }
}

void TSearchResultsModel::clear(bool snippets)
{
    beginResetModel();
    m_hits.clear();
    m_hits.shrink_to_fit();
    m_hasSnippets = snippets;
    endResetModel();
}

void TSearchResultsModel::append(const QList<TSearchHit> &hits)
{
    if (hits.isEmpty())
        return;
    const int first = int(m_hits.size());
    beginInsertRows(QModelIndex(), first, first + int(hits.size()) - 1);
    m_hits.insert(m_hits.end(), hits.begin(), hits.end());
    endInsertRows();
}
