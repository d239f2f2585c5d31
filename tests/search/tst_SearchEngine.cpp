// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchEngine.h"
#include "search/SearchResults.h"

#include "framework/NativeNames.h"

#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

class TSearchEngineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void contains_data();
    void contains();
    void blockBorders_data();
    void blockBorders();
    void sparseFileOver4GB();
    void fifoAndDeviceNeverRead();
    void walkSkipsHiddenAndLinks();
    void orderIsDepthFirstListingOrder();
    void noTextListsEveryMatchingFile();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void startFolder_data();
    void startFolder();
    void missingStartFolder();
    void pseudoFilesystemsNotEntered();
    void stopKeepsHitsSoFar();
    void sameHitsAsGrep_data();
    void sameHitsAsGrep();

private:
    bool writeFile(const QString &rel, const QByteArray &data);
    QStringList run(const TSearchParams &p, int *count = nullptr);
    QString path(const QString &rel) const { return m_dir->filePath(rel); }
    std::optional<QTemporaryDir> m_dir;
};

bool TSearchEngineTest::writeFile(const QString &rel, const QByteArray &data)
{
    return testfiles::writeFile(path(rel), data);
}

QStringList TSearchEngineTest::run(const TSearchParams &p, int *count)
{
    QStringList hits;
    TSearchEngine engine(p, nullptr);
    engine.setHitHandler([&](const QString &h) { hits << h; });
    const int n = engine.RunSearch();
    if (count)
        *count = n;
    return hits;
}

void TSearchEngineTest::initTestCase()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    const QByteArray text = "the cat sat on the mat\n";
    QVERIFY(writeFile("a.htm", "<p>the cat sat</p>"));
    QVERIFY(writeFile("start.txt", "cat is first"));
    QVERIFY(writeFile("end.txt", "last is the cat"));
    QVERIFY(writeFile("only.txt", "cat"));
    QVERIFY(writeFile("concat.txt", "concatenate"));
    QVERIFY(writeFile("food.txt", "cat_food"));
    QVERIFY(writeFile("cafe.txt", "caté and café"));
    QVERIFY(writeFile("upper.txt", "A TITLE here"));
    QVERIFY(writeFile("lower.txt", "a title here"));
    QVERIFY(writeFile("short.txt", "ab"));
    QVERIFY(writeFile("empty.txt", ""));
    QVERIFY(writeFile("at.txt", "[@x] {Z}"));
    QVERIFY(writeFile("binary.bin", QByteArray("\0\x01needle\xff\0", 10)));
    QVERIFY(writeFile("sub/deeper/b.html", text));
    QVERIFY(writeFile("sub/c.txt", "no match here"));
    QVERIFY(writeFile("Sub2/UPPER.HTM", "Cat"));
    QVERIFY(writeFile(".hidden/inside.txt", text));
    QVERIFY(writeFile("sub/.secret.txt", text));
    QVERIFY(writeFile("readonly/r.txt", text));
    QVERIFY(::chmod(QFile::encodeName(path("readonly")).constData(), 0555) == 0);
    QVERIFY(QFile::link(path("a.htm"), path("link.htm")));
    QVERIFY(QFile::link(path("."), path("sub/loop")));
    QVERIFY(QFile::link(path("missing"), path("dangling.txt")));
    QVERIFY(::mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0644) == 0);
}

