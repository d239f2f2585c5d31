// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileOp.h"

#include "filebrowser/Trash.h"
#include "framework/NativeNames.h"
#include "framework/Paths.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TIoResult
{
    int err = 0;  // errno of the failure, 0 when none
    QString path; // the file the failure happened on
    bool cancelled = false;
    bool ok() const { return err == 0 && !cancelled; }
};

// Paths keep the bytes of names that are no UTF-8 (NativeNames.h).
QByteArray enc(const QString &path)
{
    return NativeName(path);
}

QString reasonOf(int err)
{
    return qt_error_string(err);
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool lstatPath(const QString &path, struct stat *st)
{
    return ::lstat(enc(path).constData(), st) == 0;
}
bool statPath(const QString &path, struct stat *st)
{
    return ::stat(enc(path).constData(), st) == 0;
}

QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// A hidden name beside `target` for a file that is not finished yet.
QString temporaryNameFor(const QString &target)
{
    return parentOf(target) + QStringLiteral("/.") + nameOf(target).left(200) + QStringLiteral(".pagelens-")
           + randomSuffix();
}

int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // Volumes without RENAME_NOREPLACE: a hard link fails on an existing name.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// Copies the bytes of `in` to `out`: a clone where the volume can, else in-kernel
// copying in blocks, else read and write; checks `cancel` between blocks.
int copyData(int in, int out, qint64 size, std::atomic<qint64> &done, const std::atomic<bool> &cancel, bool *cancelled)
{
    if (size > 0 && ::ioctl(out, FICLONE, in) == 0) {
        done += size;
        return 0;
    }
    constexpr size_t block = size_t(8) * 1024 * 1024;
    bool kernelCopy = true;
    qint64 copied = 0;
    while (kernelCopy) {
        if (cancel) {
            *cancelled = true;
            return 0;
        }
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, block, 0);
        if (n > 0) {
            copied += n;
            done += n;
            continue;
        }
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (copied == 0
            && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF
                || errno == EPERM))
            kernelCopy = false;
        else
            return errno;
    }
    QByteArray buffer(qsizetype(1024) * 1024, Qt::Uninitialized);
    for (;;) {
        if (cancel) {
            *cancelled = true;
            return 0;
        }
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = ::write(out, buffer.constData() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            off += w;
        }
        done += n;
    }
}

// Copies one regular file. The copy is written into an unnamed file of the
// destination folder (O_TMPFILE) and gets its name only when complete, so a
// failure, a cancel or even a killed process leaves no partial file; where the
// volume has no unnamed files a hidden temporary name is used and removed.
TIoResult copyFile(const QString &source, const QString &target, bool replace, std::atomic<qint64> &done,
                   const std::atomic<bool> &cancel, bool direct = false)
{
    TIoResult r;
    const int in = ::open(enc(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0)
        return {errno, source};
    struct stat st;
    if (::fstat(in, &st) != 0) {
        r = {errno, source};
        ::close(in);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return {EINVAL, source};
    }
    const QByteArray folder = enc(parentOf(target));
    QByteArray tempName;
    // Inside a folder that this copy creates, files are written under their own
    // names: the whole new folder goes when the copy fails or is cancelled.
    int out = direct ? -1 : ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (direct) {
        tempName = enc(target);
        out = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            r = {errno, target};
            ::close(in);
            return r;
        }
    }
    if (out < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            r = {errno, target};
            ::close(in);
            return r;
        }
        tempName = enc(temporaryNameFor(target));
        out = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            r = {errno, target};
            ::close(in);
            return r;
        }
    }
    auto discard = [&](int err, const QString &path) {
        ::close(out);
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        ::close(in);
        r.err = err;
        r.path = path;
        return r;
    };

    bool cancelled = false;
    int err = copyData(in, out, st.st_size, done, cancel, &cancelled);
    if (err)
        return discard(err, target);
    if (cancelled) {
        discard(0, QString());
        r.cancelled = true;
        return r;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0)
        return discard(errno, target);

    const QByteArray dest = enc(target);
    if (tempName.isEmpty()) {
        // Give the unnamed file a name: directly when nothing may be replaced
        // (link fails on an existing name), else a hidden one renamed over the old file.
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(out);
        auto linkTo = [&](const QByteArray &name) {
            if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                return 0;
            if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
                return errno;
            return ::linkat(out, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
        };
        if (!replace) {
            err = linkTo(dest);
            if (err)
                return discard(err, target);
        } else {
            const QByteArray hidden = enc(temporaryNameFor(target));
            err = linkTo(hidden);
            if (err)
                return discard(err, target);
            if (::rename(hidden.constData(), dest.constData()) != 0) {
                err = errno;
                ::unlink(hidden.constData());
                return discard(err, target);
            }
        }
    } else if (!direct) {
        err = replace ? (::rename(tempName.constData(), dest.constData()) == 0 ? 0 : errno)
                      : renameNoReplace(tempName, dest);
        if (err)
            return discard(err, target);
    }
    ::close(out);
    ::close(in);
    return r;
}

