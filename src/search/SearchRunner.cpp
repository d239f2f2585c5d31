// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchRunner.h"

#include <QElapsedTimer>

void TSearchWorker::run(const TSearchParams &params)
{
    constexpr qint64 batchMs = 40;
    TSearchEngine engine(params, m_stop);
    QList<TSearchHit> batch;
    QString folder;
    bool folderPending = false;
    QElapsedTimer since;
    bool firstFolder = true;
    bool firstHit = true; // the first result shows at once, the rest in batches

    auto flush = [&] {
        if (folderPending) {
            Q_EMIT folderChanged(folder);
            folderPending = false;
        }
        if (!batch.isEmpty()) {
            Q_EMIT hitsFound(batch);
            batch.clear();
        }
        Q_EMIT progress(engine.filesSearched());
        since.start();
    };
    auto maybeFlush = [&](bool &first) {
        if (first || since.elapsed() >= batchMs) {
            first = false;
            flush();
        }
    };
    engine.setFolderHandler([&](const QString &f) {
        folder = f;
        folderPending = true;
        maybeFlush(firstFolder);
    });
    engine.setResultHandler([&](const TSearchHit &hit) {
        batch.append(hit);
        maybeFlush(firstHit);
    });
    const int hits = engine.RunSearch();
    flush();
    Q_EMIT finished(hits);
}

TSearchRunner::TSearchRunner(QObject *parent) : QObject(parent)
{
    m_worker = new TSearchWorker(&m_stop); // unparented: moveToThread refuses children
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Widgets live on this thread only; after a stop nothing more is shown.
    connect(
        m_worker, &TSearchWorker::folderChanged, this,
        [this](const QString &folder) {
            if (!m_stopRequested)
                Q_EMIT folderChanged(folder);
        },
        Qt::QueuedConnection);
    connect(
        m_worker, &TSearchWorker::hitsFound, this,
        [this](const QList<TSearchHit> &hits) {
            if (m_stopRequested)
                return;
            m_delivered += int(hits.size());
            Q_EMIT hitsFound(hits);
        },
        Qt::QueuedConnection);
    connect(
        m_worker, &TSearchWorker::progress, this,
        [this](int filesSearched) {
            if (!m_stopRequested)
                Q_EMIT progress(filesSearched);
        },
        Qt::QueuedConnection);
    connect(m_worker, &TSearchWorker::finished, this, &TSearchRunner::workerFinished, Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("FileSearch"));
    m_thread.start();
}

TSearchRunner::~TSearchRunner()
{
    m_stop.store(true);
    m_thread.quit();
    m_thread.wait(); // join first, or the worker would read a freed stop flag
}

bool TSearchRunner::start(TSearchParams params)
{
    if (m_running)
        return false;
    params.startFolder = TSearchEngine::startFolderFor(params.startFolder);
    m_stop.store(false);
    m_stopRequested = false;
    m_delivered = 0;
    m_running = true;
    TSearchWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, params] { worker->run(params); }, Qt::QueuedConnection);
    return true;
}

void TSearchRunner::requestStop()
{
    if (!m_running)
        return;
    m_stopRequested = true;
    m_stop.store(true);
}

void TSearchRunner::workerFinished(int hits)
{
    m_running = false;
    m_stop.store(false);
    Q_EMIT finished(hits < 0 ? -1 : m_delivered);
}
