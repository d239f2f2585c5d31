// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileOp.h"

#include "filebrowser/FileCopy.h"

#include "PrivateMounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

// Answers the engine's questions from a script and records what it was asked.
class TScriptedQuestions : public TFileOpQuestions
{
public:
    TAnswer answer = anYes;
    QStringList asked;
    QStringList errors;
    int progressCalls = 0;
    int cancelAfter = -1; // UpdateProgress answers false from this call on
    std::function<void(qint64)> onProgress;

    TAnswer ConfirmReplace(const QString &, const QString &t) override { return note("replace " + t); }
    TAnswer ConfirmCreateFolder(const QString &f) override { return note("mkdir " + f); }
    TAnswer ConfirmDelete(const QString &p, bool toTrash) override
    {
        return note((toTrash ? "trash " : "delete ") + p);
    }
    TAnswer ConfirmDeleteWithoutTrash(const QString &p, const QString &) override { return note("notrash " + p); }
    void ShowError(const QString &text) override { errors << text; }
    void BeginProgress(const QString &, const QString &, qint64) override {}
    bool UpdateProgress(qint64 done) override
    {
        if (onProgress)
            onProgress(done);
        ++progressCalls;
        return cancelAfter < 0 || progressCalls <= cancelAfter;
    }
    void EndProgress() override {}
    bool ProgressTakesInput() const override { return false; }

private:
    TAnswer note(const QString &q)
    {
        asked << q;
        return answer;
    }
};

static bool writeFile(const QString &path, const QByteArray &data, int mode = 0644)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    f.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

static QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

static struct stat statOf(const QString &path)
{
    struct stat st
    {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

static bool setTimes(const QString &path, time_t sec, long nsec)
{
    const struct timespec t[2] = {{sec, nsec}, {sec, nsec}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, 0) == 0;
}

static QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

static QByteArray pattern(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 4093) & 0xff);
    return data;
}

class TFileOpTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void copyKeepsBytesTimesAndMode_data();
    void copyKeepsBytesTimesAndMode();
    void copyFolderTree();
    void collision_data();
    void collision();
    void moveAndRename_data();
    void moveAndRename();
    void moveAcrossVolumes();
    void sameFileIsNeverReplaced_data();
    void sameFileIsNeverReplaced();
    void folderIsNeverReplaced();
    void missingTargetFolder_data();
    void missingTargetFolder();
    void failuresNameFileAndReason_data();
    void failuresNameFileAndReason();
    void semicolonsStayInNames();
    void fullDiskLeavesNothing();
    void cancelledCopyLeavesNothing();
    void cancelledFolderCopyLeavesNothing();
    void killedCopyLeavesNothing_data();
    void killedCopyLeavesNothing();
    void foreignFilesSurviveAFailedCopy();
    void copyKeepsWhatCpKeeps_data();
    void copyKeepsWhatCpKeeps();
    void xattrsTheVolumeCannotHold();
    void deleteAsksAndDeletes();
    void deleteToTrash_data();
    void deleteToTrash();
    void unusableTrashAsks();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    bool run(TFileOp op, const QStringList &from, const QStringList &to, TFileOpFlags flags = {})
    {
        m_op.emplace();
        m_op->SetQuestions(&m_q);
        m_op->SetOperation(op);
        m_op->SetFlags(flags);
        m_op->SetFilesFromList(from);
        m_op->SetFilesToList(to);
        return m_op->Execute();
    }

    std::optional<QTemporaryDir> m_dir;
    std::optional<TFileOperation> m_op;
    TScriptedQuestions m_q;
};

void TFileOpTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_q = TScriptedQuestions();
    QVERIFY(QDir().mkpath(path("src")) && QDir().mkpath(path("dst")));
}

void TFileOpTest::copyKeepsBytesTimesAndMode_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("small") << qint64(1000);
    QTest::newRow("large, on the worker") << qint64(TFileOperation::ProgressThreshold + 12345);
}

void TFileOpTest::copyKeepsBytesTimesAndMode()
{
    QFETCH(qint64, size);
    const QByteArray data = pattern(size);
    QVERIFY(writeFile(path("src/a.htm"), data, 0640));
    QVERIFY(setTimes(path("src/a.htm"), 1000000000, 123456789));

    QVERIFY(run(foCopy, {path("src/a.htm")}, {path("dst/b.htm")}));
    QVERIFY(!m_op->OperationAborted());
    QCOMPARE(readFile(path("dst/b.htm")), data);
    const struct stat s = statOf(path("src/a.htm")), d = statOf(path("dst/b.htm"));
    QCOMPARE(d.st_mode & 07777, mode_t(0640));
    QCOMPARE(d.st_mtim.tv_sec, time_t(1000000000));
    QCOMPARE(d.st_mtim.tv_nsec, 123456789L);
    QCOMPARE(readFile(path("src/a.htm")), data);
    QCOMPARE(s.st_mtim.tv_sec, time_t(1000000000));
    QCOMPARE(entries(path("dst")), QStringList{"b.htm"});
    QVERIFY(m_q.errors.isEmpty());
}