TIoResult copyTree(const QString &source, const QString &target, std::atomic<qint64> &done,
                   const std::atomic<bool> &cancel);

// Copies one entry of a folder being copied: files, links and subfolders.
TIoResult copyEntry(const QString &source, const QString &target, unsigned char type, std::atomic<qint64> &done,
                    const std::atomic<bool> &cancel)
{
    if (type == DT_REG)
        return copyFile(source, target, false, done, cancel, true);
    struct stat st;
    if (!lstatPath(source, &st))
        return {errno, source};
    if (S_ISDIR(st.st_mode))
        return copyTree(source, target, done, cancel);
    if (S_ISLNK(st.st_mode)) {
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(enc(source).constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return {errno, source};
        link.truncate(n);
        if (::symlink(link.constData(), enc(target).constData()) != 0)
            return {errno, target};
        return {};
    }
    if (!S_ISREG(st.st_mode))
        return {EINVAL, source}; // devices, sockets and FIFOs are not copied
    return copyFile(source, target, false, done, cancel, true);
}

TIoResult copyTree(const QString &source, const QString &target, std::atomic<qint64> &done,
                   const std::atomic<bool> &cancel)
{
    struct stat st;
    if (!statPath(source, &st))
        return {errno, source};
    if (::mkdir(enc(target).constData(), 0700) != 0)
        return {errno, target};
    DIR *dir = ::opendir(enc(source).constData());
    if (!dir)
        return {errno, source};
    TIoResult r;
    while (dirent *e = ::readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        if (cancel) {
            r.cancelled = true;
            break;
        }
        const QString name = NameFromNative(e->d_name, qsizetype(strlen(e->d_name)));
        r = copyEntry(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name, e->d_type, done, cancel);
        if (!r.ok())
            break;
    }
    ::closedir(dir);
    if (!r.ok())
        return r;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    const QByteArray t = enc(target);
    if (::chmod(t.constData(), st.st_mode & 07777) != 0 || ::utimensat(AT_FDCWD, t.constData(), times, 0) != 0)
        return {errno, target};
    return r;
}

// Deletes a file, link or whole folder for good.
TIoResult removeAll(const QString &path)
{
    struct stat st;
    if (!lstatPath(path, &st))
        return {errno, path};
    if (S_ISDIR(st.st_mode)) {
        DIR *dir = ::opendir(enc(path).constData());
        if (!dir)
            return {errno, path};
        TIoResult r;
        while (dirent *e = ::readdir(dir)) {
            if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
                continue;
            r = removeAll(path + QLatin1Char('/') + NameFromNative(e->d_name, qsizetype(strlen(e->d_name))));
            if (!r.ok())
                break;
        }
        ::closedir(dir);
        if (!r.ok())
            return r;
        if (::rmdir(enc(path).constData()) != 0)
            return {errno, path};
        return {};
    }
    if (::unlink(enc(path).constData()) != 0)
        return {errno, path};
    return {};
}

qint64 treeSizeAt(int dirFd)
{
    qint64 total = 0;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    while (dirent *e = ::readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode))
            total += st.st_size;
        else if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (sub >= 0)
                total += treeSizeAt(sub);
        }
    }
    ::closedir(dir);
    return total;
}

