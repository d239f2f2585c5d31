// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Folder watching on inotify. Each watcher runs one worker thread that waits
// with poll() on its inotify descriptor and an eventfd; it never touches the
// user interface, but hands each notification to the user-interface thread
// with a blocking call and waits until it has run. Stopping never blocks the
// user-interface thread: the worker is told through the eventfd, ends on its
// own (also when it is inside a hand-over at that moment) and frees itself;
// a generation number turns hand-overs that arrive after a stop into no-ops.

#include "framework/EnumSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class QTimer;
class TWatchWorker;

namespace WatchMask {
// What a document's "last write" looks like on inotify: a closed write, a
// changed time stamp, or a new file renamed over the old one (editors save so).
constexpr uint32_t LastWrite = 0x00000008 /*IN_CLOSE_WRITE*/ | 0x00000004 /*IN_ATTRIB*/
                               | 0x00000080 /*IN_MOVED_TO*/;
constexpr uint32_t FileListExtra = 0x00000100 /*IN_CREATE*/ | 0x00000200 /*IN_DELETE*/
                                   | 0x00000040 /*IN_MOVED_FROM*/;
} // namespace WatchMask

// The file list's watcher: a rescan `Delay` ms after the first change.
class TDirWatchThread : public QObject
{
    Q_OBJECT
public:
    explicit TDirWatchThread(const QString &directory, QObject *parent = nullptr);
    ~TDirWatchThread() override; // stops the worker

    QString Directory() const { return m_directory; }
    bool Delayed() const { return m_delayed; }
    void SetDelayed(bool on) { m_delayed = on; }
    int Delay() const { return m_delay; }
    void SetDelay(int ms) { m_delay = ms; }
    int PollInterval() const { return m_pollInterval; }
    void SetPollInterval(int ms) { m_pollInterval = ms; }
    int NotifyCount() const { return m_notifyCount; }

    // Starts the worker; false when the folder cannot be watched (silently).
    bool Start();
    // Never waits; a notification already on its way is dropped.
    void Stop();
    bool Running() const;
    // Starts the watch again when it is not running or watches another folder
    // than the one now at Directory (deleted and made anew, moved away while
    // the worker was stopped). Cheap when the watch is fine; the file list
    // calls it on every rescan.
    void Rearm();

Q_SIGNALS:
    void OnNotify(TDirWatchThread *sender);

private:
    void deliver();

    QString m_directory;
    bool m_delayed = true;
    int m_delay = 500;
    int m_pollInterval = 300;
    int m_notifyCount = 0;
    unsigned m_generation = 0;
    QPointer<TWatchWorker> m_worker;
};

// The folder tree's watch on the folder whose subfolders it lists: names that
// appear, go or change there (not writes), gathered for Delay ms. The folder
// may go and come back; its going is reported too.
class TDirNamesWatch : public QObject
{
    Q_OBJECT
public:
    explicit TDirNamesWatch(QObject *parent = nullptr);
    ~TDirNamesWatch() override; // stops the worker

    // Watches `folder` (again, when another folder is now at that path);
    // nothing happens while it is watched already. False when it cannot be watched.
    bool Watch(const QString &folder);
    void Stop();
    bool Running() const;
    QString Folder() const { return m_folder; }
    int Delay() const { return m_delay; }
    void SetDelay(int ms) { m_delay = ms; } // applies from the next Watch

Q_SIGNALS:
    void Changed();

private:
    QString m_folder;
    int m_delay = 200;
    unsigned m_generation = 0;
    QPointer<TWatchWorker> m_worker;
};

enum TFileChangeFilter {
    fnFileName,
    fnDirName,
    fnAttributes,
    fnSize,
    fnLastWrite,
    fnLastAccess,
    fnCreation,
    fnSecurity
};

using TFileChangeFilters = TEnumSet<TFileChangeFilter, fnSecurity>;

// The folder monitor of the shown document's folder.
class TRxFolderMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FolderName READ FolderName WRITE SetFolderName)
    Q_PROPERTY(bool MonitorSubtree READ MonitorSubtree WRITE SetMonitorSubtree)
    Q_PROPERTY(int DelayTime READ DelayTime WRITE SetDelayTime)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    explicit TRxFolderMonitor(QObject *parent = nullptr);
    ~TRxFolderMonitor() override;

    QString FolderName() const { return m_folderName; }
    void SetFolderName(const QString &folder);
    TFileChangeFilters Filter() const { return m_filter; }
    void SetFilter(TFileChangeFilters filter);
    bool MonitorSubtree() const { return m_monitorSubtree; }
    void SetMonitorSubtree(bool on);
    int DelayTime() const { return m_delayTime; }
    void SetDelayTime(int ms);
    bool Active() const;
    // A missing folder leaves the monitor inactive without an error; a folder
    // that exists but cannot be watched makes it return false with
    // LastError() naming the folder and the system's reason.
    bool SetActive(bool on);
    QString LastError() const { return m_lastError; }

Q_SIGNALS:
    void OnChange(TRxFolderMonitor *sender);

private:
    bool start();
    void stop();
    void callback();

    QString m_folderName;
    TFileChangeFilters m_filter{fnFileName, fnDirName, fnSize, fnLastWrite};
    bool m_monitorSubtree = true;
    int m_delayTime = 0;
    QString m_lastError;
    unsigned m_generation = 0;
    QPointer<TWatchWorker> m_worker;
    QTimer *m_delayTimer = nullptr;
};
