// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/Trash.h"

#include "framework/Paths.h"
#include "framework/Volumes.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <vector>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reasonOf(int err)
{
    return qt_error_string(err);
}
QString shown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray join(const QByteArray &folder, const QByteArray &name)
{
    return withTrailingSlash(folder) + name;
}

bool isUnder(const QByteArray &path, const QByteArray &folder)
{
    if (folder == "/")
        return path.startsWith('/');
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == '/');
}

QByteArray realFolder(const QByteArray &folder, int *err)
{
    char *real = ::realpath(folder.constData(), nullptr);
    if (!real) {
        *err = errno;
        return {};
    }
    QByteArray r(real);
    std::free(real);
    return r;
}

// A folder of the trash: made with mode 0700 when missing; it must then be a
// real folder (no link) owned by this user.
bool ownFolder(const QByteArray &path, uid_t uid, QString *reason)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            || ::lstat(path.constData(), &st) != 0) {
            *reason = QCoreApplication::translate("TTrash", "The trash folder '%1' cannot be made: %2.")
                          .arg(shown(path), reasonOf(errno));
            return false;
        }
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != uid) {
        *reason = QCoreApplication::translate("TTrash", "'%1' is not a trash folder of this user.").arg(shown(path));
        return false;
    }
    return true;
}

// The home trash may stand behind a link the user made; it only has to be a folder.
bool homeFolder(const QByteArray &path, QString *reason)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            || ::stat(path.constData(), &st) != 0) {
            *reason = QCoreApplication::translate("TTrash", "The trash folder '%1' cannot be made: %2.")
                          .arg(shown(path), reasonOf(errno));
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        *reason = QCoreApplication::translate("TTrash", "The trash folder '%1' cannot be made: %2.")
                      .arg(shown(path), reasonOf(ENOTDIR));
        return false;
    }
    return true;
}