qint64 treeSize(const QString &path)
{
    const int fd = ::open(enc(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : treeSizeAt(fd);
}

// 'name (2).ext', 'name (3).ext' ... beside `target`: the first that is free.
QString freeNameFor(const QString &target, bool isFolder)
{
    const QString folder = parentOf(target);
    const QString name = nameOf(target);
    qsizetype dot = isFolder ? -1 : name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        dot = name.size();
    for (int n = 2; n < 10000; ++n) {
        QString candidate = withTrailingSlash(folder) + name.left(dot) + QStringLiteral(" (%1)").arg(n) + name.mid(dot);
        struct stat st;
        if (!lstatPath(candidate, &st) && errno == ENOENT)
            return candidate;
    }
    return QString();
}

} // namespace

TFileOperation::TFileOperation(QObject *parent) : QObject(parent)
{}

TFileOperation::~TFileOperation() = default;

void TFileOperation::SetActive(bool on)
{
    if (on)
        Execute();
}

static QStringList splitList(const QString &text)
{
    QStringList list;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << part;
    return list;
}

void TFileOperation::SetFilesFrom(const QString &text)
{
    m_from = splitList(text);
}

void TFileOperation::SetFilesTo(const QString &text)
{
    m_to = splitList(text);
}

QString TFileOperation::verb() const
{
    switch (m_operation) {
    case foCopy: return QStringLiteral("copy");
    case foMove: return QStringLiteral("move");
    case foRename: return QStringLiteral("rename");
    case foDelete: break;
    }
    return QStringLiteral("delete");
}

void TFileOperation::fail(const QString &text)
{
    m_errors << text;
    if (m_questions)
        m_questions->ShowError(text);
}

TFileOpQuestions::TAnswer TFileOperation::ask(const std::function<TFileOpQuestions::TAnswer()> &question)
{
    return m_questions ? question() : TFileOpQuestions::anNo;
}

static bool isFullPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0));
}

// A target's own name must be a real name: not empty, ".", ".." or too long.
static int badTargetName(const QString &target)
{
    const QString name = nameOf(target);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return EINVAL;
    if (enc(name).size() > NAME_MAX)
        return ENAMETOOLONG;
    return 0;
}

bool TFileOperation::Execute()
{
    m_errors.clear();
    m_aborted = false;
    if (m_from.isEmpty()) {
        fail(QStringLiteral("Cannot %1: no file was given.").arg(verb()));
        return false;
    }
    for (const QString &path : std::as_const(m_from) + (m_operation == foDelete ? QStringList() : m_to)) {
        if (!isFullPath(path)) {
            fail(QStringLiteral("Cannot %1 '%2': it is not a full path.").arg(verb(), path));
            return false;
        }
    }

    if (m_operation != foDelete && (m_from.size() == 1 || m_flags.testFlag(fofMultiDestFiles))) {
        // Checked before cleaning: 'x/..' would otherwise name the folder above.
        for (const QString &target : std::as_const(m_to)) {
            if (const int err = badTargetName(target)) {
                fail(QStringLiteral("Cannot %1 '%2' to '%3': %4.").arg(verb(), m_from.first(), target, reasonOf(err)));
                return false;
            }
        }
    }
    QStringList sources;
    for (const QString &path : std::as_const(m_from)) {
        QString clean = QDir::cleanPath(path);
        if (clean == QLatin1String("/")) {
            fail(QStringLiteral("Cannot %1 '/'.").arg(verb()));
            return false;
        }
        sources << clean;
    }

    bool ok = true;
    if (m_operation == foDelete) {
        for (const QString &source : std::as_const(sources)) {
            const TStep step = deleteOne(source);
            ok = ok && step != stFailed && step != stCancelled;
            if (step == stCancelled)
                break;
        }
        return ok;
    }

    // Targets: one per source with fofMultiDestFiles; else one target, which is
    // the new path of a single source or the folder that several sources go into.
    QStringList targets;
    if (m_flags.testFlag(fofMultiDestFiles) && m_to.size() == sources.size()) {
        for (const QString &t : std::as_const(m_to))
            targets << QDir::cleanPath(t);
    } else if (m_to.size() == 1 && sources.size() == 1) {
        targets << QDir::cleanPath(m_to.first());
    } else if (m_to.size() == 1) {
        const QString folder = QDir::cleanPath(m_to.first());
        for (const QString &s : std::as_const(sources))
            targets << withTrailingSlash(folder) + nameOf(s);
    } else {
        fail(QStringLiteral("Cannot %1: %2 files were given for %3 destinations.")
                 .arg(verb())
                 .arg(sources.size())
                 .arg(m_to.size()));
        return false;
    }
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const TStep step = transferOne(sources[i], targets[i]);
        ok = ok && step != stFailed && step != stCancelled;
        if (step == stCancelled)
            break;
    }
    return ok;
}