void TFileOpTest::copyFolderTree()
{
    QVERIFY(QDir().mkpath(path("src/tree/sub")));
    QVERIFY(writeFile(path("src/tree/one.htm"), "1", 0600));
    QVERIFY(writeFile(path("src/tree/sub/two.htm"), "22"));
    QVERIFY(QFile::link("one.htm", path("src/tree/link")));
    QVERIFY(setTimes(path("src/tree/sub"), 1200000000, 0));

    QVERIFY(run(foCopy, {path("src/tree")}, {path("dst/tree")}));
    QCOMPARE(readFile(path("dst/tree/one.htm")), QByteArray("1"));
    QCOMPARE(readFile(path("dst/tree/sub/two.htm")), QByteArray("22"));
    QCOMPARE(QFile::symLinkTarget(path("dst/tree/link")), path("dst/tree/one.htm"));
    QCOMPARE(statOf(path("dst/tree/one.htm")).st_mode & 07777, mode_t(0600));
    QCOMPARE(statOf(path("dst/tree/sub")).st_mtim.tv_sec, time_t(1200000000));

    // Into itself would never end.
    QVERIFY(!run(foCopy, {path("src/tree")}, {path("src/tree/sub/tree")}));
    QVERIFY(!QFileInfo::exists(path("src/tree/sub/tree")));
}

void TFileOpTest::collision_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<QByteArray>("targetAfter");
    QTest::addColumn<QStringList>("filesAfter");
    QTest::addColumn<bool>("asked");
    const QStringList one{"a.htm"};
    QTest::newRow("declined") << 0 << int(TFileOpQuestions::anNo) << true << true << QByteArray("old") << one << true;
    QTest::newRow("cancelled") << 0 << int(TFileOpQuestions::anCancel) << false << true << QByteArray("old") << one
                               << true;
    QTest::newRow("replaced") << 0 << int(TFileOpQuestions::anYes) << true << false << QByteArray("new") << one << true;
    QTest::newRow("no confirmation") << int(fofNoConfirmation) << int(TFileOpQuestions::anNo) << true << false
                                     << QByteArray("new") << one << false;
    QTest::newRow("rename on collision") << int(fofRenameOnCollision) << int(TFileOpQuestions::anNo) << true << false
                                         << QByteArray("old") << QStringList{"a (2).htm", "a.htm"} << false;
}

void TFileOpTest::collision()
{
    QFETCH(int, flags);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, aborted);
    QFETCH(QByteArray, targetAfter);
    QFETCH(QStringList, filesAfter);
    QFETCH(bool, asked);
    QVERIFY(writeFile(path("src/a.htm"), "new"));
    QVERIFY(writeFile(path("dst/a.htm"), "old"));
    m_q.answer = TFileOpQuestions::TAnswer(answer);
    QCOMPARE(run(foCopy, {path("src/a.htm")}, {path("dst/a.htm")}, TFileOpFlags(flags)), result);
    QCOMPARE(m_op->OperationAborted(), aborted);
    QCOMPARE(readFile(path("dst/a.htm")), targetAfter);
    QCOMPARE(entries(path("dst")), filesAfter);
    QCOMPARE(m_q.asked.size(), asked ? 1 : 0);
    QCOMPARE(readFile(path("src/a.htm")), QByteArray("new"));
    if (filesAfter.size() > 1)
        QCOMPARE(readFile(path("dst/a (2).htm")), QByteArray("new"));
}

void TFileOpTest::moveAndRename_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("target");
    QTest::newRow("move") << int(foMove) << "dst/b.htm";
    QTest::newRow("rename") << int(foRename) << "src/b.htm";
    QTest::newRow("rename, case only") << int(foRename) << "src/A.htm";
}

void TFileOpTest::moveAndRename()
{
    QFETCH(int, op);
    QFETCH(QString, target);
    QVERIFY(writeFile(path("src/a.htm"), "page", 0604));
    QVERIFY(setTimes(path("src/a.htm"), 1100000000, 5));
    QVERIFY(run(TFileOp(op), {path("src/a.htm")}, {path(target)}));
    QVERIFY(!QFileInfo::exists(path("src/a.htm")));
    QCOMPARE(readFile(path(target)), QByteArray("page"));
    QCOMPARE(statOf(path(target)).st_mode & 07777, mode_t(0604));
    QCOMPARE(statOf(path(target)).st_mtim.tv_sec, time_t(1100000000));
}

void TFileOpTest::moveAcrossVolumes()
{
    // /dev/shm is a tmpfs of its own on Linux hosts and containers alike.
    QTemporaryDir other(QStringLiteral("/dev/shm/pagelens-test-XXXXXX"));
    QVERIFY(other.isValid());
    QVERIFY(statOf(other.path()).st_dev != statOf(m_dir->path()).st_dev);
    QVERIFY(writeFile(path("src/a.htm"), pattern(5000), 0640));
    QVERIFY(setTimes(path("src/a.htm"), 1000000000, 42));
    QVERIFY(QDir().mkpath(path("src/tree/sub")) && writeFile(path("src/tree/sub/x"), "x"));

    QVERIFY(run(foMove, {path("src/a.htm"), path("src/tree")}, {other.path()}));
    QVERIFY(!QFileInfo::exists(path("src/a.htm")) && !QFileInfo::exists(path("src/tree")));
    QCOMPARE(readFile(other.filePath("a.htm")), pattern(5000));
    QCOMPARE(statOf(other.filePath("a.htm")).st_mtim.tv_nsec, 42L);
    QCOMPARE(statOf(other.filePath("a.htm")).st_mode & 07777, mode_t(0640));
    QCOMPARE(readFile(other.filePath("tree/sub/x")), QByteArray("x"));

    // A rename never leaves its volume.
    QVERIFY(!run(foRename, {other.filePath("a.htm")}, {path("src/a.htm")}));
    QVERIFY(QFileInfo::exists(other.filePath("a.htm")));
    QVERIFY(m_q.errors.value(0).contains(other.filePath("a.htm")));
}

