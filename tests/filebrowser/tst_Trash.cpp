// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/Trash.h"

#include "PrivateMounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <optional>

#include <ftw.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeBytes(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

QByteArray readBytes(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<unreadable>";
    return f.readAll();
}

bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

mode_t modeOf(const QByteArray &path)
{
    struct stat st
    {};
    ::lstat(path.constData(), &st);
    return st.st_mode;
}

QByteArray uidText()
{
    return QByteArray::number(::getuid());
}

// QTemporaryDir removes by decoded names and so leaves names that are not UTF-8.
void removeTree(const QString &root)
{
    auto removeOne = [](const char *path, const struct stat *, int, struct FTW *) {
        ::remove(path);
        return 0; // keep going past what cannot go
    };
    ::nftw(QFile::encodeName(root).constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

// The Path and DeletionDate lines of an info file, exactly as written.
QByteArray infoValue(const QByteArray &infoFile, const QByteArray &key)
{
    for (const QByteArray &line : readBytes(infoFile).split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return "<none>";
}

// GLib's own readers: its key file parser and its URI unescaping, as the
// desktop's trash view uses them. Prints the restored path in hex for each
// info file given (in hex) with its top folder.
const char *const glibReader = R"(
import sys, gi
gi.require_version('GLib', '2.0')
from gi.repository import GLib
for arg in sys.argv[1:]:
    info, top = (bytes.fromhex(x) for x in arg.split(':'))
    kf = GLib.KeyFile()
    kf.load_from_bytes(GLib.Bytes.new(open(info, 'rb').read()), GLib.KeyFileFlags.NONE)
    keys = kf.get_keys('Trash Info')[0]
    path = GLib.Uri.unescape_bytes(kf.get_string('Trash Info', 'Path'), -1, None).get_data()
    if not path.startswith(b'/'):
        path = top + b'/' + path
    date = GLib.DateTime.new_from_iso8601(kf.get_string('Trash Info', 'DeletionDate'), GLib.TimeZone.new_local())
    print(path.hex(), len(keys), 'dated' if date else 'undated')
)";

// A Python that has GLib's binding, or empty.
QString pythonWithGlib()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        if (python.isEmpty() || !QFileInfo(python).isExecutable())
            continue;
        QProcess p;
        p.start(python, {"-c", "import gi; gi.require_version('GLib', '2.0'); from gi.repository import GLib"});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

} // namespace

class TTrashTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void escapesPath_data();
    void escapesPath();
    void homeTrashKeepsEveryName_data();
    void homeTrashKeepsEveryName();
    void collisionsTakeAnotherName();
    void topFolderTrash_data();
    void topFolderTrash();
    void unusableTrashMovesNothing_data();
    void unusableTrashMovesNothing();
    void glibReadsTheEntriesBack();
    void mountPointFromTheTable();
    void otherVolumeGetsItsOwnTrash();
    void interruptedRunsLeaveNoEntry();

private:
    QByteArray at(const QByteArray &rel) const { return QFile::encodeName(m_root) + '/' + rel; }
    // A top folder of a volume other than the data folder's: /proc never holds
    // the test's files, so only the top folder's trash can take them.
    TTrashPlaces topPlaces() const
    {
        TTrashPlaces places;
        places.dataHome = "/proc";
        QByteArray top = QFile::encodeName(m_root);
        places.mountPointOf = [top](const QByteArray &) { return top; };
        return places;
    }

    std::optional<QTemporaryDir> m_dir;
    QString m_root;
    QByteArray m_oldDataHome;
};

void TTrashTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_root = QFileInfo(m_dir->path()).canonicalFilePath();
    QVERIFY(QDir(m_root).mkpath("src/deep"));
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", at("home/share")); // made by the first trashing
}

void TTrashTest::cleanup()
{
    qputenv("XDG_DATA_HOME", m_oldDataHome);
    removeTree(m_dir->path());
}

void TTrashTest::escapesPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("plain") << QByteArray("/web/index.htm") << QByteArray("/web/index.htm");
    QTest::newRow("unreserved marks stay") << QByteArray("/a-b_c.d!e~f*g'h(i)") << QByteArray("/a-b_c.d!e~f*g'h(i)");
    QTest::newRow("percent and blank") << QByteArray("/pct%20x.htm") << QByteArray("/pct%2520x.htm");
    QTest::newRow("newline") << QByteArray("/new\nline.htm") << QByteArray("/new%0Aline.htm");
    QTest::newRow("reserved characters") << QByteArray("/a#b?c;d=e&f+g") << QByteArray("/a%23b%3Fc%3Bd%3De%26f%2Bg");
    QTest::newRow("UTF-8") << QByteArray("/\xc3\xbc.htm") << QByteArray("/%C3%BC.htm");
    QTest::newRow("not UTF-8") << QByteArray("/\xff\xfe.htm") << QByteArray("/%FF%FE.htm");
    QTest::newRow("backslash and brackets") << QByteArray("/a\\b[c]") << QByteArray("/a%5Cb%5Bc%5D");
}