void TSearchEngineTest::contains_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("expected");
    QTest::newRow("word in the middle") << "a.htm"
                                        << "cat" << true << false << true;
    QTest::newRow("word at file start") << "start.txt"
                                        << "cat" << true << false << true;
    QTest::newRow("word at file end") << "end.txt"
                                      << "cat" << true << false << true;
    QTest::newRow("word is the whole file") << "only.txt"
                                            << "cat" << true << false << true;
    QTest::newRow("inside a word") << "concat.txt"
                                   << "cat" << true << false << false;
    QTest::newRow("inside a word, not whole") << "concat.txt"
                                              << "cat" << false << false << true;
    QTest::newRow("underscore joins words") << "food.txt"
                                            << "cat" << true << false << false;
    QTest::newRow("non-ASCII letter is a boundary") << "cafe.txt"
                                                    << "cat" << true << false << true;
    QTest::newRow("non-ASCII text") << "cafe.txt"
                                    << "café" << true << true << true;
    QTest::newRow("non-ASCII text, case-insensitive") << "cafe.txt"
                                                      << "CAFé" << false << false << true;
    QTest::newRow("non-ASCII letters compare exactly") << "cafe.txt"
                                                       << "cafÉ" << false << false << false;
    QTest::newRow("ignoring case, upper file") << "upper.txt"
                                               << "Title" << false << false << true;
    QTest::newRow("ignoring case, lower file") << "lower.txt"
                                               << "Title" << false << false << true;
    QTest::newRow("case-sensitive, upper file") << "upper.txt"
                                                << "Title" << false << true << false;
    QTest::newRow("case-sensitive, lower file") << "lower.txt"
                                                << "Title" << false << true << false;
    QTest::newRow("case-sensitive, exact") << "upper.txt"
                                           << "TITLE" << true << true << true;
    QTest::newRow("text longer than file") << "short.txt"
                                           << "abc" << false << false << false;
    QTest::newRow("text as long as file") << "short.txt"
                                          << "AB" << true << false << true;
    QTest::newRow("empty file") << "empty.txt"
                                << "a" << false << false << false;
    QTest::newRow("empty text never searched") << "a.htm"
                                               << "" << false << false << false;
    QTest::newRow("punctuation first, ignoring case") << "a.htm"
                                                      << "<P>THE" << false << false << true;
    QTest::newRow("only letters fold: ` is no @") << "at.txt"
                                                  << "`x" << false << false << false;
    QTest::newRow("only letters fold: { is no [") << "at.txt"
                                                  << "{@" << false << false << false;
    QTest::newRow("only letters fold: z is Z") << "at.txt"
                                               << "{z}" << false << false << true;
    QTest::newRow("binary bytes") << "binary.bin"
                                  << "needle" << true << true << true;
    QTest::newRow("missing file") << "nothing.txt"
                                  << "cat" << false << false << false;
    QTest::newRow("a folder") << "sub"
                              << "cat" << false << false << false;
    QTest::newRow("dangling link") << "dangling.txt"
                                   << "cat" << false << false << false;
}

void TSearchEngineTest::contains()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, expected);
    QCOMPARE(FileContainsText(path(file), text, whole, caseSensitive), expected);
}

void TSearchEngineTest::blockBorders_data()
{
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("expected");
    const qsizetype block = TTextFinder::BlockSize;
    QTest::newRow("across the 512-byte border") << qsizetype(510) << QByteArray(" ") << false << true;
    QTest::newRow("across the block border") << block - 3 << QByteArray(" ") << false << true;
    QTest::newRow("ends at the block border") << block - 6 << QByteArray(" ") << true << true;
    QTest::newRow("word goes on in next block") << block - 6 << QByteArray("x") << true << false;
    QTest::newRow("starts at the block border") << block << QByteArray(" ") << true << true;
    QTest::newRow("second block, file end") << 2 * block - 6 << QByteArray() << true << true;
}

void TSearchEngineTest::blockBorders()
{
    QFETCH(qsizetype, at);
    QFETCH(QByteArray, after);
    QFETCH(bool, whole);
    QFETCH(bool, expected);
    QByteArray data(at, ' ');
    data += "NEEDLE" + after + QByteArray(3 * TTextFinder::BlockSize, ' ');
    if (after.isEmpty())
        data.truncate(at + 6);
    QVERIFY(writeFile("border.bin", data));
    QCOMPARE(FileContainsText(path("border.bin"), "needle", whole, false), expected);
    QCOMPARE(FileContainsText(path("border.bin"), "NEEDLE", whole, true), expected);
    QVERIFY(!FileContainsText(path("border.bin"), "needle", whole, true));

    // A word character just before the match, in the previous block.
    data = QByteArray(at, ' ');
    data[at - 1] = 'x';
    data += "NEEDLE " + QByteArray(16, ' ');
    QVERIFY(writeFile("border.bin", data));
    QCOMPARE(FileContainsText(path("border.bin"), "needle", true, false), false);
    QCOMPARE(FileContainsText(path("border.bin"), "needle", false, false), true);
}