void TFileOpTest::sameFileIsNeverReplaced_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("target");
    QTest::newRow("copy onto itself") << int(foCopy) << "src/a.htm";
    QTest::newRow("copy onto a hard link") << int(foCopy) << "src/link.htm";
    QTest::newRow("move onto a hard link") << int(foMove) << "src/link.htm";
    QTest::newRow("move onto itself through ..") << int(foMove) << "dst/../src/a.htm";
}

void TFileOpTest::sameFileIsNeverReplaced()
{
    QFETCH(int, op);
    QFETCH(QString, target);
    QVERIFY(writeFile(path("src/a.htm"), "only copy"));
    QVERIFY(::link(QFile::encodeName(path("src/a.htm")), QFile::encodeName(path("src/link.htm"))) == 0);
    m_q.answer = TFileOpQuestions::anYes;
    QVERIFY(!run(TFileOp(op), {path("src/a.htm")}, {path(target)}));
    QVERIFY(m_q.asked.isEmpty());
    QCOMPARE(m_q.errors.size(), 1);
    QVERIFY(m_q.errors[0].contains("same file"));
    QCOMPARE(readFile(path("src/a.htm")), QByteArray("only copy"));
    QCOMPARE(readFile(path("src/link.htm")), QByteArray("only copy"));
}

void TFileOpTest::folderIsNeverReplaced()
{
    QVERIFY(writeFile(path("src/a.htm"), "file"));
    QVERIFY(QDir().mkpath(path("dst/a.htm")) && writeFile(path("dst/a.htm/inner"), "keep"));
    m_q.answer = TFileOpQuestions::anYes;
    for (TFileOp op : {foCopy, foMove}) {
        QVERIFY(!run(op, {path("src/a.htm")}, {path("dst/a.htm")}, fofNoConfirmation));
        QCOMPARE(readFile(path("dst/a.htm/inner")), QByteArray("keep"));
        QCOMPARE(readFile(path("src/a.htm")), QByteArray("file"));
        QVERIFY(m_q.errors.last().contains("folder"));
    }
}

void TFileOpTest::missingTargetFolder_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("created");
    QTest::addColumn<int>("questions");
    QTest::newRow("asked, yes") << 0 << int(TFileOpQuestions::anYes) << true << 1;
    QTest::newRow("asked, no") << 0 << int(TFileOpQuestions::anNo) << false << 1;
    QTest::newRow("no confirmation of folders") << int(fofNoConfirmMkDir) << int(TFileOpQuestions::anNo) << true << 0;
}

void TFileOpTest::missingTargetFolder()
{
    QFETCH(int, flags);
    QFETCH(int, answer);
    QFETCH(bool, created);
    QFETCH(int, questions);
    QVERIFY(writeFile(path("src/a.htm"), "x"));
    m_q.answer = TFileOpQuestions::TAnswer(answer);
    QVERIFY(run(foCopy, {path("src/a.htm")}, {path("dst/new/deeper/a.htm")}, TFileOpFlags(flags)));
    QCOMPARE(m_op->OperationAborted(), !created);
    QCOMPARE(m_q.asked.size(), questions);
    QCOMPARE(QFileInfo::exists(path("dst/new/deeper/a.htm")), created);
    QCOMPARE(QFileInfo::exists(path("dst/new")), created);
}

void TFileOpTest::failuresNameFileAndReason_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("reason");
    QTest::newRow("source deleted meanwhile") << int(foCopy) << "src/gone.htm"
                                              << "dst/gone.htm"
                                              << "No such file or directory";
    QTest::newRow("move of a deleted source") << int(foMove) << "src/gone.htm"
                                              << "dst/gone.htm"
                                              << "No such file or directory";
    QTest::newRow("destination under a file") << int(foCopy) << "src/a.htm"
                                              << "src/a.htm/b.htm"
                                              << "Not a directory";
    QTest::newRow("name too long") << int(foCopy) << "src/a.htm"
                                   << "dst/" + QString(300, 'n') << "File name too long";
    QTest::newRow("name is ..") << int(foRename) << "src/a.htm"
                                << "src/.."
                                << "Invalid argument";
    QTest::newRow("rename onto an existing file") << int(foRename) << "src/a.htm"
                                                  << "src/other.htm"
                                                  << "File exists";
    QTest::newRow("relative source") << int(foDelete) << "*a.htm"
                                     << ""
                                     << "not a full path";
    QTest::newRow("relative target") << int(foMove) << "src/a.htm"
                                     << "*b.htm"
                                     << "not a full path";
}

