#pragma once

#include "search/SearchEngine.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>

// Runs one search at a time on a worker thread of its own. Hits arrive in the
// order found, in batches every few tens of milliseconds, through queued signals,
// so the window stays responsive and only ever touches its widgets from its own
// thread.
class TSearchWorker : public QObject
{
    Q_OBJECT
public:
    explicit TSearchWorker(const std::atomic<bool> *stop) : m_stop(stop) {}
    void run(const TSearchParams &params);
Q_SIGNALS:
    void folderChanged(const QString &folder);
    void hitsFound(const QStringList &paths);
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
    // Asks the running search to stop before its next entry; the hits so far stay.
    void requestStop() { m_stop.store(true); }

Q_SIGNALS:
    // The folder being searched, ending in "/" (the latest one; not every folder).
    void folderChanged(const QString &folder);
    void hitsFound(const QStringList &paths);
    // The run has returned: the hit count, or -1 when the start folder is not an
    // existing folder. isRunning() is already false here.
    void finished(int hits);

private:
    void workerFinished(int hits);

    QThread m_thread;
    TSearchWorker *m_worker;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};