void TTrashTest::escapesPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, escaped);
    QCOMPARE(Trash::EscapePath(path), escaped);
    QCOMPARE(Trash::UnescapePath(escaped), path);
}

void TTrashTest::homeTrashKeepsEveryName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("newline") << QByteArray("new\nline.htm");
    QTest::newRow("escape look-alike") << QByteArray("pct%20x.htm");
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe.htm");
    QTest::newRow("longest name") << QByteArray(NAME_MAX - 4, 'n') + ".htm";
}

void TTrashTest::homeTrashKeepsEveryName()
{
    QFETCH(QByteArray, name);
    const QByteArray file = at("src/deep/") + name;
    QVERIFY(writeBytes(file, "trash me"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const TTrashResult r = Trash::MoveToTrash(file);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY2(r.ok, qPrintable(r.reason));
    QVERIFY(!exists(file));

    // The entry is written before the move and names the file's place absolutely.
    const QByteArray trash = at("home/share/Trash");
    QVERIFY(r.trashedFile.startsWith(trash + "/files/"));
    QCOMPARE(readBytes(r.trashedFile), QByteArray("trash me"));
    const QByteArray entry = r.trashedFile.mid(trash.size() + 7);
    QCOMPARE(r.infoFile, trash + "/info/" + entry + ".trashinfo");
    QVERIFY(entry.size() + 10 <= NAME_MAX);
    QVERIFY(name.startsWith(entry));
    QCOMPARE(readBytes(r.infoFile).left(13), QByteArray("[Trash Info]\n"));
    QCOMPARE(Trash::UnescapePath(infoValue(r.infoFile, "Path")), file);
    QVERIFY(!infoValue(r.infoFile, "Path").contains('\n'));
    const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(infoValue(r.infoFile, "DeletionDate")),
                                                    QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    QVERIFY(deleted >= before && deleted <= after);
    QCOMPARE(modeOf(trash) & 07777, mode_t(0700));
}

void TTrashTest::collisionsTakeAnotherName()
{
    QVERIFY(QDir(m_root).mkpath("other"));
    QVERIFY(writeBytes(at("src/a.htm"), "first"));
    QVERIFY(writeBytes(at("other/a.htm"), "second"));
    QVERIFY(writeBytes(at("src/deep/a.htm"), "third"));
    const TTrashResult first = Trash::MoveToTrash(at("src/a.htm"));
    QVERIFY2(first.ok, qPrintable(first.reason));
    // A file in files/ without its entry holds a name too, and is never replaced.
    QVERIFY(writeBytes(at("home/share/Trash/files/a.htm.2"), "orphan"));
    const TTrashResult second = Trash::MoveToTrash(at("other/a.htm"));
    QVERIFY2(second.ok, qPrintable(second.reason));
    const TTrashResult third = Trash::MoveToTrash(at("src/deep/a.htm") + "/");
    QVERIFY2(third.ok, qPrintable(third.reason));

    QCOMPARE(first.trashedFile, at("home/share/Trash/files/a.htm"));
    QCOMPARE(second.trashedFile, at("home/share/Trash/files/a.htm.3"));
    QCOMPARE(third.trashedFile, at("home/share/Trash/files/a.htm.4"));
    QCOMPARE(readBytes(at("home/share/Trash/files/a.htm.2")), QByteArray("orphan"));
    QVERIFY(!exists(at("home/share/Trash/info/a.htm.2.trashinfo")));
    QCOMPARE(readBytes(second.trashedFile), QByteArray("second"));
    QCOMPARE(Trash::UnescapePath(infoValue(second.infoFile, "Path")), at("other/a.htm"));
    QCOMPARE(Trash::UnescapePath(infoValue(third.infoFile, "Path")), at("src/deep/a.htm"));
}

void TTrashTest::topFolderTrash_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("trash");
    const QByteArray own = ".Trash-" + uidText();
    const QByteArray shared = ".Trash/" + uidText();
    QTest::newRow("none yet: .Trash-uid is made") << "" << own;
    QTest::newRow("sticky .Trash: its uid folder") << "mkdir .Trash && chmod 1777 .Trash" << shared;
    QTest::newRow(".Trash without the sticky bit is not used") << "mkdir -m 0777 .Trash" << own;
    QTest::newRow(".Trash as a link is not used") << "mkdir -m 1777 real && ln -s real .Trash" << own;
    QTest::newRow("sticky .Trash with a link as uid folder")
        << "mkdir -m 1777 .Trash real && ln -s ../real .Trash/" + QString::fromLatin1(uidText()) << own;
    QTest::newRow("existing .Trash-uid") << "mkdir -m 0700 " + QString::fromLatin1(own) << own;
}

void TTrashTest::topFolderTrash()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, trash);
    if (!setup.isEmpty()) {
        QProcess sh;
        sh.setWorkingDirectory(m_root);
        sh.start("/bin/sh", {"-c", setup});
        QVERIFY(sh.waitForFinished(60000) && sh.exitCode() == 0);
    }
    QVERIFY(writeBytes(at("src/deep/pct%20x.htm"), "on the volume"));
    const TTrashResult r = Trash::MoveToTrash(at("src/deep/pct%20x.htm"), topPlaces());
    QVERIFY2(r.ok, qPrintable(r.reason));
    QCOMPARE(r.trashedFile, at(trash + "/files/pct%20x.htm"));
    QCOMPARE(r.infoFile, at(trash + "/info/pct%20x.htm.trashinfo"));
    QCOMPARE(readBytes(r.trashedFile), QByteArray("on the volume"));
    // Relative to the top folder, so the entry stays true wherever the volume is mounted.
    QCOMPARE(infoValue(r.infoFile, "Path"), QByteArray("src/deep/pct%2520x.htm"));
    QVERIFY(S_ISDIR(modeOf(at(trash))) && !S_ISLNK(modeOf(at(trash))));
    QCOMPARE(modeOf(at(trash)) & 07777, mode_t(0700));
    QVERIFY(!exists(at("home"))); // the home trash was never touched
}

