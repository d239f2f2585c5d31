// SPDX-License-Identifier: GPL-3.0-or-later
// The engine with a pool of content-test threads: the same hits, texts and
// order as the walk alone, and a stop that ends the run at once however many
// files the pool holds.
#include "framework/MaskSearch.h"
#include "search/SearchEngine.h"

#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <thread>

namespace {

struct TRun
{
    QStringList paths;
    QList<TSnippet> snippets;
    int count = 0;
};

TRun runEngine(TSearchParams p, int threads, const std::atomic<bool> *stop = nullptr, int stopAfter = -1,
               std::atomic<bool> *stopFlag = nullptr)
{
    p.threads = threads;
    TRun run;
    TSearchEngine engine(p, stop);
    engine.setResultHandler([&](const TSearchHit &h) {
        run.paths << h.path;
        run.snippets << h.snippet;
        if (stopFlag && run.paths.size() == stopAfter)
            stopFlag->store(true);
    });
    run.count = engine.RunSearch();
    return run;
}

int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

} // namespace

class TSearchThreadsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void walkOrder_data();
    void walkOrder();
    void stopAfterHits_data();
    void stopAfterHits();
    void stopWhileThePoolHoldsFiles();
    void filesOpenedAhead_data();
    void filesOpenedAhead();

private:
    QString root() const { return m_dir.path() + "/"; }
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TSearchThreadsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Folders three deep, files of every size among them (some over a read
    // block, so threads finish out of order), the text at varied places.
    const qsizetype block = TTextFinder::BlockSize;
    for (int i = 0; i < 900; ++i) {
        const QString folder = QString("a%1/b%2/c%3").arg(i % 5).arg(i % 3).arg(i % 4);
        QByteArray data;
        switch (i % 9) {
        case 0: data = "a needle in the middle"; break;
        case 1: data = "NEEDLE at the start"; break;
        case 2: data = QByteArray(block + 100, 'x') + " needle"; break;
        case 3: data = QByteArray(3 * block, ' ') + "needles, no whole word"; break;
        case 4: data = "<p>the <b>needle</b> &amp; thread</p>"; break;
        case 5: data = QByteArray("\0\x01needle\xff", 9); break;
        case 6: data = ""; break;
        case 7: data = "nothing here"; break;
        default: data = QByteArray(i * 37 % 5000, 'y') + "\nneedle"; break;
        }
        const char *ext = i % 9 == 4 ? ".htm" : i % 2 ? ".txt" : ".c";
        QVERIFY(testfiles::writeFile(m_dir.filePath(QString("%1/f%2%3").arg(folder).arg(i).arg(ext)), data));
        ++m_files;
    }
    QVERIFY(testfiles::writeFile(m_dir.filePath("a1/.hidden/needle.txt"), "needle"));
    QVERIFY(QFile::link(m_dir.filePath("a1"), m_dir.filePath("a0/loop")));
}

void TSearchThreadsTest::walkOrder_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("threads");
    for (int threads : {2, 3, 8, 32}) {
        const QByteArray n = QByteArray::number(threads);
        QTest::newRow("whole word, " + n + " threads") << ""
                                                       << "needle" << true << threads;
        QTest::newRow("part of words, " + n + " threads") << "*.txt;*.htm"
                                                          << "NEEDLE" << false << threads;
    }
    QTest::newRow("no text: the walk alone") << "*.c"
                                             << "" << false << 8;
}

void TSearchThreadsTest::walkOrder()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(int, threads);
    TSearchParams p;
    p.startFolder = m_dir.path();
    p.maskText = mask;
    p.text = text;
    p.wholeWords = whole;

    // The walk alone against the listing order, file by file.
    QStringList expected;
    QStringList listed;
    testfiles::listingOrder(root(), listed);
    for (const QString &path : std::as_const(listed)) {
        const QString name = QFileInfo(path).fileName();
        const bool named = mask.isEmpty() || MatchesMaskText(name, mask);
        if (named && (text.isEmpty() || FileContainsText(path, text, whole, false)))
            expected << path;
    }
    const TRun one = runEngine(p, 1);
    QCOMPARE(one.paths, expected);
    QVERIFY(expected.size() > 50);

    const TRun many = runEngine(p, threads);
    QCOMPARE(many.paths, one.paths);
    QCOMPARE(many.snippets, one.snippets);
    QCOMPARE(many.count, int(expected.size()));
    if (!text.isEmpty())
        QVERIFY(
            std::all_of(many.snippets.begin(), many.snippets.end(), [](const TSnippet &s) { return !s.isEmpty(); }));
}

void TSearchThreadsTest::stopAfterHits_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("after");
    QTest::newRow("2 threads, first hit") << 2 << 1;
    QTest::newRow("8 threads, 40 hits") << 8 << 40;
    QTest::newRow("32 threads, 300 hits") << 32 << 300;
}

