// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchRunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TSearchRunnerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hitsInOrderOfTheEngine();
    void missingFolderFinishesWithMinusOne();
    void stopKeepsHitsSoFar();
    void relativeStartMadeAbsoluteAtStart();
    void destroyedWhileRunning();

private:
    QStringList collect(TSearchRunner &runner, const TSearchParams &p, int *count);
    QTemporaryDir m_dir;
};

void TSearchRunnerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Enough files that a run takes a while: 100 folders of 100 files.
    for (int d = 0; d < 100; ++d) {
        const QString folder = m_dir.filePath(QString("tree/d%1").arg(d));
        QVERIFY(QDir().mkpath(folder));
        for (int f = 0; f < 100; ++f) {
            QFile file(QString("%1/f%2.txt").arg(folder).arg(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(f % 3 ? "plain text\n" : "a Needle here\n");
        }
    }
}

QStringList TSearchRunnerTest::collect(TSearchRunner &runner, const TSearchParams &p, int *count)
{
    QStringList hits;
    auto c = connect(&runner, &TSearchRunner::hitsFound, this, [&](const QList<TSearchHit> &batch) {
        for (const TSearchHit &h : batch)
            hits << h.path;
    });
    QSignalSpy finished(&runner, &TSearchRunner::finished);
    if (!runner.start(p))
        return {};
    finished.wait(60000);
    disconnect(c);
    *count = finished.isEmpty() ? -2 : finished.first().first().toInt();
    return hits;
}

void TSearchRunnerTest::hitsInOrderOfTheEngine()
{
    TSearchParams p;
    p.startFolder = m_dir.filePath("tree");
    p.text = "needle";
    p.wholeWords = true;
    QStringList expected;
    TSearchEngine engine(p, nullptr);
    engine.setHitHandler([&](const QString &h) { expected << h; });
    QCOMPARE(engine.RunSearch(), 3400);

    TSearchRunner runner;
    QSignalSpy folders(&runner, &TSearchRunner::folderChanged);
    int count = 0;
    QCOMPARE(collect(runner, p, &count), expected);
    QCOMPARE(count, 3400);
    QVERIFY(!runner.isRunning());
    QVERIFY(!folders.isEmpty());
    QVERIFY(folders.first().first().toString().startsWith(m_dir.filePath("tree/")));
}

void TSearchRunnerTest::missingFolderFinishesWithMinusOne()
{
    TSearchRunner runner;
    TSearchParams p;
    p.startFolder = m_dir.filePath("nothing");
    int count = 0;
    QVERIFY(collect(runner, p, &count).isEmpty());
    QCOMPARE(count, -1);
}

void TSearchRunnerTest::stopKeepsHitsSoFar()
{
    TSearchRunner runner;
    TSearchParams p;
    p.startFolder = m_dir.filePath("tree");
    p.text = "needle";
    QStringList hits;
    bool stopped = false;
    int afterStop = 0; // batches the worker sent before it saw the stop stay unseen
    connect(&runner, &TSearchRunner::hitsFound, this, [&](const QList<TSearchHit> &batch) {
        afterStop += stopped;
        for (const TSearchHit &h : batch)
            hits << h.path;
        runner.requestStop();
        stopped = true;
    });
    connect(&runner, &TSearchRunner::progress, this, [&] { afterStop += stopped; });
    QSignalSpy finished(&runner, &TSearchRunner::finished);
    QVERIFY(runner.start(p));
    QVERIFY(runner.isRunning());
    QVERIFY(!runner.start(p)); // one run at a time
    QVERIFY(finished.wait(60000));
    const int count = finished.first().first().toInt();
    QCOMPARE(count, hits.size());
    QVERIFY2(count > 0 && count < 3400, qPrintable(QString::number(count)));
    QCOMPARE(afterStop, 0);

    // The next run starts with the stop flag cleared.
    int again = 0;
    disconnect(&runner, &TSearchRunner::hitsFound, this, nullptr);
    disconnect(&runner, &TSearchRunner::progress, this, nullptr);
    QCOMPARE(collect(runner, p, &again).size(), 3400);
    QCOMPARE(again, 3400);
}

void TSearchRunnerTest::relativeStartMadeAbsoluteAtStart()
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    TSearchRunner runner;
    TSearchParams p;
    p.startFolder = "tree/d7";
    p.maskText = "f1.txt";
    QStringList hits;
    connect(&runner, &TSearchRunner::hitsFound, this, [&](const QList<TSearchHit> &batch) {
        for (const TSearchHit &h : batch)
            hits << h.path;
    });
    QSignalSpy finished(&runner, &TSearchRunner::finished);
    QVERIFY(runner.start(p));
    QVERIFY(QDir::setCurrent(before)); // the folder tree moves on at once
    QVERIFY(finished.wait(60000));
    QCOMPARE(hits, QStringList{QDir(m_dir.path()).canonicalPath() + "/tree/d7/f1.txt"});
}

void TSearchRunnerTest::destroyedWhileRunning()
{
    auto runner = std::make_unique<TSearchRunner>();
    TSearchParams p;
    p.startFolder = m_dir.filePath("tree");
    p.text = "needle";
    QVERIFY(runner->start(p));
    runner.reset(); // stops and joins; nothing may arrive afterwards
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TSearchRunnerTest)
#include "tst_SearchRunner.moc"
