// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

class TBrowserPane;
class TQuickFileList;
class TRxFolderMonitor;
class TzDirListBox;

// Keeps the file browser and the viewer in step: clicks and selection changes
// in the file list open files; completed navigations move the folder tree and
// select the shown file when synchronisation is on; the shown document is
// watched and refreshed when another program saves it.
class TPanelSync : public QObject
{
    Q_OBJECT
public:
    TPanelSync(TQuickFileList *fileList, TzDirListBox *dirList, TBrowserPane *browser, QObject *parent = nullptr);

    bool Sync() const { return m_sync; }
    void SetSync(bool on, bool applyingSettings);
    bool EnableMonitor() const { return m_enableMonitor; }
    void SetEnableMonitor(bool on) { m_enableMonitor = on; }

    bool SuppressOpen() const { return m_suppressOpen; }
    void SetSuppressOpen(bool on) { m_suppressOpen = on; }
    // Selects a file in the list without opening it.
    void selectWithoutOpening(int index);

    void SyncToAddress(const QString &address);
    void WatchDocument();
    QString DocumentPath() const { return m_documentPath; }
    TRxFolderMonitor *FolderMonitor() const { return m_monitor; }

public Q_SLOTS:
    void FileListClick();
    void FileListItemIndexChange(int index);
    void FileListEnter(const QString &file);
    void WebBrowserNavigateComplete(const QString &address);
    // The document shows before it has loaded: synchronisation need not wait.
    void WebBrowserDocumentShown(const QString &address);
    void FolderMonitorChange();

Q_SIGNALS:
    void syncChanged(bool on);
    // A word for the status bar (why a file cannot be shown).
    void statusMessage(const QString &text);

public:
    // False, with the reason in the status bar, for a file the viewer cannot name.
    bool viewable(const QString &path);

private:
    static QDateTime modificationTime(const QString &path);
    QString fileAt(int index) const;

    QPointer<TQuickFileList> m_fileList;
    QPointer<TzDirListBox> m_dirList;
    QPointer<TBrowserPane> m_browser;
    TRxFolderMonitor *m_monitor;
    TRxFolderMonitor *m_targetMonitor; // the folder a linked document's file is in
    bool m_sync = false;
    QString m_syncedWhenShown; // the address synchronised to at DocumentShown
    bool m_enableMonitor = false;
    bool m_suppressOpen = false;
    QString m_documentPath;
    QDateTime m_documentTime;
};
