// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/SearchEngine.h"

#include <QAbstractListModel>

#include <vector>

// The hits of the last run, one row per file in walk order. Batches are
// appended as one insertion each, so a view pays per batch, not per hit.
class TSearchResultsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum TRole { SnippetRole = Qt::UserRole + 1, MatchStartRole, MatchLengthRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Empties the list for a new run; `snippets`: its rows will carry the text
    // around their matches (a content search), which makes them two lines high.
    void clear(bool snippets = false);
    void append(const QList<TSearchHit> &hits);
    const TSearchHit &hit(int row) const { return m_hits[std::size_t(row)]; }
    bool hasSnippets() const { return m_hasSnippets; }

private:
    std::vector<TSearchHit> m_hits;
    bool m_hasSnippets = false;
};
