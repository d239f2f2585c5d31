#pragma once

// The file list: one folder's entries, filtered by attributes and masks, with
// type names and icons by MIME type, in four columns sorted by the list's own
// rules. The records are the model's data; no item objects exist per file.

#include "filebrowser/FileScan.h"
#include "filebrowser/qLstView.h"
#include "filebrowser/wThread.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>

#include <array>
#include <vector>

class QTimer;
class TIniFile;

class TQuickFileList;

class TFileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TFileListModel(TQuickFileList *list);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    friend class TQuickFileList;
    TQuickFileList *m_list;
    std::vector<TqFileData *> m_rows;   // display order; the records are the list's
    std::array<QString, TqColumnCount> m_captions;
};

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
    void SetFileTypes(TqFileTypes types) { m_fileTypes = types; }   // applies at the next rescan
    // Hidden and system entries (ftHidden, ftSystem); a change rescans.
    bool ShowHidden() const;
    void SetShowHidden(bool on);
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column);               // sorts even when unchanged
    bool InvertSort() const { return m_invertSort; }
    void SetInvertSort(bool on) { m_invertSort = on; }   // applies at the next Sort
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

    void LoadColumnWidths(const TIniFile &ini, const QString &section);
    void SaveColumnWidths(TIniFile &ini, const QString &section) const;

    // Whether a rescan is running (it yields to the event loop while it reads).
    bool Busy() const { return m_busy; }
    // How long a scan reads before it lets the event loop run (ms).
    int ScanYieldInterval() const { return m_scanYieldInterval; }
    void SetScanYieldInterval(int ms) { m_scanYieldInterval = ms; }
    // Type names and icons known for every entry (they are filled in after
    // the first screen is shown).
    bool TypesComplete() const { return m_typesDone >= m_model->m_rows.size(); }

public slots:
    void Rescan();
    // Shows `folder`: a new folder is assigned (which rescans), the same one is
    // rescanned.
    void RefreshFileList(const QString &folder);

signals:
    void OnSort(int column);
    void OnDirWatchBeforeUpdate(bool *allow);
    void OnDirWatchAfterUpdate();
    // Enter on a selected regular file (not while a caption is being edited).
    void OnOpenRequest(const QString &file);
    void OnRescanned();

protected:
    void HeaderClick(int column) override;

private:
    friend class TFileListModel;
    void scanOnce();
    void describeSomeTypes();
    void describe(TqFileData &data) const;
    QIcon iconFor(const TqFileData &data) const;
    void dirWatchNotify();
    void startWatcher();
    void stopWatcher();

    TFileListModel *m_model = nullptr;
    TqFileRecords m_records;
    QString m_directory;
    QStringList m_masks;
    TqFileTypes m_fileTypes {ftArchive, ftReadonly};
    int m_sortColumn = clName;
    bool m_invertSort = false;
    bool m_drawSortSign = true;
    bool m_displayDirectory = false;
    bool m_displayParentDir = false;
    bool m_dirWatchEnable = true;
    bool m_busy = false;
    bool m_rescanAgain = false;
    bool m_caseInsensitive = false;
    int m_scanYieldInterval = 30;
    mutable TFileTypeCache m_types;
    mutable std::vector<QIcon> m_icons;    // by type cache entry
    mutable std::vector<bool> m_iconKnown;
    size_t m_typesDone = 0;                // rows below this have their type
    QTimer *m_typeTimer = nullptr;
    QPointer<TDirWatchThread> m_watcher;
};
