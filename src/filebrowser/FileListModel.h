// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file list's rows: the records of one folder, owned here in display order,
// with their type names, icons, sort order and column captions. No widgets, so
// it is tested without a display. A rescan of the shown folder changes the rows
// by ranges (inserted, removed, changed, moved), never by a reset, so the views
// keep their scroll position, current item, selection and type-ahead by
// themselves; a reset is only for a new folder.

#include "filebrowser/FileScan.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

#include <array>
#include <vector>

class QTimer;

// A record's name as the list shows it: kept bytes as U+FFFD, and control
// characters (a newline is allowed in a name) as their pictures, so that the
// name stays on one line and whole.
QString ShownFileName(const TqFileData &data);

class TFileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What the last change of rows did, in rows.
    struct TChangeCounts
    {
        int inserted = 0;
        int removed = 0;
        int changed = 0;
        int moved = 0;
        bool relaid = false; // too many ranges: the rows were laid out anew in one step
        int total() const { return inserted + removed + changed + moved; }
    };

    explicit TFileListModel(QObject *parent = nullptr);
    ~TFileListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int Count() const { return int(m_rows.size()); }
    const TqFileData *Record(int row) const;
    // The first row whose display or disk name is `name`; when none is and
    // the volume ignores case, the first that matches ignoring case; else -1.
    int IndexOfName(const QString &name) const;
    void SetCaseInsensitive(bool on) { m_caseInsensitive = on; }

    // A new folder: every row replaced (a reset). `sorted`: already in the
    // model's order (sorted where it was read).
    void Reset(TqRows rows, bool sorted = false);
    // Rows of a folder that is still being read, each put at its sorted place.
    void Add(TqRows rows);
    // A rescan of the shown folder: `fresh` is all of it as read now.
    TChangeCounts Update(TqRows fresh);
    // A rescan of the named entries only: `fresh` holds those still listed;
    // a named row without a fresh record is gone.
    TChangeCounts Update(const QStringList &names, TqRows fresh);
    TChangeCounts LastChange() const { return m_last; }

    TqColumn SortColumn() const { return m_sortColumn; }
    bool InvertSort() const { return m_invertSort; }
    // Orders the rows; selection and current item stay with their records.
    void Sort(TqColumn column, bool invert);
    // Captions with "+" or "-" after the sort column's while on.
    void SetSortSign(bool on);
    bool SortSign() const { return m_sortSign; }
    QString Caption(int column) const;

    // A new caption for one row; it keeps its place until the next change of
    // rows (a rescan), which puts every row back in order first.
    void Rename(int row, const QString &name);

    // Type names are found while the first screen paints, the rest a few
    // milliseconds at a time; sorting by type finds them all first.
    bool TypesComplete() const { return m_untyped == 0; }
    void DescribeAll();
    // Icons for types without a theme icon (the style's, from the widget).
    void SetFallbackIcons(const QIcon &folder, const QIcon &file);
    QIcon IconFor(const TqFileData &data) const;

private:
    using TChanged = std::vector<std::pair<int, std::unique_ptr<TqFileData>>>;
    // Moves the changed records' contents into the shown rows.
    void apply(std::vector<int> removed, TChanged &&changed, TqRows inserted);
    // A removed row and an inserted record that are one file on disk: the
    // file was renamed, and its row (with selection and place) follows it.
    void pairRenames(std::vector<int> &removed, TChanged &changed, TqRows &inserted) const;
    void restoreOrder();
    void relayout(const std::vector<int> &removed, TqRows inserted);
    void removeRows(const std::vector<int> &rows);
    void insertSorted(TqRows rows);
    bool inOrder(int row) const;
    void moveToOrder(const TqFileData *record);
    void remapPersistent(const std::vector<TqFileData *> &before);
    void describe(TqFileData &data) const;
    void describeSome();
    void startDescribing();
    bool less(const TqFileData &a, const TqFileData &b) const;
    auto rowOrder() const; // less() over the rows as they are held
    // Rows coming in: those of unknown type wait to be described, at once
    // when the list is sorted by type.
    void adopt(const TqRows &rows);
    void updateCaptions();

    TqRows m_rows;
    std::array<QString, TqColumnCount> m_captions;
    TqColumn m_sortColumn = clName;
    bool m_invertSort = false;
    bool m_sortSign = true;
    bool m_caseInsensitive = false;
    bool m_outOfOrder = false; // a renamed row kept its place
    TChangeCounts m_last;

    mutable TFileTypeCache m_types;
    mutable std::vector<QIcon> m_icons; // by type cache entry; null until asked
    mutable size_t m_untyped = 0;       // rows whose type is not known yet
    size_t m_typeCursor = 0;
    QTimer *m_typeTimer = nullptr;
    QIcon m_folderFallback;
    QIcon m_fileFallback;
};