void TFileOpTest::failuresNameFileAndReason()
{
    QFETCH(int, op);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, reason);
    QVERIFY(writeFile(path("src/a.htm"), "keep"));
    QVERIFY(writeFile(path("src/other.htm"), "other"));
    const auto full = [this](const QString &p) { return p.startsWith('*') ? p.mid(1) : path(p); };
    m_q.answer = TFileOpQuestions::anYes;
    QVERIFY(!run(TFileOp(op), {full(from)}, to.isEmpty() ? QStringList() : QStringList{full(to)}));
    QCOMPARE(m_q.errors.size(), 1);
    QVERIFY2(m_q.errors[0].contains(full(to.startsWith('*') ? to : from)), qPrintable(m_q.errors[0]));
    QVERIFY2(m_q.errors[0].contains(reason), qPrintable(m_q.errors[0]));
    QCOMPARE(readFile(path("src/a.htm")), QByteArray("keep"));
    QCOMPARE(readFile(path("src/other.htm")), QByteArray("other"));
    QCOMPARE(entries(path("dst")), QStringList());
    QCOMPARE(entries(path("src")), (QStringList{"a.htm", "other.htm"}));
}

void TFileOpTest::semicolonsStayInNames()
{
    QVERIFY(writeFile(path("src/a;b.htm"), "both"));
    QVERIFY(writeFile(path("src/a"), "a"));
    QVERIFY(writeFile(path("b.htm"), "b"));
    QVERIFY(run(foDelete, {path("src/a;b.htm")}, {}, fofNoConfirmation));
    QVERIFY(!QFileInfo::exists(path("src/a;b.htm")));
    QCOMPARE(readFile(path("src/a")), QByteArray("a"));
    QCOMPARE(readFile(path("b.htm")), QByteArray("b"));

    // The ";" form still serves callers whose names hold none.
    TFileOperation op;
    op.SetFilesFrom("/x/a.htm;/y/b.htm");
    QCOMPARE(op.FilesFromList(), (QStringList{"/x/a.htm", "/y/b.htm"}));
    QCOMPARE(op.FilesFrom(), QString("/x/a.htm;/y/b.htm"));
}

void TFileOpTest::fullDiskLeavesNothing()
{
    // A file size limit makes writes fail the way a full volume does, as root too.
    const QByteArray data = pattern(300000);
    QVERIFY(writeFile(path("src/a.htm"), data));
    QVERIFY(writeFile(path("dst/a.htm"), "old"));
    struct rlimit old;
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool ok = run(foCopy, {path("src/a.htm")}, {path("dst/a.htm")}, fofNoConfirmation);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!ok);
    QCOMPARE(m_q.errors.size(), 1);
    QVERIFY2(m_q.errors[0].contains(path("dst/a.htm")) && m_q.errors[0].contains("File too large"),
             qPrintable(m_q.errors[0]));
    QCOMPARE(readFile(path("dst/a.htm")), QByteArray("old"));
    QCOMPARE(entries(path("dst")), QStringList{"a.htm"});
    QCOMPARE(readFile(path("src/a.htm")), data);
}

void TFileOpTest::cancelledCopyLeavesNothing()
{
    const QByteArray data = pattern(qint64(64) * 1024 * 1024);
    QVERIFY(writeFile(path("src/big.bin"), data));
    QVERIFY(writeFile(path("dst/big.bin"), "old"));
    m_q.cancelAfter = 0;
    QVERIFY(!run(foCopy, {path("src/big.bin")}, {path("dst/big.bin")}, fofNoConfirmation));
    QVERIFY(m_op->OperationAborted());
    QVERIFY(m_q.errors.isEmpty());
    QCOMPARE(readFile(path("dst/big.bin")), QByteArray("old"));
    QCOMPARE(entries(path("dst")), QStringList{"big.bin"});
    QCOMPARE(readFile(path("src/big.bin")), data);
}

// Every regular file under `folder` by its path relative to it.
static QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

void TFileOpTest::cancelledFolderCopyLeavesNothing()
{
    // Cancelled at the first report, wherever the worker is by then: nothing
    // of the copy stays, and the folder beside it is untouched.
    QVERIFY(QDir().mkpath(path("src/tree/sub")));
    QVERIFY(writeFile(path("src/tree/a.txt"), "a"));
    QVERIFY(writeFile(path("src/tree/sub/big.bin"), pattern(TFileOperation::ProgressThreshold * 3)));
    QVERIFY(writeFile(path("dst/neighbour.txt"), "stays"));
    m_q.cancelAfter = 0;
    QVERIFY(!run(foCopy, {path("src/tree")}, {path("dst/tree")}, fofNoConfirmation));
    QVERIFY(m_op->OperationAborted());
    QVERIFY2(m_q.errors.isEmpty(), qPrintable(m_q.errors.join('\n')));
    QCOMPARE(entries(path("dst")), QStringList{"neighbour.txt"});
    QCOMPARE(filesUnder(path("src/tree")), (QStringList{"a.txt", "sub/big.bin"}));
}