// Makes every missing level of `path` (mode 0700, as for a data folder).
int makePath(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const QByteArray parent = parentOf(path);
    if (parent != path) {
        if (const int err = makePath(parent))
            return err;
    }
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// The device a folder is on, or would be on: that of its nearest existing ancestor.
dev_t deviceOf(QByteArray folder)
{
    struct stat st;
    while (::stat(folder.constData(), &st) != 0) {
        if (folder == "/")
            return 0;
        folder = parentOf(folder);
    }
    return st.st_dev;
}

// The top folder of the file's volume: the highest folder above it on the
// same device, never above the mount point (a rename cannot cross one).
QByteArray topFolderOf(const QByteArray &folder, dev_t device, const QByteArray &mountPoint)
{
    QByteArray top = folder;
    while (top != mountPoint && top != "/" && isUnder(top, mountPoint)) {
        const QByteArray up = parentOf(top);
        struct stat st;
        if (::stat(up.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

struct TTrashDir
{
    QByteArray path;
    QByteArray pathBase; // Path values are relative to this; empty: absolute
};

// Without the name-keeping flag, a hard link fails on an existing name.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

bool writeAll(int fd, const QByteArray &data)
{
    for (qsizetype off = 0; off < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + off, size_t(data.size() - off));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        off += n;
    }
    return true;
}

// The name in files/ for attempt `n`: the original name, then "name.2" and so
// on, shortened (at a character boundary) so that NAME.trashinfo still fits.
QByteArray trashName(const QByteArray &name, int n)
{
    const QByteArray suffix = n == 1 ? QByteArray() : '.' + QByteArray::number(n);
    const qsizetype room = NAME_MAX - qsizetype(sizeof ".trashinfo" - 1) - suffix.size();
    QByteArray base = name;
    if (base.size() > room) {
        qsizetype cut = room;
        while (cut > 1 && (uchar(base.at(cut)) & 0xC0) == 0x80)
            --cut;
        base.truncate(cut);
    }
    return base + suffix;
}

enum TPutResult { prDone, prOtherDevice, prFailed };

QByteArray readAt(int dirFd, const char *name, qsizetype limit)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray data;
    char buffer[4096];
    for (ssize_t n; data.size() <= limit && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

// Entries of interrupted runs: a marker no running Pagelens holds names an
// entry whose file never reached files/. Its info goes only when it still
// holds exactly the text that run wrote, so another program's entry of the
// same name is never touched.
void removeInterruptedEntries(const QByteArray &files, const QByteArray &info)
{
    const int infoFd = ::open(info.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (infoFd < 0)
        return;
    DIR *dir = ::fdopendir(::dup(infoFd));
    if (!dir) {
        ::close(infoFd);
        return;
    }
    std::vector<QByteArray> markers;
    while (dirent *e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, Trash::PendingPrefix, sizeof Trash::PendingPrefix - 1) == 0)
            markers.emplace_back(e->d_name);
    }
    ::closedir(dir);
    for (const QByteArray &marker : markers) {
        const int fd = ::openat(infoFd, marker.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // its run is still going
            continue;
        }
        const QByteArray content = readAt(infoFd, marker.constData(), 65536);
        const qsizetype eol = content.indexOf('\n');
        const QByteArray entry = eol > 0 ? content.left(eol) : QByteArray();
        if (!entry.isEmpty() && !entry.contains('/') && entry != "." && entry != "..") {
            struct stat st;
            const QByteArray infoName = entry + ".trashinfo";
            if (::lstat((files + '/' + entry).constData(), &st) != 0 && errno == ENOENT
                && readAt(infoFd, infoName.constData(), 65536) == content.mid(eol + 1))
                ::unlinkat(infoFd, infoName.constData(), 0);
        }
        ::unlinkat(infoFd, marker.constData(), 0);
        ::close(fd);
    }
    ::close(infoFd);
}

// The marker of this run, locked until it is removed.
struct TPendingMarker
{
    QByteArray path;
    int fd = -1;
    explicit TPendingMarker(const QByteArray &info)
    {
        for (int i = 0; i < 10 && fd < 0; ++i) {
            path = info + '/' + Trash::PendingPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    // Names the entry about to be written, before it exists.
    bool record(const QByteArray &entry, const QByteArray &text)
    {
        const QByteArray content = entry + '\n' + text;
        return fd >= 0 && ::ftruncate(fd, 0) == 0
               && ::pwrite(fd, content.constData(), size_t(content.size()), 0) == content.size();
    }
    ~TPendingMarker()
    {
        if (fd < 0)
            return;
        ::unlink(path.constData());
        ::close(fd);
    }
};

TPutResult putInto(const TTrashDir &trash, const QByteArray &path, const TTrashPlaces &places, TTrashResult *result)
{
    const QByteArray files = trash.path + "/files", info = trash.path + "/info";
    QString reason;
    if (!ownFolder(files, ::getuid(), &reason) || !ownFolder(info, ::getuid(), &reason)) {
        result->reason = reason;
        return prFailed;
    }
    QByteArray recorded = path;
    if (!trash.pathBase.isEmpty())
        recorded = trash.pathBase == "/" ? path.mid(1) : path.mid(trash.pathBase.size() + 1);
    const QByteArray text = Trash::InfoText(recorded, QDateTime::currentDateTime());
    const QByteArray name = nameOf(path);
    removeInterruptedEntries(files, info);
    TPendingMarker marker(info);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray entry = trashName(name, n);
        const QByteArray infoFile = info + '/' + entry + ".trashinfo";
        if (!marker.record(entry, text)) {
            result->reason = QCoreApplication::translate("TTrash", "The trash entry '%1' cannot be written: %2.")
                                 .arg(shown(infoFile), reasonOf(errno));
            return prFailed;
        }
        const int fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // taken by an earlier entry
            result->reason = QCoreApplication::translate("TTrash", "The trash entry '%1' cannot be written: %2.")
                                 .arg(shown(infoFile), reasonOf(errno));
            return prFailed;
        }
        const bool written = writeAll(fd, text);
        const int writeErr = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(infoFile.constData());
            result->reason = QCoreApplication::translate("TTrash", "The trash entry '%1' cannot be written: %2.")
                                 .arg(shown(infoFile), reasonOf(written ? errno : writeErr));
            return prFailed;
        }
        if (places.entryWritten)
            places.entryWritten(infoFile);
        const QByteArray target = files + '/' + entry;
        const int err = renameNoReplace(path, target);
        if (err == 0) {
            result->ok = true;
            result->trashedFile = target;
            result->infoFile = infoFile;
            return prDone;
        }
        ::unlink(infoFile.constData());
        if (err == EEXIST || err == ENOTEMPTY)
            continue; // a file without its entry holds the name
        if (err == EXDEV)
            return prOtherDevice;
        result->reason =
            QCoreApplication::translate("TTrash", "It cannot be moved into '%1': %2.").arg(shown(files), reasonOf(err));
        return prFailed;
    }
    result->reason =
        QCoreApplication::translate("TTrash", "The trash '%1' has no free name for it.").arg(shown(trash.path));
    return prFailed;
}

// $topdir/.Trash/$uid when the administrator made .Trash a real folder with the
// sticky bit, else $topdir/.Trash-$uid.
bool topTrashOf(const QByteArray &top, TTrashDir *trash, QString *reason)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray shared = join(top, ".Trash");
    struct stat st;
    if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        QString ignored;
        if (ownFolder(shared + '/' + uid, ::getuid(), &ignored)) {
            *trash = {shared + '/' + uid, top};
            return true;
        }
    }
    const QByteArray own = join(top, ".Trash-" + uid);
    if (!ownFolder(own, ::getuid(), reason))
        return false;
    *trash = {own, top};
    return true;
}

} // namespace