void TSearchThreadsTest::stopAfterHits()
{
    QFETCH(int, threads);
    QFETCH(int, after);
    TSearchParams p;
    p.startFolder = m_dir.path();
    p.text = "needle";
    p.wholeWords = true;
    const TRun all = runEngine(p, 1);
    QVERIFY(all.paths.size() > after);

    // Stopped from the hit handler: not one hit more, and those before it are
    // the walk's first ones.
    std::atomic<bool> stop{false};
    const TRun cut = runEngine(p, threads, &stop, after, &stop);
    QCOMPARE(cut.count, after);
    QCOMPARE(cut.paths, all.paths.mid(0, after));
}

void TSearchThreadsTest::stopWhileThePoolHoldsFiles()
{
    // Every worker is held at the start of a read while the walk queues the
    // other files behind them; then the run is stopped and the workers let go.
    constexpr int threads = 4;
    TSearchParams p;
    p.startFolder = m_dir.path();
    p.text = "needle";
    p.threads = threads;
    std::atomic<bool> stop{false};
    TSearchEngine engine(p, &stop);
    QSemaphore held, gate;
    std::atomic<int> reads{0}, readsAfterStop{0}, hitsAfterStop{0};
    engine.setReadHook([&](const char *) {
        if (stop.load())
            ++readsAfterStop;
        ++reads;
        held.release();
        gate.acquire();
    });
    engine.setResultHandler([&](const TSearchHit &) {
        if (stop.load())
            ++hitsAfterStop;
    });
    int count = -2;
    std::thread run([&] { count = engine.RunSearch(); });
    const bool allHeld = held.tryAcquire(threads, 60000);
    stop.store(true);
    gate.release(m_files + threads);
    run.join();
    QVERIFY(allHeld);
    QCOMPARE(reads.load(), threads); // the held files, no other
    QCOMPARE(readsAfterStop.load(), 0);
    QCOMPARE(hitsAfterStop.load(), 0);
    QCOMPARE(count, 0);
    QCOMPARE(engine.threadCount(), threads);
}

void TSearchThreadsTest::filesOpenedAhead_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("stopAtRead"); // -1: the run completes
    QTest::newRow("2 threads, complete") << 2 << -1;
    QTest::newRow("8 threads, complete") << 8 << -1;
    QTest::newRow("8 threads, stopped at the 40th read") << 8 << 40;
}

void TSearchThreadsTest::filesOpenedAhead()
{
    // Every read waits until the walk has begun its last folder, so the pool
    // holds hundreds of queued files and the workers open many of them ahead.
    QFETCH(int, threads);
    QFETCH(int, stopAtRead);
    TSearchParams p;
    p.startFolder = m_dir.path();
    p.text = "needle";
    p.wholeWords = true;
    const TRun one = runEngine(p, 1);
    int folders = 1;
    for (QDirIterator it(m_dir.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo info(it.next());
        folders += !info.isSymLink() && !info.filePath().contains("/.");
    }

    p.threads = threads;
    std::atomic<bool> stop{false};
    TSearchEngine engine(p, &stop);
    engine.setAlwaysOpenAhead(true); // the files are cached: no read waits for the disk
    std::atomic<int> foldersBegun{0};
    QSemaphore walkAtEnd;
    engine.setFolderHandler([&](const QString &) {
        if (++foldersBegun == folders)
            walkAtEnd.release(m_files);
    });
    std::atomic<bool> timedOut{false};
    std::atomic<int> reads{0};
    engine.setReadHook([&](const char *) {
        // Only a walk that never reaches its last folder waits this long.
        if (!walkAtEnd.tryAcquire(1, 60000))
            timedOut = true;
        if (++reads == stopAtRead)
            stop.store(true); // while files after this one are open
    });
    TRun run;
    engine.setResultHandler([&](const TSearchHit &h) {
        run.paths << h.path;
        run.snippets << h.snippet;
    });
    const int before = openDescriptors();
    run.count = engine.RunSearch();
    QVERIFY(!timedOut);
    QCOMPARE(foldersBegun.load(), folders);
    QCOMPARE(openDescriptors(), before); // none left open, also after a stop
    const qsizetype expected = stopAtRead < 0 ? one.paths.size() : run.paths.size();
    QCOMPARE(run.count, int(expected));
    if (stopAtRead > 0)
        QVERIFY(run.count < one.count);
    QCOMPARE(run.paths, one.paths.mid(0, expected));
    QCOMPARE(run.snippets, one.snippets.mid(0, expected));
}

QTEST_GUILESS_MAIN(TSearchThreadsTest)
#include "tst_SearchThreads.moc"