// Child mode: runs `op` (copy or move) of argv[3] to argv[4]; once 8 MiB of
// big.bin are written it prints a line and waits to be killed.
static int copyChild(const QString &operation, const QString &from, const QString &to)
{
    TScriptedQuestions q;
    TFileCopy::SetBlockObserver([](const QString &target, qint64 written) {
        if (target.endsWith(QLatin1String("/big.bin")) && written >= 8 * 1024 * 1024) {
            std::fputs("midway\n", stdout);
            std::fflush(stdout);
            for (;;)
                ::pause(); // until the test's SIGKILL
        }
    });
    TFileOperation op;
    op.SetQuestions(&q);
    op.SetOperation(operation == QLatin1String("move") ? foMove : foCopy);
    op.SetFlags(fofNoConfirmation);
    op.SetFilesFromList({from});
    op.SetFilesToList({to});
    return op.Execute() ? 0 : 1;
}

void TFileOpTest::killedCopyLeavesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("otherVolume");
    QTest::newRow("file over an old one") << "copy" << false << false;
    QTest::newRow("folder") << "copy" << true << false;
    QTest::newRow("folder moved to another volume") << "move" << true << true;
}

void TFileOpTest::killedCopyLeavesNothing()
{
    QFETCH(QString, op);
    QFETCH(bool, folder);
    QFETCH(bool, otherVolume);
    // /dev/shm is a tmpfs of its own on Linux hosts and containers alike.
    std::optional<QTemporaryDir> other;
    if (otherVolume)
        other.emplace(QStringLiteral("/dev/shm/pagelens-test-XXXXXX"));
    const QString dst = other ? other->path() : path("dst");
    const QByteArray big = pattern(qint64(24) * 1024 * 1024);
    QString from = path("src/big.bin"), to = dst + "/big.bin";
    if (folder) {
        QVERIFY(QDir().mkpath(path("src/tree/sub")));
        QVERIFY(writeFile(path("src/tree/a.txt"), "first, whole"));
        QVERIFY(writeFile(path("src/tree/sub/big.bin"), big));
        QVERIFY(writeFile(path("src/tree/sub/z.txt"), "after"));
        from = path("src/tree");
        to = dst + "/tree";
    } else {
        QVERIFY(writeFile(from, big));
        QVERIFY(writeFile(to, "old", 0600));
        QVERIFY(setTimes(to, 1000000000, 0));
    }

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--copy-child", op, from, to});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readAll(), QByteArray("midway\n"));
    QCOMPARE(child.state(), QProcess::Running);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    if (!folder) {
        QCOMPARE(entries(dst), QStringList{"big.bin"});
        QCOMPARE(readFile(to), QByteArray("old"));
        QCOMPARE(statOf(to).st_mode & 07777, mode_t(0600));
        QCOMPARE(statOf(to).st_mtim.tv_sec, time_t(1000000000));
        return;
    }
    // Nothing under the real name; what there is says it is unfinished, and
    // every file inside it that has its own name is whole.
    const QStringList left = entries(dst);
    QCOMPARE(left.size(), 1);
    QVERIFY2(left[0].startsWith(TFileCopy::PartialPrefix), qPrintable(left[0]));
    const QString partial = dst + "/" + left[0];
    for (const QString &file : filesUnder(partial)) {
        if (QFileInfo(file).fileName().startsWith(TFileCopy::PartialPrefix))
            continue;
        QVERIFY2(file != "sub/big.bin", "the unfinished file has its name");
        QCOMPARE(readFile(partial + "/" + file), readFile(path("src/tree/" + file)));
    }
    // The source of the move is untouched.
    QCOMPARE(filesUnder(path("src/tree")), (QStringList{"a.txt", "sub/big.bin", "sub/z.txt"}));
    QCOMPARE(readFile(path("src/tree/sub/big.bin")), big);
}

void TFileOpTest::foreignFilesSurviveAFailedCopy()
{
    // Another program writes into the new folder while the copy runs, and a
    // source file vanishes before its turn: the copy fails and takes back
    // what it made, but not that program's file or the folders holding it.
    QVERIFY(QDir().mkpath(path("src/tree/c/a5")));
    QVERIFY(writeFile(path("src/tree/a.txt"), "a"));
    QVERIFY(writeFile(path("src/tree/c/a5/x.bin"), pattern(100000)));
    QVERIFY(writeFile(path("src/tree/c/b.txt"), "b"));
    QVERIFY(writeFile(path("src/tree/z.txt"), "z"));
    QString precious;
    TFileCopy::SetBlockObserver([&](const QString &target, qint64) {
        if (!precious.isEmpty() || !target.endsWith(QLatin1String("/c/a5/x.bin")))
            return;
        precious = QFileInfo(target).path() + "/precious.txt";
        writeFile(precious, "not the copy's");
        QFile::remove(path("src/tree/z.txt"));
    });
    const bool ok = run(foCopy, {path("src/tree")}, {path("dst/tree")}, fofNoConfirmation);
    TFileCopy::SetBlockObserver({});
    QVERIFY(!ok);
    QVERIFY(!precious.isEmpty());
    QCOMPARE(readFile(precious), QByteArray("not the copy's"));
    const QStringList left = entries(path("dst"));
    QCOMPARE(left.size(), 1);
    QCOMPARE(filesUnder(path("dst")), QStringList{left[0] + "/c/a5/precious.txt"});
    // Nothing else of the copy is left in the folders kept for it.
    QCOMPARE(entries(path("dst/" + left[0])), QStringList{"c"});
    QCOMPARE(entries(path("dst/" + left[0] + "/c")), QStringList{"a5"});
    QCOMPARE(m_q.errors.size(), 1);
    QVERIFY2(m_q.errors[0].contains(path("src/tree/z.txt")) && m_q.errors[0].contains("No such file")
                 && m_q.errors[0].contains(path("dst/" + left[0] + "/c/a5")),
             qPrintable(m_q.errors[0]));
}