namespace Trash {

QByteArray EscapePath(const QByteArray &path)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size() * 3 / 2);
    for (const char ch : path) {
        const uchar c = uchar(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || std::strchr("-_.!~*'()/", c) != nullptr;
        if (plain && c != 0) {
            out.append(char(c));
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

QByteArray UnescapePath(const QByteArray &escaped)
{
    return QByteArray::fromPercentEncoding(escaped);
}

QByteArray InfoText(const QByteArray &path, const QDateTime &deleted)
{
    return "[Trash Info]\nPath=" + EscapePath(path)
           + "\nDeletionDate=" + deleted.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

QByteArray MountPointOf(const QByteArray &folder)
{
    QByteArray best = "/";
    for (const QByteArray &line : Volumes::CurrentMountTable().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 5)
            continue;
        const QByteArray point = Volumes::UnescapeMountField(f[4]);
        if (point.startsWith('/') && isUnder(folder, point) && point.size() > best.size())
            best = point;
    }
    return best;
}

TTrashResult MoveToTrash(const QByteArray &givenPath, const TTrashPlaces &places)
{
    TTrashResult result;
    const QByteArray path = withoutTrailingSlash(givenPath);
    const QByteArray name = nameOf(path);
    if (!path.startsWith('/') || path == "/" || name == "." || name == "..") {
        result.reason = QCoreApplication::translate("TTrash", "It is not the full path of a file.");
        return result;
    }
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        result.reason = reasonOf(errno) + QLatin1Char('.');
        return result;
    }
    // Links in the folders above are resolved, so the volume and the recorded
    // place are where the file really is; the name itself is kept as it is.
    int err = 0;
    const QByteArray folder = realFolder(parentOf(path), &err);
    if (folder.isEmpty()) {
        result.reason = reasonOf(err) + QLatin1Char('.');
        return result;
    }
    // Checked first, so that no trash folder is made for a file that cannot go.
    if (::access(folder.constData(), W_OK | X_OK) != 0) {
        result.reason = QCoreApplication::translate("TTrash", "Its folder '%1' cannot be changed: %2.")
                            .arg(shown(folder), reasonOf(errno));
        return result;
    }
    const QByteArray real = join(folder, name);

    QByteArray dataHome = places.dataHome;
    if (dataHome.isEmpty())
        dataHome = QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (dataHome.startsWith('/') && deviceOf(dataHome) == st.st_dev) {
        // The home trash takes the files of its own device, and when it cannot
        // be made there is no other trash for them.
        const QByteArray home = dataHome + "/Trash";
        if (const int made = makePath(dataHome)) {
            result.reason = QCoreApplication::translate("TTrash", "The trash folder '%1' cannot be made: %2.")
                                .arg(shown(home), reasonOf(made));
            return result;
        }
        char *realHome = ::realpath(dataHome.constData(), nullptr);
        const QByteArray homeTrash = realHome ? join(QByteArray(realHome), "Trash") : home;
        std::free(realHome);
        if (isUnder(real, homeTrash)) {
            result.reason = QCoreApplication::translate("TTrash", "It is in the trash already.");
            return result;
        }
        if (!homeFolder(home, &result.reason))
            return result;
        const TPutResult put = putInto({home, {}}, real, places, &result);
        if (put != prOtherDevice)
            return result;
        // Another mount of the same device (a bind mount): its own top folder's trash.
    }

    const QByteArray mountPoint = places.mountPointOf ? places.mountPointOf(folder) : MountPointOf(folder);
    const QByteArray top = topFolderOf(folder, st.st_dev, mountPoint);
    TTrashDir trash;
    QString reason;
    if (!topTrashOf(top, &trash, &reason)) {
        result.reason =
            QCoreApplication::translate("TTrash", "The volume at '%1' has no trash for it. %2").arg(shown(top), reason);
        return result;
    }
    if (isUnder(real, trash.path)) {
        result.reason = QCoreApplication::translate("TTrash", "It is in the trash already.");
        return result;
    }
    if (putInto(trash, real, places, &result) == prOtherDevice)
        result.reason = QCoreApplication::translate("TTrash", "It lies on another volume than the trash '%1'.")
                            .arg(shown(trash.path));
    return result;
}

} // namespace Trash