void TSearchEngineTest::sparseFileOver4GB()
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.bin");
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const qint64 at = (qint64(1) << 32) + 10; // past what 32 bits of size could reach
    QVERIFY(f.resize(at + 4096));
    QVERIFY(f.seek(at));
    QVERIFY(f.write("the needle!") == 11);
    QVERIFY(f.write(QByteArray(5000, 'x')) == 5000);
    f.close();
    QVERIFY(FileContainsText(big, "NEEDLE", true, false));
    QVERIFY(FileContainsText(big, "needle", true, true));
    QVERIFY(!FileContainsText(big, "haystack", false, false));
    QVERIFY(FileContainsText(big, "xxxx", false, false));
    QVERIFY(!FileContainsText(big, "xxxx", true, false)); // the x run is one word
}

void TSearchEngineTest::fifoAndDeviceNeverRead()
{
    // Opening a FIFO for reading would block until a writer comes.
    QVERIFY(!FileContainsText(path("pipe.txt"), "cat", false, false));
    QVERIFY(!FileContainsText("/dev/zero", "cat", false, false));
    TSearchParams p;
    p.startFolder = m_dir->path();
    p.maskText = "pipe*";
    QVERIFY(run(p).isEmpty());
    p.text = "cat";
    QVERIFY(run(p).isEmpty());
}

void TSearchEngineTest::walkSkipsHiddenAndLinks()
{
    TSearchParams p;
    p.startFolder = m_dir->path();
    p.text = "cat";
    p.wholeWords = true;
    const QStringList hits = run(p);
    const QString root = m_dir->path() + "/";
    QStringList expected{root + "a.htm",          root + "start.txt",      root + "end.txt",
                         root + "only.txt",       root + "cafe.txt",       root + "sub/deeper/b.html",
                         root + "Sub2/UPPER.HTM", root + "readonly/r.txt", root + "link.htm"};
    QStringList sortedHits = hits;
    sortedHits.sort();
    expected.sort();
    QCOMPARE(sortedHits, expected);
}

void TSearchEngineTest::orderIsDepthFirstListingOrder()
{
    TSearchParams p;
    p.startFolder = m_dir->path();
    QStringList expected;
    testfiles::listingOrder(m_dir->path() + "/", expected);
    QCOMPARE(run(p), expected);
}

void TSearchEngineTest::noTextListsEveryMatchingFile()
{
    TSearchParams p;
    p.startFolder = m_dir->path();
    p.maskText = "*.htm;*.HTML";
    int count = 0;
    QStringList hits = run(p, &count);
    hits.sort();
    const QString root = m_dir->path() + "/";
    QCOMPARE(hits,
             (QStringList{root + "Sub2/UPPER.HTM", root + "a.htm", root + "link.htm", root + "sub/deeper/b.html"}));
    QCOMPARE(count, 4);
    p.maskText = "upper"; // widened, and folder names never matter
    hits = run(p);
    hits.sort();
    QCOMPARE(hits, (QStringList{root + "Sub2/UPPER.HTM", root + "upper.txt"}));
}

void TSearchEngineTest::namesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("threads");
    QTest::addRow("file name, no text") << QByteArray("plain") << QByteArray("caf\xe9.htm") << QString() << 1;
    QTest::addRow("folder name, with text") << QByteArray("d\xff\xfe") << QByteArray("a.htm") << "needle" << 1;
    QTest::addRow("both, four threads") << QByteArray("x\xe9") << QByteArray("\xe9t\xe9.htm") << "needle" << 4;
}

void TSearchEngineTest::namesKeepTheirBytes()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(int, threads);
    QTemporaryDir tree;
    const QByteArray root = QFile::encodeName(tree.path()) + "/";
    QVERIFY(::mkdir((root + folder).constData(), 0755) == 0);
    const int fd = ::open((root + folder + "/" + file).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::write(fd, "a needle\n", 9) == 9 && ::close(fd) == 0);
    TSearchParams p;
    p.startFolder = tree.path();
    p.text = text;
    p.threads = threads;
    TSearchEngine engine(p, nullptr);
    QList<TSearchHit> hits;
    engine.setResultHandler([&](const TSearchHit &h) { hits << h; });
    QCOMPARE(engine.RunSearch(), 1);
    QCOMPARE(hits.size(), 1);
    // The path names the file by its bytes, so the hit can be opened; the list shows U+FFFD.
    QCOMPARE(NativeName(hits[0].path), root + folder + "/" + file);
    TSearchResultsModel model;
    model.clear(!text.isEmpty());
    model.append(hits);
    const QString shown = model.index(0, 0).data().toString();
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    QVERIFY(!HasForeignBytes(shown));
}