// The extended attributes of an entry, name=value, sorted.
static QStringList xattrsOf(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    QByteArray names(65536, 0);
    const ssize_t n = ::llistxattr(p.constData(), names.data(), size_t(names.size()));
    QStringList out;
    for (const char *name = names.constData(); n > 0 && name < names.constData() + n; name += strlen(name) + 1) {
        QByteArray value(65536, 0);
        const ssize_t v = ::lgetxattr(p.constData(), name, value.data(), size_t(value.size()));
        out << QString::fromUtf8(name) + "=" + QString::fromUtf8(value.left(qMax<ssize_t>(v, 0)));
    }
    out.sort();
    return out;
}

static QByteArray linkText(const QString &path)
{
    QByteArray text(4096, 0);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
    return text.left(qMax<ssize_t>(n, 0));
}

// Whether this folder's volume holds user attributes.
static bool holdsUserXattrs(const QString &folder)
{
    const QString probe = folder + "/.xattr-probe";
    if (!writeFile(probe, ""))
        return false;
    const bool ok = ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return ok;
}

// Every entry under `folder` (and "." for itself), by relative path.
static QStringList treeOf(const QString &folder)
{
    QStringList names{"."};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Gives the user back the right to delete read-only folders a case made.
struct TWritableAgain
{
    QString folder;
    ~TWritableAgain()
    {
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            ::chmod(QFile::encodeName(it.next()).constData(), 0755);
    }
};

void TFileOpTest::copyKeepsWhatCpKeeps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("socket") << "socket";
    QTest::newRow("device node") << "device";
    QTest::newRow("sparse file") << "sparse";
    QTest::newRow("extended attributes") << "xattr";
    QTest::newRow("links with old times") << "links";
    QTest::newRow("read-only file") << "readonly";
    QTest::newRow("nested read-only folders") << "nested";
}