bool TFileOperation::ensureFolder(const QString &folder, TStep *step)
{
    struct stat st;
    if (statPath(folder, &st)) {
        if (S_ISDIR(st.st_mode))
            return true;
        fail(QStringLiteral("Cannot %1 to '%2': %3.").arg(verb(), folder, reasonOf(ENOTDIR)));
        *step = stFailed;
        return false;
    }
    if (errno != ENOENT) {
        fail(QStringLiteral("Cannot %1 to '%2': %3.").arg(verb(), folder, reasonOf(errno)));
        *step = stFailed;
        return false;
    }
    if (!m_flags.testFlag(fofNoConfirmMkDir) && !m_flags.testFlag(fofNoConfirmation)) {
        const auto answer = ask([&] { return m_questions->ConfirmCreateFolder(folder); });
        if (answer != TFileOpQuestions::anYes) {
            m_aborted = true;
            *step = answer == TFileOpQuestions::anCancel ? stCancelled : stSkipped;
            return false;
        }
    }
    // Create each missing level, so the error names the level that failed.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        if (::mkdir(enc(path).constData(), 0777) != 0 && errno != EEXIST) {
            fail(QStringLiteral("Cannot create the folder '%1': %2.").arg(path, reasonOf(errno)));
            *step = stFailed;
            return false;
        }
    }
    if (!statPath(folder, &st) || !S_ISDIR(st.st_mode)) {
        fail(QStringLiteral("Cannot create the folder '%1': %2.").arg(folder, reasonOf(ENOTDIR)));
        *step = stFailed;
        return false;
    }
    return true;
}

