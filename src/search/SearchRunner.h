// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/SearchEngine.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>

// Runs one search at a time on a worker thread of its own (the walk; content
// tests go to the engine's pool). Hits arrive in walk order, in batches every
// few tens of milliseconds, through queued signals, so the window stays
// responsive and only ever touches its widgets from its own thread.
class TSearchWorker : public QObject
{
    Q_OBJECT
public:
    explicit TSearchWorker(const std::atomic<bool> *stop) : m_stop(stop) {}
    void run(const TSearchParams &params);
Q_SIGNALS:
    void folderChanged(const QString &folder);
    void hitsFound(const QList<TSearchHit> &hits);
    void progress(int filesSearched);
    void finished(int hits);

private:
    const std::atomic<bool> *m_stop;
};

class TSearchRunner : public QObject
{
    Q_OBJECT
public:
    explicit TSearchRunner(QObject *parent = nullptr);
    ~TSearchRunner() override;

    bool isRunning() const { return m_running; }
    // Starts a run; false (nothing done) while one is running. A relative start
    // folder is made absolute here, against the current folder of this moment.
    bool start(TSearchParams params);
    // Stops the running search: from now on no hit arrives, and the run ends
    // once each thread has finished the block it is reading.
    void requestStop();

Q_SIGNALS:
    // The folder being searched, ending in "/" (the latest one; not every folder).
    void folderChanged(const QString &folder);
    void hitsFound(const QList<TSearchHit> &hits);
    // Files whose names matched, examined up to the last hit handed over.
    void progress(int filesSearched);
    // The run has returned: the count of the hits handed over, or -1 when the
    // start folder is not an existing folder. isRunning() is already false here.
    void finished(int hits);

private:
    void workerFinished(int hits);

    QThread m_thread;
    TSearchWorker *m_worker;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    bool m_stopRequested = false; // what the worker still sends is dropped
    int m_delivered = 0;
};
