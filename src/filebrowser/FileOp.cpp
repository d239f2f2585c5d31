// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileOp.h"

#include "filebrowser/FileCopy.h"
#include "filebrowser/Trash.h"
#include "framework/NativeNames.h"
#include "framework/Paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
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
    case foCopy: return tr("copy");
    case foMove: return tr("move");
    case foRename: return tr("rename");
    case foDelete: break;
    }
    return tr("delete");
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
        fail(tr("Cannot %1: no file was given.").arg(verb()));
        return false;
    }
    for (const QString &path : std::as_const(m_from) + (m_operation == foDelete ? QStringList() : m_to)) {
        if (!isFullPath(path)) {
            fail(tr("Cannot %1 '%2': it is not a full path.").arg(verb(), path));
            return false;
        }
    }

    if (m_operation != foDelete && (m_from.size() == 1 || m_flags.testFlag(fofMultiDestFiles))) {
        // Checked before cleaning: 'x/..' would otherwise name the folder above.
        for (const QString &target : std::as_const(m_to)) {
            if (const int err = badTargetName(target)) {
                fail(tr("Cannot %1 '%2' to '%3': %4.").arg(verb(), m_from.first(), target, reasonOf(err)));
                return false;
            }
        }
    }
    QStringList sources;
    for (const QString &path : std::as_const(m_from)) {
        QString clean = QDir::cleanPath(path);
        if (clean == QLatin1String("/")) {
            fail(tr("Cannot %1 '/'.").arg(verb()));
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
        fail(
            tr("Cannot %1: %2 files were given for %3 destinations.").arg(verb()).arg(sources.size()).arg(m_to.size()));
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
        fail(tr("Cannot %1 to '%2': %3.").arg(verb(), folder, reasonOf(ENOTDIR)));
        *step = stFailed;
        return false;
    }
    if (errno != ENOENT) {
        fail(tr("Cannot %1 to '%2': %3.").arg(verb(), folder, reasonOf(errno)));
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
            fail(tr("Cannot create the folder '%1': %2.").arg(path, reasonOf(errno)));
            *step = stFailed;
            return false;
        }
    }
    if (!statPath(folder, &st) || !S_ISDIR(st.st_mode)) {
        fail(tr("Cannot create the folder '%1': %2.").arg(folder, reasonOf(ENOTDIR)));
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
        fail(tr("Cannot %1 '%2': %3.").arg(verb(), source, reasonOf(errno)));
        return stFailed;
    }
    const bool sourceIsFolder = S_ISDIR(src.st_mode);
    if (sourceIsFolder && m_flags.testFlag(fofFilesOnly))
        return stSkipped;
    if (const int err = badTargetName(target)) {
        fail(tr("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(err)));
        return stFailed;
    }
    if (sourceIsFolder && (target + QLatin1Char('/')).startsWith(source + QLatin1Char('/'))) {
        fail(tr("Cannot %1 '%2' into itself.").arg(verb(), source));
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
                fail(tr("Cannot %1 '%2' to '%3': they are the same file.").arg(verb(), source, target));
                return stFailed;
            }
            if (::rename(enc(source).constData(), enc(target).constData()) != 0) {
                fail(tr("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(errno)));
                return stFailed;
            }
            return stDone;
        }
        struct stat followed;
        const bool targetIsFolder = statPath(target, &followed) && S_ISDIR(followed.st_mode);
        if (m_flags.testFlag(fofRenameOnCollision)) {
            target = freeNameFor(target, sourceIsFolder);
            if (target.isEmpty()) {
                fail(tr("Cannot %1 '%2': no free name in '%3'.").arg(verb(), source, parentOf(givenTarget)));
                return stFailed;
            }
        } else if (targetIsFolder) {
            fail(tr("Cannot %1 '%2' to '%3': a folder of that name exists and is never replaced.")
                     .arg(verb(), source, target));
            return stFailed;
        } else if (sourceIsFolder || m_operation == foRename) {
            fail(tr("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(EEXIST)));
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
        fail(tr("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(errno)));
        return stFailed;
    }

    if (m_operation == foCopy)
        return copyItem(source, target, replace, sourceIsFolder ? -1 : qint64(src.st_size));

    const QByteArray from = enc(source), to = enc(target);
    const int err = replace ? (::rename(from.constData(), to.constData()) == 0 ? 0 : errno) : renameNoReplace(from, to);
    if (err == 0)
        return stDone;
    if (err != EXDEV || m_operation == foRename) {
        fail(tr("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(err)));
        return stFailed;
    }
    // Another volume: copy whole and on disk, then delete what was copied.
    return copyItem(source, target, replace, sourceIsFolder ? -1 : qint64(src.st_size), true);
}

TFileOperation::TStep TFileOperation::copyItem(const QString &source, const QString &target, bool replace, qint64 size,
                                               bool move)
{
    const bool folder = size < 0;
    const qint64 total = folder ? treeSize(source) : size;
    std::atomic<qint64> done = 0;
    std::atomic<bool> cancel = false;
    TFileCopy copier(done, cancel);
    TCopyFailure result;
    auto job = [&] { result = copier.Copy(source, target, replace); };
    if (total < ProgressThreshold || !m_questions) {
        job();
    } else {
        // Large copies run on a worker so that the window stays alive and the
        // progress window can cancel them.
        const std::unique_ptr<QThread> worker(QThread::create(job));
        const bool showProgress = !m_flags.testFlag(fofSilent);
        if (showProgress)
            m_questions->BeginProgress(m_progressTitle.isEmpty() ? tr("Copying") : m_progressTitle,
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
    const QStringList notes = copier.Notes();
    if (!result.ok()) {
        // Only what this copy made goes; a folder that others have put files
        // into meanwhile stays, with their files.
        const QStringList kept = copier.Undo();
        QString text;
        if (result.cancelled) {
            m_aborted = true;
        } else if (folder && !result.path.isEmpty() && result.path != target) {
            text = tr("Cannot %1 '%2' to '%3': %4: %5.").arg(verb(), source, target, result.path, reasonOf(result.err));
        } else {
            text = tr("Cannot %1 '%2' to '%3': %4.").arg(verb(), source, target, reasonOf(result.err));
        }
        if (!kept.isEmpty())
            text +=
                tr("%1Kept, because they hold files this %2 did not make: %3.")
                    .arg(text.isEmpty() ? QString() : QStringLiteral("\n"), verb(), kept.join(QStringLiteral("; ")));
        if (!text.isEmpty())
            fail(text);
        return result.cancelled ? stCancelled : stFailed;
    }
    if (!notes.isEmpty())
        fail(tr("'%1' was %2 to '%3', but not all of it:\n%4")
                 .arg(source, move ? tr("moved") : tr("copied"), target, notes.join(QLatin1Char('\n'))));
    const TStep step = copier.LeftSomethingOut() ? stFailed : stDone;
    if (!move)
        return step;
    TCopyFailure removed;
    const QStringList left = copier.RemoveCopiedSource(source, &removed);
    if (!removed.ok()) {
        if (!folder)
            ::unlink(enc(target).constData()); // the source is whole: one copy is enough
        fail(tr("Cannot move '%1': the source could not be deleted: %2: %3.")
                 .arg(source, removed.path, reasonOf(removed.err)));
        return stFailed;
    }
    if (!left.isEmpty()) {
        fail(tr("'%1' was moved to '%2', but these stay where they were, because they were not copied "
                "or changed during the move: %3.")
                 .arg(source, target, left.join(QStringLiteral("; "))));
        return stFailed;
    }
    return step;
}

TFileOperation::TStep TFileOperation::deleteOne(const QString &path)
{
    struct stat st;
    if (!lstatPath(path, &st)) {
        fail(tr("Cannot delete '%1': %2.").arg(path, reasonOf(errno)));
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
        fail(r.path == path ? tr("Cannot delete '%1': %2.").arg(path, reasonOf(r.err))
                            : tr("Cannot delete '%1': %2: %3.").arg(path, r.path, reasonOf(r.err)));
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
        fail(tr("Cannot delete '%1': %2.").arg(r.path, reasonOf(r.err)));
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
    // One pass over the text: a name holding "%2" stays a name.
    const QLocale locale;
    return askYesNo(
        QCoreApplication::translate("TFileOperation", "'%1' already exists (%2 bytes, modified %3).\n\n"
                                                      "Do you want to replace it with '%4' (%5 bytes, modified %6)?")
            .arg(target, locale.toString(t.size()), locale.toString(t.lastModified(), QLocale::ShortFormat), source,
                 locale.toString(s.size()), locale.toString(s.lastModified(), QLocale::ShortFormat)),
        true);
}

TFileOpQuestions::TAnswer TFileOpDialogs::ConfirmCreateFolder(const QString &folder)
{
    return askYesNo(
        QCoreApplication::translate("TFileOperation", "The folder '%1' does not exist.\n\nDo you want to create it?")
            .arg(folder),
        true);
}

TFileOpQuestions::TAnswer TFileOpDialogs::ConfirmDelete(const QString &path, bool toTrash)
{
    return askYesNo(
        toTrash ? QCoreApplication::translate("TFileOperation", "Are you sure you want to move '%1' to the trash?")
                      .arg(path)
                : QCoreApplication::translate("TFileOperation", "Are you sure you want to delete '%1' permanently?")
                      .arg(path),
        true);
}

TFileOpQuestions::TAnswer TFileOpDialogs::ConfirmDeleteWithoutTrash(const QString &path, const QString &reason)
{
    return askYesNo(
        QCoreApplication::translate("TFileOperation",
                                    "'%1' cannot be moved to the trash: %2\n\nDo you want to delete it permanently?")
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
    m_progress->setLabelText(file.isEmpty() ? title
                                            : QCoreApplication::translate("TFileOperation", "Copying '%1'").arg(file));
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