TFileOperation::TStep TFileOperation::transferOne(const QString &source, const QString &givenTarget)
{
    QString target = givenTarget;
    struct stat src;
    if (!lstatPath(source, &src)) {
        fail(QStringLiteral("Cannot %1 '%2': %3.").arg(verb(), source, reasonOf(errno)));
        return stFailed;
    }
    const bool sourceIsFolder = S_ISDIR(src.st_mode);
    if (sourceIsFolder && m_flags.testFlag(fofFilesOnly))
        return stSkipped;
    if (const int err = badTargetName(target)) {
        fail(QStringLiteral("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(err)));
        return stFailed;
    }
    if (sourceIsFolder && (target + QLatin1Char('/')).startsWith(source + QLatin1Char('/'))) {
        fail(QStringLiteral("Cannot %1 '%2' into itself.").arg(verb(), source));
        return stFailed;
    }
    TStep step = stDone;
    if (!ensureFolder(parentOf(target), &step))
        return step;

    bool replace = false;
    struct stat dst;
    if (lstatPath(target, &dst)) {
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
            // The same file under both names: only a change of letter case of
            // one name in one folder is a rename; anything else would delete it.
            const bool caseOnly = m_operation != foCopy && source != target && parentOf(source) == parentOf(target)
                                  && nameOf(source).toLower() == nameOf(target).toLower()
                                  && (sourceIsFolder || src.st_nlink == 1);
            if (!caseOnly) {
                fail(QStringLiteral("Cannot %1 '%2' to '%3': they are the same file.").arg(verb(), source, target));
                return stFailed;
            }
            if (::rename(enc(source).constData(), enc(target).constData()) != 0) {
                fail(QStringLiteral("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(errno)));
                return stFailed;
            }
            return stDone;
        }
        struct stat followed;
        const bool targetIsFolder = statPath(target, &followed) && S_ISDIR(followed.st_mode);
        if (m_flags.testFlag(fofRenameOnCollision)) {
            target = freeNameFor(target, sourceIsFolder);
            if (target.isEmpty()) {
                fail(
                    QStringLiteral("Cannot %1 '%2': no free name in '%3'.").arg(verb(), source, parentOf(givenTarget)));
                return stFailed;
            }
        } else if (targetIsFolder) {
            fail(QStringLiteral("Cannot %1 '%2' to '%3': a folder of that name exists and is never replaced.")
                     .arg(verb(), source, target));
            return stFailed;
        } else if (sourceIsFolder || m_operation == foRename) {
            fail(QStringLiteral("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(EEXIST)));
            return stFailed;
        } else {
            if (!m_flags.testFlag(fofNoConfirmation)) {
                const auto answer = ask([&] { return m_questions->ConfirmReplace(source, target); });
                if (answer != TFileOpQuestions::anYes) {
                    m_aborted = true;
                    return answer == TFileOpQuestions::anCancel ? stCancelled : stSkipped;
                }
            }
            replace = true;
        }
    } else if (errno != ENOENT) {
        fail(QStringLiteral("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(errno)));
        return stFailed;
    }

    if (m_operation == foCopy)
        return copyItem(source, target, replace, sourceIsFolder ? -1 : qint64(src.st_size));

    const QByteArray from = enc(source), to = enc(target);
    const int err = replace ? (::rename(from.constData(), to.constData()) == 0 ? 0 : errno) : renameNoReplace(from, to);
    if (err == 0)
        return stDone;
    if (err != EXDEV || m_operation == foRename) {
        fail(QStringLiteral("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(err)));
        return stFailed;
    }
    // Another volume: copy whole, then delete the source.
    step = copyItem(source, target, replace, sourceIsFolder ? -1 : qint64(src.st_size));
    if (step != stDone)
        return step;
    const TIoResult removed = removeAll(source);
    if (!removed.ok()) {
        if (!sourceIsFolder)
            ::unlink(to.constData()); // the source is whole: one copy is enough
        fail(QStringLiteral("Cannot move '%1': the source could not be deleted: %2: %3.")
                 .arg(source, removed.path, reasonOf(removed.err)));
        return stFailed;
    }
    return stDone;
}

TFileOperation::TStep TFileOperation::copyItem(const QString &source, const QString &target, bool replace, qint64 size)
{
    const bool folder = size < 0;
    const qint64 total = folder ? treeSize(source) : size;
    auto job = [source, target, replace, folder](std::atomic<qint64> &done, const std::atomic<bool> &cancel) {
        return folder ? copyTree(source, target, done, cancel) : copyFile(source, target, replace, done, cancel);
    };
    TIoResult result;
    std::atomic<qint64> done = 0;
    std::atomic<bool> cancel = false;
    if (total < ProgressThreshold || !m_questions) {
        result = job(done, cancel);
    } else {
        // Large copies run on a worker so that the window stays alive and the
        // progress window can cancel them.
        const std::unique_ptr<QThread> worker(QThread::create([&] { result = job(done, cancel); }));
        const bool showProgress = !m_flags.testFlag(fofSilent);
        if (showProgress)
            m_questions->BeginProgress(m_progressTitle.isEmpty() ? QStringLiteral("Copying") : m_progressTitle,
                                       m_flags.testFlag(fofSimpleProgress) ? QString() : nameOf(source), total);
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(50);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        tick.start();
        while (!worker->isFinished()) {
            if (showProgress && !cancel && !m_questions->UpdateProgress(done))
                cancel = true;
            if (worker->isFinished())
                break;
            loop.exec(showProgress && m_questions->ProgressTakesInput() ? QEventLoop::AllEvents
                                                                        : QEventLoop::ExcludeUserInputEvents);
        }
        worker->wait();
        if (showProgress)
            m_questions->EndProgress();
    }
    if (result.cancelled) {
        if (folder)
            removeAll(target);
        m_aborted = true;
        return stCancelled;
    }
    if (!result.ok()) {
        if (folder && !(result.path == target && result.err == EEXIST))
            removeAll(target); // the folder was made by this copy
        QString text = QStringLiteral("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(result.err));
        if (folder && !result.path.isEmpty())
            text = QStringLiteral("Cannot %1 '%2' to '%3': %4: %5.")
                       .arg(verb(), source, target, result.path, reasonOf(result.err));
        fail(text);
        return stFailed;
    }
    return stDone;
}

TFileOperation::TStep TFileOperation::deleteOne(const QString &path)
{
    struct stat st;
    if (!lstatPath(path, &st)) {
        fail(QStringLiteral("Cannot delete '%1': %2.").arg(path, reasonOf(errno)));
        return stFailed;
    }
    const bool toTrash = m_flags.testFlag(fofAllowUndo);
    if (S_ISDIR(st.st_mode) && m_flags.testFlag(fofFilesOnly))
        return stSkipped;
    if (!m_flags.testFlag(fofNoConfirmation)) {
        const auto answer = ask([&] { return m_questions->ConfirmDelete(path, toTrash); });
        if (answer != TFileOpQuestions::anYes) {
            m_aborted = true;
            return answer == TFileOpQuestions::anCancel ? stCancelled : stSkipped;
        }
    }
    if (toTrash)
        return trashOne(path);
    const TIoResult r = removeAll(path);
    if (!r.ok()) {
        fail(r.path == path ? QStringLiteral("Cannot delete '%1': %2.").arg(path, reasonOf(r.err))
                            : QStringLiteral("Cannot delete '%1': %2: %3.").arg(path, r.path, reasonOf(r.err)));
        return stFailed;
    }
    return stDone;
}

TFileOperation::TStep TFileOperation::trashOne(const QString &path)
{
    const TTrashResult trashed = Trash::MoveToTrash(enc(path));
    if (trashed.ok)
        return stDone;
    const QString reason = trashed.reason;
    const auto answer = ask([&] { return m_questions->ConfirmDeleteWithoutTrash(path, reason); });
    if (answer != TFileOpQuestions::anYes) {
        m_aborted = true;
        return answer == TFileOpQuestions::anCancel ? stCancelled : stSkipped;
    }
    const TIoResult r = removeAll(path);
    if (!r.ok()) {
        fail(QStringLiteral("Cannot delete '%1': %2.").arg(r.path, reasonOf(r.err)));
        return stFailed;
    }
    return stDone;
}

// The dialogs.

TFileOpDialogs::TFileOpDialogs(QWidget *owner) : m_owner(owner)
{}

TFileOpDialogs::~TFileOpDialogs()
{
    delete m_progress;
}

TFileOpQuestions::TAnswer TFileOpDialogs::askYesNo(const QString &text, bool withCancel)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Pagelens"), text,
                    QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                    m_owner);
    box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return anYes;
    case QMessageBox::No: return anNo;
    default: return anCancel;
    }
}

TFileOpQuestions::TAnswer TFileOpDialogs::ConfirmReplace(const QString &source, const QString &target)
{
    QFileInfo s(source), t(target);
    return askYesNo(QStringLiteral("'%1' already exists (%2 bytes, modified %3).\n\n"
                                   "Do you want to replace it with '%4' (%5 bytes, modified %6)?")
                        .arg(target)
                        .arg(t.size())
                        .arg(QLocale().toString(t.lastModified(), QLocale::ShortFormat))
                        .arg(source)
                        .arg(s.size())
                        .arg(QLocale().toString(s.lastModified(), QLocale::ShortFormat)),
                    true);
}

TFileOpQuestions::TAnswer TFileOpDialogs::ConfirmCreateFolder(const QString &folder)
{
    return askYesNo(QStringLiteral("The folder '%1' does not exist.\n\nDo you want to create it?").arg(folder), true);
}

TFileOpQuestions::TAnswer TFileOpDialogs::ConfirmDelete(const QString &path, bool toTrash)
{
    return askYesNo(toTrash ? QStringLiteral("Are you sure you want to move '%1' to the trash?").arg(path)
                            : QStringLiteral("Are you sure you want to delete '%1' permanently?").arg(path),
                    true);
}

TFileOpQuestions::TAnswer TFileOpDialogs::ConfirmDeleteWithoutTrash(const QString &path, const QString &reason)
{
    return askYesNo(QStringLiteral("'%1' cannot be moved to the trash: %2\n\nDo you want to delete it permanently?")
                        .arg(path, reason),
                    true);
}

void TFileOpDialogs::ShowError(const QString &text)
{
    QMessageBox::critical(m_owner, QStringLiteral("Pagelens"), text);
}

void TFileOpDialogs::BeginProgress(const QString &title, const QString &file, qint64 total)
{
    delete m_progress;
    m_progress = new QProgressDialog(m_owner);
    m_progress->setWindowTitle(title);
    m_progress->setLabelText(file.isEmpty() ? title : QStringLiteral("Copying '%1'").arg(file));
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setRange(0, 1000);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    m_progress->hide();
    m_total = qMax<qint64>(total, 1);
    m_cancelled = false;
    QObject::connect(m_progress, &QProgressDialog::canceled, [this] { m_cancelled = true; });
    m_startedMs = QDateTime::currentMSecsSinceEpoch();
}

bool TFileOpDialogs::UpdateProgress(qint64 done)
{
    if (!m_progress)
        return true;
    // Shown only once the copy has taken half a second: short copies never flash.
    if (!m_progress->isVisible() && !m_cancelled && QDateTime::currentMSecsSinceEpoch() - m_startedMs >= 500)
        m_progress->show();
    if (m_progress->isVisible())
        m_progress->setValue(int(done * 1000 / m_total));
    return !m_cancelled;
}

void TFileOpDialogs::EndProgress()
{
    delete m_progress;
    m_progress = nullptr;
}

bool TFileOpDialogs::ProgressTakesInput() const
{
    return m_progress && m_progress->isVisible();
}