void TTrashTest::unusableTrashMovesNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("top");
    QTest::addColumn<QString>("reason");
    QTest::newRow(".Trash-uid is a link")
        << "mkdir -m 0700 elsewhere && ln -s elsewhere .Trash-" + QString::fromLatin1(uidText()) << true
        << "is not a trash folder of this user";
    QTest::newRow(".Trash-uid is a file")
        << "touch .Trash-" + QString::fromLatin1(uidText()) << true << "is not a trash folder of this user";
    QTest::newRow("data folder cannot be made") << "touch home" << false << "cannot be made: Not a directory";
    QTest::newRow("already in the trash")
        << "mkdir -p home/share/Trash/files && touch home/share/Trash/files/x.htm" << false << "in the trash already";
}

void TTrashTest::unusableTrashMovesNothing()
{
    QFETCH(QString, setup);
    QFETCH(bool, top);
    QFETCH(QString, reason);
    QProcess sh;
    sh.setWorkingDirectory(m_root);
    sh.start("/bin/sh", {"-c", setup});
    QVERIFY(sh.waitForFinished(60000) && sh.exitCode() == 0);
    const QByteArray file = setup.contains("files/x.htm") ? at("home/share/Trash/files/x.htm") : at("src/x.htm");
    QVERIFY(writeBytes(file, "stays"));
    const QStringList before = QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const TTrashResult r = top ? Trash::MoveToTrash(file, topPlaces()) : Trash::MoveToTrash(file);
    QVERIFY(!r.ok);
    QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
    QCOMPARE(readBytes(file), QByteArray("stays"));
    QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TTrashTest::glibReadsTheEntriesBack()
{
    const QString python = pythonWithGlib();
    if (python.isEmpty())
        QSKIP("GLib's Python binding (python3-gi) is missing: scripts/install-deps installs it");
    const QList<QByteArray> names = {"new\nline.htm", "pct%20x.htm", "\xff\xfe.htm", "\xc3\xbc [1]#.htm"};
    QStringList args;
    QStringList expected;
    for (const bool inTop : {false, true}) {
        for (const QByteArray &name : names) {
            const QByteArray file = at("src/deep/") + name;
            QVERIFY(writeBytes(file, name));
            const TTrashResult r = inTop ? Trash::MoveToTrash(file, topPlaces()) : Trash::MoveToTrash(file);
            QVERIFY2(r.ok, qPrintable(r.reason));
            args << QString::fromLatin1(r.infoFile.toHex() + ':' + QFile::encodeName(m_root).toHex());
            expected << QString::fromLatin1(file.toHex()) + " 2 dated";
        }
    }
    QProcess p;
    p.start(python, QStringList{"-c", QString::fromLatin1(glibReader)} + args);
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), expected);
}

void TTrashTest::mountPointFromTheTable()
{
    QCOMPARE(Trash::MountPointOf("/proc/self/fd"), QByteArray("/proc"));
    QCOMPARE(Trash::MountPointOf("/proc"), QByteArray("/proc"));
    QVERIFY(Trash::MountPointOf("/procx").size() < 6); // whole names only
}

