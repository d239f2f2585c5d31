#include "search/SearchRunner.h"

#include <QElapsedTimer>

void TSearchWorker::run(const TSearchParams &params)
{
    constexpr qint64 batchMs = 40;
    TSearchEngine engine(params, m_stop);
    QStringList batch;
    QString folder;
    bool folderPending = false;
    QElapsedTimer since;
    bool firstFolder = true;
    bool firstHit = true;   // the first result shows at once, the rest in batches

    auto flush = [&] {
        if (folderPending) {
            Q_EMIT folderChanged(folder);
            folderPending = false;
        }
        if (!batch.isEmpty()) {
            Q_EMIT hitsFound(batch);
            batch.clear();
        }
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
    engine.setHitHandler([&](const QString &path) {
        batch.append(path);
        maybeFlush(firstHit);
    });
    const int hits = engine.RunSearch();
    flush();
    Q_EMIT finished(hits);
}

TSearchRunner::TSearchRunner(QObject *parent) : QObject(parent)
{
    m_worker = new TSearchWorker(&m_stop);   // unparented: moveToThread refuses children
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &TSearchWorker::folderChanged, this, &TSearchRunner::folderChanged,
            Qt::QueuedConnection);
    connect(m_worker, &TSearchWorker::hitsFound, this, &TSearchRunner::hitsFound,
            Qt::QueuedConnection);
    connect(m_worker, &TSearchWorker::finished, this, &TSearchRunner::workerFinished,
            Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("FileSearch"));
    m_thread.start();
}

TSearchRunner::~TSearchRunner()
{
    m_stop.store(true);
    m_thread.quit();
    m_thread.wait();   // join first, or the worker would read a freed stop flag
}

bool TSearchRunner::start(TSearchParams params)
{
    if (m_running)
        return false;
    params.startFolder = TSearchEngine::startFolderFor(params.startFolder);
    m_stop.store(false);
    m_running = true;
    TSearchWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, params] { worker->run(params); },
                              Qt::QueuedConnection);
    return true;
}

void TSearchRunner::workerFinished(int hits)
{
    m_running = false;
    m_stop.store(false);
    Q_EMIT finished(hits);
}
