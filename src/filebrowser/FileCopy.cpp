// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileCopy.h"

#include "framework/NativeNames.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

TFileCopy::TBlockObserver &blockObserver()
{
    static TFileCopy::TBlockObserver observer;
    return observer;
}

QString reasonOf(int err)
{
    return qt_error_string(err);
}

QString shown(const QByteArray &path)
{
    return NameFromNative(path);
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

// A hidden name beside `target` for what is not finished yet: the prefix, a
// random part and as much of the real name as fits (cut at a character).
QByteArray partialNameBeside(const QByteArray &target)
{
    const QByteArray prefix =
        NativeName(TFileCopy::PartialPrefix) + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '-';
    QByteArray name = nameOf(target);
    qsizetype room = NAME_MAX - prefix.size();
    if (name.size() > room) {
        while (room > 0 && (uchar(name.at(room)) & 0xC0) == 0x80)
            --room;
        name.truncate(room);
    }
    const QByteArray folder = parentOf(target);
    return (folder == "/" ? QByteArray("/") : folder + '/') + prefix + name;
}

int renameNoReplace(const QByteArray &from, const QByteArray &to, bool folder)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (!folder) {
        // Volumes without RENAME_NOREPLACE: a hard link fails on an existing name.
        if (::link(from.constData(), to.constData()) != 0)
            return errno;
        ::unlink(from.constData());
        return 0;
    }
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// A rename or link is only on disk once its folder is.
int syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return err;
}

// The names in a folder, in byte order, so a copy always goes the same way.
int namesIn(const QByteArray &folder, std::vector<QByteArray> *names)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return errno;
    errno = 0;
    while (dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names->emplace_back(e->d_name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    std::sort(names->begin(), names->end());
    return err;
}

QByteArray child(const QByteArray &folder, const QByteArray &name)
{
    return folder + '/' + name;
}

// A list for a sentence: the first few, then how many more.
QString listed(const QStringList &items)
{
    constexpr int shownItems = 5;
    QString text = items.mid(0, shownItems).join(QStringLiteral("; "));
    if (items.size() > shownItems)
        text += QCoreApplication::translate("TFileCopy", " and %1 more").arg(items.size() - shownItems);
    return text;
}

bool isUnsupported(int err)
{
    return err == ENOTSUP || err == EOPNOTSUPP;
}

} // namespace

void TFileCopy::SetBlockObserver(TBlockObserver observer)
{
    blockObserver() = std::move(observer);
}

void TFileCopy::noteMade(const QByteArray &path, bool folder)
{
    struct stat st;
    if (::lstat(path.constData(), &st) == 0)
        m_made.push_back({path, st.st_dev, st.st_ino, folder});
}