void TTrashTest::otherVolumeGetsItsOwnTrash()
{
    PRIVATE_MOUNTS_CASE("otherVolume", QStringList{m_root});
}

// In a namespace of its own: a tmpfs is another volume with the real mount table.
static int otherVolumeCase(const QString &root)
{
    const QByteArray r = QFile::encodeName(root);
    const QByteArray vol = r + "/vol";
    if (::mkdir(vol.constData(), 0755) != 0 || !privatemounts::mountTmpfs(vol)) {
        fprintf(stderr, "cannot mount a tmpfs at %s: %s\n", vol.constData(), strerror(errno));
        return privatemounts::NoNamespace;
    }
    qputenv("XDG_DATA_HOME", r + "/home/share");
    auto check = [](bool ok, const char *what) {
        if (!ok)
            fprintf(stderr, "failed: %s\n", what);
        return ok;
    };
    if (!check(::mkdir((vol + "/d").constData(), 0755) == 0 && writeBytes(vol + "/d/x.htm", "x"), "fixture"))
        return 1;
    const TTrashResult t = Trash::MoveToTrash(vol + "/d/x.htm");
    if (!t.ok)
        fprintf(stderr, "reason: %s\n", qPrintable(t.reason));
    const QByteArray trash = vol + "/.Trash-" + uidText();
    const bool ok = check(t.ok, "trashed") && check(Trash::MountPointOf(vol + "/d") == vol, "mount point")
                    && check(t.trashedFile == trash + "/files/x.htm", "trash of the volume")
                    && check(infoValue(t.infoFile, "Path") == "d/x.htm", "relative path")
                    && check((modeOf(trash) & 07777) == 0700, "mode 0700")
                    && check(!exists(r + "/home/share/Trash/files/x.htm"), "home trash untouched");
    ::umount(vol.constData());
    return ok ? 0 : 1;
}

// Child mode: trashes argv[2] and is killed once its entry is written.
static int killedTrashing(const QByteArray &path)
{
    TTrashPlaces places;
    places.entryWritten = [](const QByteArray &) { ::kill(::getpid(), SIGKILL); };
    Trash::MoveToTrash(path, places);
    return 1;
}

void TTrashTest::interruptedRunsLeaveNoEntry()
{
    // Another program's entries without a file stay, whatever their name.
    const QByteArray info = at("home/share/Trash/info"), files = at("home/share/Trash/files");
    QVERIFY(QDir().mkpath(QFile::decodeName(info)) && QDir().mkpath(QFile::decodeName(files)));
    const QByteArray foreign = "[Trash Info]\nPath=/elsewhere/b.htm\nDeletionDate=2020-01-01T00:00:00\n";
    QVERIFY(writeBytes(info + "/b.htm.trashinfo", foreign));

    QVERIFY(writeBytes(at("src/a.htm"), "kept in place"));
    QVERIFY(writeBytes(at("src/b.htm"), "second"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--trash-killed", QFile::decodeName(at("src/a.htm"))});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Killed between the entry and the move: the file is where it was, its entry orphaned.
    QCOMPARE(readBytes(at("src/a.htm")), QByteArray("kept in place"));
    QVERIFY(exists(info + "/a.htm.trashinfo"));
    QVERIFY(!exists(files + "/a.htm"));

    // The next use of the trash removes that entry and nothing else.
    const TTrashResult r = Trash::MoveToTrash(at("src/b.htm"));
    QVERIFY2(r.ok, qPrintable(r.reason));
    QVERIFY(!exists(info + "/a.htm.trashinfo"));
    QCOMPARE(readBytes(info + "/b.htm.trashinfo"), foreign);
    QCOMPARE(r.infoFile, info + "/b.htm.2.trashinfo");
    QCOMPARE(readBytes(files + "/b.htm.2"), QByteArray("second"));
    QCOMPARE(QDir(QFile::decodeName(info)).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"b.htm.2.trashinfo", "b.htm.trashinfo"}));

    // The interrupted file can be trashed under its own name again.
    const TTrashResult again = Trash::MoveToTrash(at("src/a.htm"));
    QVERIFY2(again.ok, qPrintable(again.reason));
    QCOMPARE(again.infoFile, info + "/a.htm.trashinfo");
}

int main(int argc, char **argv)
{
    if (const int code = privatemounts::runCaseIfChild(argc, argv, {{"otherVolume", otherVolumeCase}}); code >= 0)
        return code;
    if (argc == 3 && QByteArray(argv[1]) == "--trash-killed")
        return killedTrashing(argv[2]);
    QCoreApplication app(argc, argv);
    TTrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Trash.moc"