void TSearchEngineTest::startFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("absolute, kept as typed") << "/x/../y"
                                             << "/x/../y/";
    QTest::newRow("trailing slash kept") << "/tmp/"
                                         << "/tmp/";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("relative") << "web/docs" << QDir::currentPath() + "/web/docs/";
    QTest::newRow("dot") << "." << QDir::currentPath() + "/";
}

void TSearchEngineTest::startFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(TSearchEngine::startFolderFor(typed), expected);
}

void TSearchEngineTest::missingStartFolder()
{
    TSearchParams p;
    int count = 0;
    QVERIFY(run(p, &count).isEmpty());
    QCOMPARE(count, -1);
    p.startFolder = path("nothing");
    QVERIFY(run(p, &count).isEmpty());
    QCOMPARE(count, -1);
    p.startFolder = path("a.htm"); // a file is no start folder
    QVERIFY(run(p, &count).isEmpty());
    QCOMPARE(count, -1);
}

void TSearchEngineTest::pseudoFilesystemsNotEntered()
{
    // /proc and /sys are mounted on every Linux: from "/" they are left out.
    TSearchParams p;
    p.startFolder = "/";
    std::atomic<bool> stop{true}; // the plan of the walk is all this needs
    TSearchEngine engine(p, &stop);
    QCOMPARE(engine.RunSearch(), 0);
    QVERIFY(engine.skippedFolders().contains("/proc/"));
    QVERIFY(engine.skippedFolders().contains("/sys/"));

    // A search that starts on one searches it.
    p.startFolder = QString("/proc/%1").arg(::getpid());
    p.maskText = "cmdline";
    QVERIFY(run(p).contains(p.startFolder + "/cmdline"));
}

void TSearchEngineTest::stopKeepsHitsSoFar()
{
    TSearchParams p;
    p.startFolder = m_dir->path();
    std::atomic<bool> stop{false};
    TSearchEngine engine(p, &stop);
    QStringList hits;
    engine.setHitHandler([&](const QString &h) {
        hits << h;
        if (hits.size() == 3)
            stop = true;
    });
    QCOMPARE(engine.RunSearch(), 3);
    QCOMPARE(hits.size(), 3);
}

void TSearchEngineTest::sameHitsAsGrep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("whole");
    QTest::newRow("cat") << "cat" << false << false;
    QTest::newRow("cat, whole") << "cat" << false << true;
    QTest::newRow("Cat, case, whole") << "Cat" << true << true;
    QTest::newRow("title") << "Title" << false << false;
    QTest::newRow("TITLE, case") << "TITLE" << true << false;
    QTest::newRow("café") << "café" << false << true;
    QTest::newRow("a, whole") << "a" << false << true;
    QTest::newRow("needle, whole") << "needle" << false << true;
    QTest::newRow("two words") << "cat sat" << false << true;
    QTest::newRow("absent") << "zebra" << false << false;
}

void TSearchEngineTest::sameHitsAsGrep()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, whole);
    TSearchParams p;
    p.startFolder = m_dir->path();
    p.text = text;
    p.caseSensitive = caseSensitive;
    p.wholeWords = whole;
    QStringList ours;
    for (const QString &hit : run(p))
        if (!QFileInfo(hit).isSymLink()) // grep -r skips links met on the way
            ours << hit;

    QStringList args{"-r", "-l", "-a", "-F", "-D", "skip", "--exclude=.*", "--exclude-dir=.*"};
    if (!caseSensitive)
        args << "-i";
    if (whole)
        args << "-w";
    args << "-e" << text << m_dir->path() + "/";
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    grep.setProcessEnvironment(env);
    grep.start("grep", args);
    QVERIFY(grep.waitForFinished(60000));
    QStringList theirs = QString::fromUtf8(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (QString &h : theirs)
        h = QDir::cleanPath(h);
    QVERIFY(text == "zebra" || !theirs.isEmpty());
    ours.sort();
    theirs.sort();
    QCOMPARE(ours, theirs);
}

QTEST_GUILESS_MAIN(TSearchEngineTest)
#include "tst_SearchEngine.moc"