void TFileCopy::noteSeen(const struct stat &st)
{
    m_seen[{st.st_dev, st.st_ino}] = {qint64(st.st_size), qint64(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

bool TFileCopy::unchangedSince(const struct stat &st) const
{
    const auto it = m_seen.find({st.st_dev, st.st_ino});
    return it != m_seen.end() && it->second.size == qint64(st.st_size) && it->second.mtimeSec == st.st_mtim.tv_sec
           && it->second.mtimeNsec == st.st_mtim.tv_nsec;
}

TCopyFailure TFileCopy::copyData(int in, int out, qint64 size, const QString &shownTarget)
{
    const TBlockObserver &observe = blockObserver();
    if (size > 0 && ::ioctl(out, FICLONE, in) == 0) {
        m_done += size;
        if (observe)
            observe(shownTarget, size);
        return {};
    }
    constexpr qint64 block = qint64(8) * 1024 * 1024;
    bool kernelCopy = true;
    bool seekData = true;
    qint64 written = 0;
    QByteArray buffer;
    off_t pos = 0;
    off_t end = off_t(size);
    while (pos < end) {
        // Only the data parts are copied; the holes between stay holes.
        off_t from = pos, to = end;
        if (seekData) {
            from = ::lseek(in, pos, SEEK_DATA);
            if (from < 0 && errno == ENXIO)
                break; // nothing but a hole is left
            if (from < 0) {
                seekData = false; // the volume cannot tell: copy it all
                from = pos;
            } else {
                const off_t hole = ::lseek(in, from, SEEK_HOLE);
                to = hole < 0 ? end : std::min(hole, end);
            }
            if (from >= end)
                break;
        }
        off_t at = from;
        while (at < to) {
            if (m_cancel)
                return {0, QString(), true};
            const size_t want = size_t(std::min<qint64>(block, to - at));
            ssize_t n = -1;
            if (kernelCopy) {
                loff_t inOff = at, outOff = at;
                n = ::copy_file_range(in, &inOff, out, &outOff, want, 0);
                if (n < 0 && errno != EINTR && written == 0
                    && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF
                        || errno == EPERM)) {
                    kernelCopy = false;
                    continue;
                }
            } else {
                if (buffer.isEmpty())
                    buffer.resize(qsizetype(1024) * 1024);
                n = ::pread(in, buffer.data(), std::min(want, size_t(buffer.size())), at);
                for (ssize_t off = 0; n > 0 && off < n;) {
                    const ssize_t w = ::pwrite(out, buffer.constData() + off, size_t(n - off), at + off);
                    if (w < 0 && errno != EINTR)
                        return {errno, shownTarget};
                    off += std::max<ssize_t>(w, 0);
                }
            }
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return {errno, shownTarget};
            }
            if (n == 0) {
                end = at; // the source got shorter while it was copied
                break;
            }
            at += n;
            written += n;
            m_done += n;
            if (observe)
                observe(shownTarget, written);
        }
        pos = std::max(to, at);
    }
    if (::ftruncate(out, end) != 0)
        return {errno, shownTarget};
    return {};
}

// Extended attributes, from the open files where there are (a regular file),
// else by path without following a link.
void TFileCopy::keepAttributes(int inFd, int outFd, const QByteArray &source, const QByteArray &target)
{
    QByteArray names(1024, Qt::Uninitialized);
    ssize_t n = -1;
    for (;;) {
        n = inFd >= 0 ? ::flistxattr(inFd, names.data(), size_t(names.size()))
                      : ::llistxattr(source.constData(), names.data(), size_t(names.size()));
        if (n >= 0 || errno != ERANGE || names.size() > (1 << 20))
            break;
        names.resize(names.size() * 4);
    }
    if (n < 0) {
        if (!isUnsupported(errno))
            m_xattrFailed
                << QCoreApplication::translate("TFileCopy", "those of '%1' (%2)").arg(shown(source), reasonOf(errno));
        return;
    }
    bool unsupported = false;
    QByteArray value;
    for (const char *name = names.constData(); name < names.constData() + n; name += std::strlen(name) + 1) {
        ssize_t size = -1;
        for (value.resize(256);;) {
            size = inFd >= 0 ? ::fgetxattr(inFd, name, value.data(), size_t(value.size()))
                             : ::lgetxattr(source.constData(), name, value.data(), size_t(value.size()));
            if (size >= 0 || errno != ERANGE || value.size() > (1 << 24))
                break;
            value.resize(value.size() * 4);
        }
        if (size < 0) {
            m_xattrFailed << QCoreApplication::translate("TFileCopy", "%1 of '%2' (%3)")
                                 .arg(QString::fromUtf8(name), shown(source), reasonOf(errno));
            continue;
        }
        const int rc = outFd >= 0 ? ::fsetxattr(outFd, name, value.constData(), size_t(size), 0)
                                  : ::lsetxattr(target.constData(), name, value.constData(), size_t(size), 0);
        if (rc == 0)
            continue;
        if (isUnsupported(errno)) {
            unsupported = true;
            continue;
        }
        m_xattrFailed << QCoreApplication::translate("TFileCopy", "%1 of '%2' (%3)")
                             .arg(QString::fromUtf8(name), shown(source), reasonOf(errno));
    }
    if (unsupported)
        ++m_xattrUnsupported;
}

// Owner first (a change of owner clears set-id bits), then the mode, then
// the times, which nothing after them touches.
void TFileCopy::keepOwnerModeTimes(const struct stat &st, int outFd, const QByteArray &source, const QByteArray &target,
                                   bool link)
{
    const char *t = target.constData();
    bool ownerKept = true;
    if ((outFd >= 0 ? ::fchown(outFd, st.st_uid, st.st_gid)
                    : ::fchownat(AT_FDCWD, t, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW))
        != 0) {
        const int err = errno;
        ownerKept = false;
        // Without the right to give files away the copy is the user's own, as
        // with `cp -a`; the group is kept where the user is a member of it.
        if (::geteuid() != 0 && (err == EPERM || err == EINVAL)) {
            if (outFd >= 0)
                (void)::fchown(outFd, uid_t(-1), st.st_gid);
            else
                (void)::fchownat(AT_FDCWD, t, uid_t(-1), st.st_gid, AT_SYMLINK_NOFOLLOW);
        } else {
            m_lost
                << QCoreApplication::translate("TFileCopy", "the owner of '%1' (%2)").arg(shown(source), reasonOf(err));
        }
    }
    if (!link) {
        mode_t mode = st.st_mode & 07777;
        if (!ownerKept)
            mode &= ~mode_t(S_ISUID | S_ISGID); // never a set-id file of another owner
        if ((outFd >= 0 ? ::fchmod(outFd, mode) : ::chmod(t, mode)) != 0)
            m_lost << QCoreApplication::translate("TFileCopy", "the permissions of '%1' (%2)")
                          .arg(shown(source), reasonOf(errno));
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if ((outFd >= 0 ? ::futimens(outFd, times) : ::utimensat(AT_FDCWD, t, times, AT_SYMLINK_NOFOLLOW)) != 0)
        m_lost
            << QCoreApplication::translate("TFileCopy", "the times of '%1' (%2)").arg(shown(source), reasonOf(errno));
}

TCopyFailure TFileCopy::copyFile(const QByteArray &source, const QByteArray &target, bool replace, bool syncNow,
                                 const QString &shownTarget)
{
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (in < 0)
        return {errno, shown(source)};
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(in);
        return {err, shown(source)};
    }
    noteSeen(st);
    QByteArray tempName;
    int out = ::open(parentOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) {
            tempName = partialNameBeside(target);
            out = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        }
        if (out < 0) {
            const TCopyFailure r{tempName.isEmpty() ? err : errno, shownTarget};
            ::close(in);
            return r;
        }
    }
    auto discard = [&](TCopyFailure r) {
        ::close(out);
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        ::close(in);
        return r;
    };

    TCopyFailure r = copyData(in, out, qint64(st.st_size), shownTarget);
    if (!r.ok())
        return discard(r);
    // Attributes before the mode: a read-only mode would refuse them.
    keepAttributes(in, out, source, target);
    keepOwnerModeTimes(st, out, source, target, false);
    if (syncNow && ::fsync(out) != 0)
        return discard({errno, shownTarget});

    int err = 0;
    if (tempName.isEmpty()) {
        // The unnamed file gets its name: directly when nothing may be replaced
        // (a link fails on an existing name), else a hidden one renamed over.
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(out);
        auto linkTo = [&](const QByteArray &name) {
            if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                return 0;
            if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
                return errno;
            return ::linkat(out, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
        };
        if (!replace) {
            err = linkTo(target);
        } else {
            const QByteArray hidden = partialNameBeside(target);
            err = linkTo(hidden);
            if (err == 0 && ::rename(hidden.constData(), target.constData()) != 0) {
                err = errno;
                ::unlink(hidden.constData());
            }
        }
    } else {
        err = replace ? (::rename(tempName.constData(), target.constData()) == 0 ? 0 : errno)
                      : renameNoReplace(tempName, target, false);
        if (err == 0)
            tempName.clear();
    }
    if (err)
        return discard({err, shownTarget});
    struct stat made;
    if (::fstat(out, &made) == 0)
        m_made.push_back({target, made.st_dev, made.st_ino, false});
    ::close(out);
    ::close(in);
    if (syncNow)
        syncFolder(parentOf(target));
    return {};
}

TCopyFailure TFileCopy::copyEntry(const QByteArray &source, const QByteArray &target)
{
    struct stat st;
    if (::lstat(source.constData(), &st) != 0)
        return {errno, shown(source)};
    if (S_ISDIR(st.st_mode))
        return copyFolder(source, target);
    if (S_ISREG(st.st_mode))
        return copyFile(source, target, false, false, shown(target));
    if (S_ISLNK(st.st_mode)) {
        QByteArray link(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        ssize_t n = -1;
        for (;;) {
            n = ::readlink(source.constData(), link.data(), size_t(link.size()));
            if (n < 0)
                return {errno, shown(source)};
            if (n < link.size())
                break;
            link.resize(link.size() * 2);
        }
        link.truncate(n);
        if (::symlink(link.constData(), target.constData()) != 0)
            return {errno, shown(target)};
    } else {
        // FIFOs, sockets and devices are made anew, as `cp -a` makes them; one
        // that cannot be made is left out and named, and the rest goes on.
        if (::mknod(target.constData(), (st.st_mode & S_IFMT) | 0600, st.st_rdev) != 0) {
            if (errno == EEXIST)
                return {errno, shown(target)};
            m_skipped << QStringLiteral("'%1' (%2)").arg(shown(source), reasonOf(errno));
            return {};
        }
    }
    noteMade(target, false);
    noteSeen(st);
    keepAttributes(-1, -1, source, target);
    keepOwnerModeTimes(st, -1, source, target, S_ISLNK(st.st_mode));
    return {};
}

TCopyFailure TFileCopy::copyFolder(const QByteArray &source, const QByteArray &target)
{
    struct stat st;
    if (::lstat(source.constData(), &st) != 0)
        return {errno, shown(source)};
    std::vector<QByteArray> names;
    if (const int err = namesIn(source, &names))
        return {err, shown(source)};
    // Private until it is whole; its own mode comes last.
    if (::mkdir(target.constData(), 0700) != 0)
        return {errno, shown(target)};
    noteMade(target, true);
    for (const QByteArray &name : names) {
        if (m_cancel)
            return {0, QString(), true};
        const TCopyFailure r = copyEntry(child(source, name), child(target, name));
        if (!r.ok())
            return r;
    }
    keepAttributes(-1, -1, source, target);
    keepOwnerModeTimes(st, -1, source, target, false);
    return {};
}

TCopyFailure TFileCopy::Copy(const QString &sourcePath, const QString &targetPath, bool replace)
{
    const QByteArray source = NativeName(sourcePath), target = NativeName(targetPath);
    m_target = targetPath;
    struct stat st;
    if (::lstat(source.constData(), &st) != 0)
        return {errno, sourcePath};
    if (S_ISREG(st.st_mode))
        return copyFile(source, target, replace, true, targetPath);

    // Everything else is made under a hidden name and renamed into place whole.
    const QByteArray partial = partialNameBeside(target);
    const TCopyFailure r = S_ISDIR(st.st_mode) ? copyFolder(source, partial) : copyEntry(source, partial);
    if (!r.ok())
        return r;
    if (m_cancel)
        return {0, QString(), true};
    struct stat made;
    if (::lstat(partial.constData(), &made) != 0)
        return m_skipped.isEmpty() ? TCopyFailure{errno, sourcePath} : TCopyFailure{};
    if (S_ISDIR(st.st_mode)) {
        // Every file of the tree on disk before the tree gets its name: one
        // syncfs costs less than a sync per file and gives the same promise.
        const int fd = ::open(partial.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int err = fd < 0 || ::syncfs(fd) == 0 ? 0 : errno;
        if (fd >= 0)
            ::close(fd);
        if (err)
            return {err, targetPath};
    }
    const bool folder = S_ISDIR(st.st_mode);
    const int err = replace && !folder ? (::rename(partial.constData(), target.constData()) == 0 ? 0 : errno)
                                       : renameNoReplace(partial, target, folder);
    if (err)
        return {err, targetPath};
    m_made.clear(); // whole and in place: nothing to take back
    syncFolder(parentOf(target));
    return {};
}

QStringList TFileCopy::Undo()
{
    QStringList kept;
    auto same = [](const TMade &m, struct stat *st) {
        return ::lstat(m.path.constData(), st) == 0 && st->st_dev == m.dev && st->st_ino == m.ino;
    };
    // Folders it made may have got their read-only mode already.
    for (const TMade &m : m_made) {
        struct stat st;
        if (m.folder && same(m, &st))
            ::chmod(m.path.constData(), 0700);
    }
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        struct stat st;
        if (!same(*it, &st))
            continue; // gone, or another file took its name: not this copy's
        if (!it->folder) {
            ::unlink(it->path.constData());
        } else if (::rmdir(it->path.constData()) != 0) {
            kept << shown(it->path);
        }
    }
    m_made.clear();
    return kept;
}

QStringList TFileCopy::Notes() const
{
    QStringList notes;
    if (!m_skipped.isEmpty())
        notes << QCoreApplication::translate("TFileCopy", "Not copied: %1.").arg(listed(m_skipped));
    if (m_xattrUnsupported > 0)
        notes << QCoreApplication::translate(
                     "TFileCopy",
                     "The volume of '%1' cannot hold extended attributes: those of %2 item(s) were not kept.")
                     .arg(m_target)
                     .arg(m_xattrUnsupported);
    if (!m_xattrFailed.isEmpty())
        notes
            << QCoreApplication::translate("TFileCopy", "Extended attributes not kept: %1.").arg(listed(m_xattrFailed));
    if (!m_lost.isEmpty())
        notes << QCoreApplication::translate("TFileCopy", "Not kept: %1.").arg(listed(m_lost));
    return notes;
}

void TFileCopy::removeCopied(const QByteArray &path, QStringList *left, TCopyFailure *failure)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        if (failure->ok())
            *failure = {errno, shown(path)};
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        std::vector<QByteArray> names;
        if (const int err = namesIn(path, &names)) {
            if (failure->ok())
                *failure = {err, shown(path)};
            return;
        }
        for (const QByteArray &name : names)
            removeCopied(child(path, name), left, failure);
        if (::rmdir(path.constData()) != 0 && errno != ENOTEMPTY && errno != EEXIST && failure->ok())
            *failure = {errno, shown(path)};
        return;
    }
    if (!unchangedSince(st)) {
        left->append(shown(path)); // new or changed since it was copied
        return;
    }
    if (::unlink(path.constData()) != 0 && failure->ok())
        *failure = {errno, shown(path)};
}

QStringList TFileCopy::RemoveCopiedSource(const QString &source, TCopyFailure *failure)
{
    QStringList left;
    *failure = {};
    removeCopied(NativeName(source), &left, failure);
    return left;
}