void TFileOpTest::copyKeepsWhatCpKeeps()
{
    // Each row puts one kind of entry into a tree; the tree is copied by the
    // engine and by `cp -a`, and the two copies must agree entry by entry.
    QFETCH(QString, kind);
    const TWritableAgain writable{m_dir->path()};
    const QString tree = path("src/tree");
    QVERIFY(QDir().mkpath(tree));
    QVERIFY(writeFile(tree + "/plain.txt", "plain"));
    auto at = [&](const QString &name) { return QFile::encodeName(tree + "/" + name); };
    bool xattrsHeld = true;
    if (kind == "fifo") {
        QVERIFY(::mkfifo(at("fifo").constData(), 0640) == 0);
    } else if (kind == "socket") {
        QVERIFY(::mknod(at("sock").constData(), S_IFSOCK | 0755, 0) == 0);
    } else if (kind == "device") {
        if (::geteuid() != 0) {
            // Without the right to make devices: a device is left out, named,
            // and the copy of the rest goes on.
            QVERIFY(!run(foCopy, {"/dev/null", tree}, {path("dst")}, fofNoConfirmation));
            QCOMPARE(entries(path("dst")), QStringList{"tree"});
            QCOMPARE(m_q.errors.size(), 1);
            QVERIFY2(m_q.errors[0].contains("'/dev/null' (Operation not permitted)"), qPrintable(m_q.errors[0]));
            return;
        }
        QVERIFY(::mknod(at("null").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
    } else if (kind == "sparse") {
        QFile f(tree + "/sparse.bin");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(100) * 1024 * 1024));
        QVERIFY(f.seek(qint64(50) * 1024 * 1024) && f.write(pattern(8192)) == 8192);
        f.close();
        QVERIFY(statOf(tree + "/sparse.bin").st_blocks * 512 < 1024 * 1024);
    } else if (kind == "xattr") {
        QVERIFY(::setxattr(at("plain.txt").constData(), "user.origin", "web", 3, 0) == 0);
        QVERIFY(::setxattr(QFile::encodeName(tree).constData(), "user.folder", "kept", 4, 0) == 0);
        xattrsHeld = holdsUserXattrs(path("dst"));
    } else if (kind == "links") {
        QVERIFY(QFile::link("plain.txt", tree + "/link"));
        QVERIFY(QFile::link("/nowhere/at/all", tree + "/dangling"));
        // Reading a link updates its access time unless that time lies ahead
        // of its change time (relatime): an hour ahead, both copies see the same.
        const struct timespec t[2] = {{time(nullptr) + 3600, 5}, {900000000, 7}};
        QVERIFY(::utimensat(AT_FDCWD, at("link").constData(), t, AT_SYMLINK_NOFOLLOW) == 0);
        QVERIFY(::utimensat(AT_FDCWD, at("dangling").constData(), t, AT_SYMLINK_NOFOLLOW) == 0);
    } else if (kind == "readonly") {
        QVERIFY(writeFile(tree + "/ro.txt", "read only", 0444));
        QVERIFY(setTimes(tree + "/ro.txt", 1100000000, 9));
    } else if (kind == "nested") {
        QVERIFY(QDir().mkpath(tree + "/a/b/c"));
        QVERIFY(writeFile(tree + "/a/b/c/deep.txt", "deep", 0600));
        QVERIFY(setTimes(tree + "/a/b/c", 1000000000, 1));
        QVERIFY(::chmod(at("a/b").constData(), 0555) == 0);
        QVERIFY(setTimes(tree + "/a/b", 1000000000, 2));
    }
    QVERIFY(setTimes(tree, 1000000000, 3));

    const bool ok = run(foCopy, {tree}, {path("dst/ours")}, fofNoConfirmation);
    QProcess cp;
    cp.start("cp", {"-a", tree, path("dst/cp")});
    QVERIFY(cp.waitForFinished(60000));
    QCOMPARE(cp.exitCode(), 0);
    QVERIFY2(ok, qPrintable(m_q.errors.join('\n')));
    if (xattrsHeld) {
        QVERIFY2(m_q.errors.isEmpty(), qPrintable(m_q.errors.join('\n')));
    } else {
        // The volume cannot hold them: said once, and the copy is still whole.
        QCOMPARE(m_q.errors.size(), 1);
        QVERIFY2(m_q.errors[0].contains("cannot hold extended attributes: those of 2 item(s) were not kept"),
                 qPrintable(m_q.errors[0]));
    }

    const QStringList names = treeOf(path("dst/cp"));
    QVERIFY(names.size() >= 2);
    QCOMPARE(treeOf(path("dst/ours")), names);
    for (const QString &name : names) {
        const QString ours = path("dst/ours/" + name), theirs = path("dst/cp/" + name);
        const struct stat o = statOf(ours), c = statOf(theirs);
        QCOMPARE(o.st_mode, c.st_mode);
        QCOMPARE(o.st_uid, c.st_uid);
        QCOMPARE(o.st_gid, c.st_gid);
        QCOMPARE(o.st_rdev, c.st_rdev);
        QCOMPARE(o.st_size, c.st_size);
        QCOMPARE(o.st_mtim.tv_sec, c.st_mtim.tv_sec);
        QCOMPARE(o.st_mtim.tv_nsec, c.st_mtim.tv_nsec);
        if (S_ISLNK(o.st_mode)) {
            QCOMPARE(o.st_atim.tv_nsec, c.st_atim.tv_nsec);
            QCOMPARE(linkText(ours), linkText(theirs));
        }
        if (S_ISREG(o.st_mode)) {
            QCOMPARE(readFile(ours), readFile(theirs));
            // Holes stay holes: no more blocks than cp's copy (and one block of slack).
            QVERIFY2(o.st_blocks <= c.st_blocks + 8,
                     qPrintable(QString("%1: %2 > %3 blocks").arg(name).arg(o.st_blocks).arg(c.st_blocks)));
        }
        QCOMPARE(xattrsOf(ours), xattrsHeld ? xattrsOf(theirs) : QStringList());
    }
    if (kind == "xattr" && xattrsHeld) {
        QCOMPARE(xattrsOf(path("dst/ours/plain.txt")), QStringList{"user.origin=web"});
        QCOMPARE(xattrsOf(path("dst/ours")), QStringList{"user.folder=kept"});
    }
    if (kind == "sparse")
        QVERIFY(statOf(path("dst/ours/sparse.bin")).st_blocks * 512 < 1024 * 1024);
    if (kind == "links")
        QCOMPARE(statOf(path("dst/ours/link")).st_mtim.tv_sec, time_t(900000000));
}

// Private-mount case: copies a tree with extended attributes onto a ramfs,
// which holds none, in the folder argv[3].
static int xattrsNotHeldCase(const QString &root)
{
    auto check = [](bool ok, const char *what) {
        if (!ok)
            std::fprintf(stderr, "failed: %s\n", what);
        return ok;
    };
    const QByteArray vol = QFile::encodeName(root + "/vol");
    if (!check(QDir().mkpath(root + "/src/tree") && QDir().mkpath(root + "/vol"), "fixture")
        || !check(writeFile(root + "/src/tree/a.txt", "attributed"), "fixture")
        || !check(::setxattr(QFile::encodeName(root + "/src/tree/a.txt").constData(), "user.a", "1", 1, 0) == 0,
                  "xattr on the source file")
        || !check(::setxattr(QFile::encodeName(root + "/src/tree").constData(), "user.b", "2", 1, 0) == 0,
                  "xattr on the source folder")
        || !check(::mount("pagelens-test", vol.constData(), "ramfs", 0, "mode=0755") == 0, "ramfs mount"))
        return 1;
    TScriptedQuestions q;
    TFileOperation op;
    op.SetQuestions(&q);
    op.SetOperation(foCopy);
    op.SetFlags(fofNoConfirmation);
    op.SetFilesFromList({root + "/src/tree"});
    op.SetFilesToList({root + "/vol/tree"});
    const bool ok = op.Execute();
    std::fprintf(stderr, "%s\n", qPrintable(q.errors.join('\n')));
    const bool good =
        check(ok, "the copy succeeds") && check(q.errors.size() == 1, "one message")
        && check(q.errors.value(0).contains("The volume of '" + root + "/vol/tree'"), "message names the volume")
        && check(q.errors.value(0).contains("cannot hold extended attributes: those of 2 item(s) were not kept"),
                 "message says what was not kept")
        && check(readFile(root + "/vol/tree/a.txt") == "attributed", "the file is copied")
        && check(xattrsOf(root + "/vol/tree/a.txt").isEmpty(), "no attributes on ramfs");
    ::umount(vol.constData());
    return good ? 0 : 1;
}

