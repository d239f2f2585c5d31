// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file list: one folder's entries, filtered by attributes and masks, with
// type names and icons by MIME type, in four columns sorted by the list's own
// rules. The rows are the model's (FileListModel.h); this widget only shows
// them, reads the folder on a worker (FolderReader.h) and, when the shown
// folder changes on disk, hands the model what changed (FolderJournal.h).

#include "filebrowser/FileListModel.h"
#include "filebrowser/FolderJournal.h"
#include "filebrowser/qLstView.h"
#include "filebrowser/wThread.h"

#include <QPointer>

#include <functional>
#include <vector>

class QEventLoop;
class TFolderReader;
class TIniFile;

class TQuickFileList : public TCustomQuickListView
{
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(bool ShowHidden READ ShowHidden WRITE SetShowHidden)
    Q_PROPERTY(int SortColumn READ SortColumn WRITE SetSortColumn)
    Q_PROPERTY(bool InvertSort READ InvertSort WRITE SetInvertSort)
    Q_PROPERTY(bool Details READ Details WRITE SetDetails)
    Q_PROPERTY(bool DrawSortSign READ DrawSortSign WRITE SetDrawSortSign)
    Q_PROPERTY(bool DisplayDirectory READ DisplayDirectory WRITE SetDisplayDirectory)
    Q_PROPERTY(bool DisplayParentDir READ DisplayParentDir WRITE SetDisplayParentDir)
    Q_PROPERTY(bool DirWatchEnable READ DirWatchEnable WRITE SetDirWatchEnable)
    Q_PROPERTY(QString SelectedFile READ SelectedFile)

public:
    explicit TQuickFileList(QWidget *parent = nullptr);
    ~TQuickFileList() override;

    // The folder shown, always ending with "/" once set.
    QString Directory() const { return m_directory; }
    void SetDirectory(const QString &folder);
    // Reads back the parsed masks joined with ";" ('*.HTM, *.gif' -> '*.gif;*.htm').
    QString Mask() const;
    void SetMask(const QString &text);
    TqFileTypes FileTypes() const { return m_fileTypes; }
    void SetFileTypes(TqFileTypes types) { m_fileTypes = types; } // applies at the next rescan
    // Hidden and system entries (ftHidden, ftSystem); a change rescans.
    bool ShowHidden() const;
    void SetShowHidden(bool on);
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column); // sorts even when unchanged
    bool InvertSort() const { return m_invertSort; }
    void SetInvertSort(bool on) { m_invertSort = on; } // applies at the next Sort
    // Report view (true) or list view (false).
    bool Details() const { return ViewStyleValue() == vsReport; }
    void SetDetails(bool on) { SetViewStyle(on ? vsReport : vsList); }
    bool DrawSortSign() const { return m_drawSortSign; }
    void SetDrawSortSign(bool on);
    bool DisplayDirectory() const { return m_displayDirectory; }
    void SetDisplayDirectory(bool on);
    bool DisplayParentDir() const { return m_displayParentDir; }
    void SetDisplayParentDir(bool on);
    bool DirWatchEnable() const { return m_dirWatchEnable; }
    void SetDirWatchEnable(bool on);
    // The watcher of the shown folder while DirWatchEnable is on (for its timing).
    TDirWatchThread *DirWatchThread() const { return m_watcher; }

    void Sort();
    void UpdateSortSign();
    QString SelectedName() const;
    // The list's own folder and the selected name, when that is an existing
    // regular file (after following links); otherwise empty.
    QString SelectedFile() const;
    // The list's own folder and the selected name, or empty.
    QString SelectedPath() const;
    void RenameSelected(const QString &name);
    // Exact match first; ignoring case only on volumes that ignore it.
    int IndexOfName(const QString &name) const;
    const TqFileData *Record(int index) const;
    QString ColumnCaption(int column) const;
    TFileListModel *Model() const { return m_model; }

    void LoadColumnWidths(const TIniFile &ini, const QString &section);
    void SaveColumnWidths(TIniFile &ini, const QString &section) const;

    // Whether a rescan is running (it serves events while a long read goes on).
    bool Busy() const { return m_busy; }
    // How long a rescan waits for its read before it serves events (ms).
    int ScanYieldInterval() const { return m_scanYieldInterval; }
    void SetScanYieldInterval(int ms) { m_scanYieldInterval = ms; }
    // A read that has not moved on for this long is reported (OnScanStalled).
    int StallTimeout() const { return m_stallTimeout; }
    void SetStallTimeout(int ms) { m_stallTimeout = ms; }
    // Type names and icons known for every entry (they are filled in after
    // the first screen is shown).
    bool TypesComplete() const { return m_model->TypesComplete(); }

public Q_SLOTS:
    // Reads the whole folder again; for the folder already shown only what
    // changed reaches the rows.
    void Rescan();
    // Shows `folder`: a new folder is assigned (which rescans), the same one is
    // rescanned.
    void RefreshFileList(const QString &folder);

Q_SIGNALS:
    void OnSort(int column);
    void OnDirWatchBeforeUpdate(bool *allow);
    void OnDirWatchAfterUpdate();
    // Enter on a selected regular file (not while a caption is being edited).
    void OnOpenRequest(const QString &file);
    void OnRescanned();
    // The folder's volume has not answered for StallTimeout; the list shows
    // what it has read so far and the read goes on.
    void OnScanStalled(const QString &folder);

protected:
    void HeaderClick(int column) override;
    void ViewStyleChanged() override;

private:
    enum TReadKind { rkChanges, rkAll };
    // Where the user is in the list: the rows on screen and where they were,
    // kept across a change of rows.
    struct TScrollAnchor
    {
        std::vector<std::pair<QPersistentModelIndex, QPoint>> rows;
    };

    void rescan(TReadKind kind);
    void scanOnce(TReadKind kind);
    bool waitForRead(bool showRows);
    TFolderScanOptions scanOptions() const;
    QString filterKey() const;
    TScrollAnchor anchor() const;
    void restore(const TScrollAnchor &anchor);
    // `keepPlace`: the rows on screen stay where they are (a rescan of the
    // shown folder); a new folder coming in batches keeps its scroll value, so
    // it shows from its first row.
    void changeRows(const std::function<void()> &change, bool keepPlace = true);
    void measureNames(int first, int last);
    void updateListTextWidth();
    void dirWatchNotify();
    void startWatcher();
    void stopWatcher();

    TFileListModel *m_model = nullptr;
    TFolderReader *m_reader = nullptr;
    TFolderJournal m_journal;
    QEventLoop *m_readLoop = nullptr; // while a rescan serves events
    QString m_directory;
    QString m_shownDirectory; // the folder whose rows are shown
    QString m_shownFilters;   // and the filters they passed
    QStringList m_masks;
    TqFileTypes m_fileTypes{ftArchive, ftReadonly};
    int m_sortColumn = clName;
    bool m_invertSort = false;
    bool m_drawSortSign = true;
    bool m_displayDirectory = false;
    bool m_displayParentDir = false;
    bool m_dirWatchEnable = true;
    bool m_busy = false;
    bool m_rescanAgain = false;
    bool m_waitCursor = false;
    int m_scanYieldInterval = 30;
    int m_stallTimeout = 2000;
    int m_listTextWidth = 0;      // widest name measured so far
    bool m_listWidthStale = true; // the rows were replaced since
    QPointer<TDirWatchThread> m_watcher;
};