void TFileOpTest::xattrsTheVolumeCannotHold()
{
    // The other half of the attributes row: a volume without them (ramfs)
    // gets the copy and one message saying what was not kept.
    PRIVATE_MOUNTS_CASE(QStringLiteral("xattrsNotHeld"), {m_dir->path()});
}

void TFileOpTest::deleteAsksAndDeletes()
{
    QVERIFY(writeFile(path("src/a.htm"), "a"));
    m_q.answer = TFileOpQuestions::anNo;
    QVERIFY(run(foDelete, {path("src/a.htm")}, {}));
    QVERIFY(m_op->OperationAborted());
    QCOMPARE(m_q.asked, QStringList{"delete " + path("src/a.htm")});
    QVERIFY(QFileInfo::exists(path("src/a.htm")));

    m_q.answer = TFileOpQuestions::anYes;
    QVERIFY(run(foDelete, {path("src/a.htm")}, {}));
    QVERIFY(!m_op->OperationAborted());
    QVERIFY(!QFileInfo::exists(path("src/a.htm")));
}

void TFileOpTest::deleteToTrash_data()
{
    QTest::addColumn<bool>("freshHome");
    QTest::newRow("data folder exists") << false;
    QTest::newRow("fresh home without a data folder") << true;
}

void TFileOpTest::deleteToTrash()
{
    QFETCH(bool, freshHome);
    const QString dataHome = path("home/.local/share");
    if (!freshHome)
        QVERIFY(QDir().mkpath(dataHome));
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const QString oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(path("src"))); // the folder being browsed
    QVERIFY(writeFile(path("src/a b.htm"), "trash me", 0640));
    QVERIFY(writeFile(path("src/keep.htm"), "keep"));

    m_q.answer = TFileOpQuestions::anYes;
    const bool ok = run(foDelete, {path("src/a b.htm")}, {}, fofAllowUndo);
    QDir::setCurrent(oldCwd);
    qputenv("XDG_DATA_HOME", oldData);
    QVERIFY(ok);
    QVERIFY(!m_op->OperationAborted());
    QCOMPARE(m_q.asked, QStringList{"trash " + path("src/a b.htm")});
    QCOMPARE(entries(path("src")), QStringList{"keep.htm"}); // nothing new here

    const QString trashed = dataHome + "/Trash/files/a b.htm";
    QCOMPARE(readFile(trashed), QByteArray("trash me"));
    QSettings info(dataHome + "/Trash/info/a b.htm.trashinfo", QSettings::IniFormat);
    const QString original = QUrl::fromPercentEncoding(info.value("Trash Info/Path").toByteArray());
    QCOMPARE(original, path("src/a b.htm"));

    // Restoring is a move back to the recorded place.
    QVERIFY(run(foMove, {trashed}, {original}));
    QCOMPARE(readFile(path("src/a b.htm")), QByteArray("trash me"));
    QCOMPARE(statOf(path("src/a b.htm")).st_mode & 07777, mode_t(0640));
}

void TFileOpTest::unusableTrashAsks()
{
    // A data folder that cannot exist: the home trash cannot be made for a file
    // of its device, so the question is asked and nothing is left behind in
    // the browsed folder (Qt's own trash would have made "./files/" there).
    QVERIFY(writeFile(path("blocker"), "file"));
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("blocker/share")));
    const QString oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(path("src")));
    QVERIFY(writeFile(path("src/a.htm"), "still here"));

    m_q.answer = TFileOpQuestions::anNo;
    const bool declined = run(foDelete, {path("src/a.htm")}, {}, fofAllowUndo | fofNoConfirmation);
    const bool declinedAborted = m_op->OperationAborted();
    const QStringList asked = m_q.asked;
    const QStringList afterDecline = entries(path("src"));
    m_q.answer = TFileOpQuestions::anYes;
    const bool accepted = run(foDelete, {path("src/a.htm")}, {}, fofAllowUndo | fofNoConfirmation);
    QDir::setCurrent(oldCwd);
    qputenv("XDG_DATA_HOME", oldData);

    QVERIFY(declined);
    QVERIFY(declinedAborted);
    QCOMPARE(asked, QStringList{"notrash " + path("src/a.htm")});
    QCOMPARE(afterDecline, QStringList{"a.htm"});
    QVERIFY(accepted);
    QCOMPARE(entries(path("src")), QStringList());
}

int main(int argc, char **argv)
{
    if (const int code = privatemounts::runCaseIfChild(argc, argv, {{"xattrsNotHeld", xattrsNotHeldCase}}); code >= 0)
        return code;
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--copy-child")
        return copyChild(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]), QFile::decodeName(argv[4]));
    TFileOpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FileOp.moc"
