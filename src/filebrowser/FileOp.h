// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class QProgressDialog;

// The questions and progress of a file operation. The engine asks through this
// interface only, so tests answer without dialogs and the engine needs no widgets.
class TFileOpQuestions
{
public:
    enum TAnswer { anYes, anNo, anCancel };
    virtual ~TFileOpQuestions() = default;

    // Replace the existing `target` with `source`? No skips this file.
    virtual TAnswer ConfirmReplace(const QString &source, const QString &target) = 0;
    // Create the missing folder `folder`?
    virtual TAnswer ConfirmCreateFolder(const QString &folder) = 0;
    // Delete `path`: toTrash tells whether it goes to the trash or is gone for good.
    virtual TAnswer ConfirmDelete(const QString &path, bool toTrash) = 0;
    // The trash cannot take `path` (reason given): delete it permanently instead?
    virtual TAnswer ConfirmDeleteWithoutTrash(const QString &path, const QString &reason) = 0;
    virtual void ShowError(const QString &text) = 0;

    // A long copy: begin, then regular updates (false = the user cancelled), end.
    virtual void BeginProgress(const QString &title, const QString &file, qint64 total) = 0;
    virtual bool UpdateProgress(qint64 done) = 0;
    virtual void EndProgress() = 0;
    // While the progress window is up it takes input; before that input waits.
    virtual bool ProgressTakesInput() const = 0;
};

enum TFileOp { foCopy, foDelete, foMove, foRename };

enum TFileOpFlag {
    fofAllowUndo = 0x001,
    fofConfirmMouse = 0x002,
    fofFilesOnly = 0x004,
    fofMultiDestFiles = 0x008,
    fofNoConfirmation = 0x010,
    fofNoConfirmMkDir = 0x020,
    fofRenameOnCollision = 0x040,
    fofSilent = 0x080,
    fofSimpleProgress = 0x100,
};
Q_DECLARE_FLAGS(TFileOpFlags, TFileOpFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFileOpFlags)

// Copy, move, rename and delete of files and folders, done by Pagelens itself:
// copies keep what `cp -a` keeps and appear under their name only when whole
// and on disk (FileCopy.h); deletions with fofAllowUndo go to the freedesktop trash.
class TFileOperation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int Operation READ OperationCode WRITE SetOperationCode)
    Q_PROPERTY(int Flags READ FlagBits WRITE SetFlagBits)
    Q_PROPERTY(QString FilesFrom READ FilesFrom WRITE SetFilesFrom)
    Q_PROPERTY(QString FilesTo READ FilesTo WRITE SetFilesTo)
    Q_PROPERTY(bool OperationAborted READ OperationAborted WRITE SetOperationAborted)
    Q_PROPERTY(QString ProgressTitle READ ProgressTitle WRITE SetProgressTitle)
public:
    explicit TFileOperation(QObject *parent = nullptr);
    ~TFileOperation() override;

    bool Active() const { return false; }
    void SetActive(bool on); // true runs the operation at once

    TFileOp Operation() const { return m_operation; }
    void SetOperation(TFileOp op) { m_operation = op; }
    TFileOpFlags Flags() const { return m_flags; }
    void SetFlags(TFileOpFlags flags) { m_flags = flags; }

    // Path lists: one full path per element, so names may hold ";".
    QStringList FilesFromList() const { return m_from; }
    void SetFilesFromList(const QStringList &paths) { m_from = paths; }
    QStringList FilesToList() const { return m_to; }
    void SetFilesToList(const QStringList &paths) { m_to = paths; }
    // The ";"-separated forms, for callers that hold names without ";".
    QString FilesFrom() const { return m_from.join(QLatin1Char(';')); }
    void SetFilesFrom(const QString &text);
    QString FilesTo() const { return m_to.join(QLatin1Char(';')); }
    void SetFilesTo(const QString &text);

    bool OperationAborted() const { return m_aborted; }
    void SetOperationAborted(bool) {} // read-only in effect
    QString ProgressTitle() const { return m_progressTitle; }
    void SetProgressTitle(const QString &title) { m_progressTitle = title; }

    // Questions, errors and progress go here; without it every question is
    // answered No and errors are only collected.
    void SetQuestions(TFileOpQuestions *questions) { m_questions = questions; }
    TFileOpQuestions *Questions() const { return m_questions; }

    // Runs the operation. True when no file failed and nothing was cancelled;
    // OperationAborted tells whether a question was declined or the user cancelled.
    bool Execute();

    // The error texts of the last Execute, as shown.
    QStringList Errors() const { return m_errors; }

    // Files at least this large are copied with progress reports.
    static constexpr qint64 ProgressThreshold = qint64(4) * 1024 * 1024;

private:
    int OperationCode() const { return int(m_operation); }
    void SetOperationCode(int op) { m_operation = TFileOp(op); }
    int FlagBits() const { return int(m_flags); }
    void SetFlagBits(int bits) { m_flags = TFileOpFlags(bits); }

    enum TStep { stDone, stSkipped, stFailed, stCancelled };
    TStep transferOne(const QString &source, const QString &target);
    TStep deleteOne(const QString &path);
    TStep trashOne(const QString &path);
    // move: the source goes once the copy is whole and on disk.
    TStep copyItem(const QString &source, const QString &target, bool replace, qint64 size, bool move = false);
    bool ensureFolder(const QString &folder, TStep *step);
    TFileOpQuestions::TAnswer ask(const std::function<TFileOpQuestions::TAnswer()> &question);
    void fail(const QString &text);
    QString verb() const;

    TFileOp m_operation = foCopy;
    TFileOpFlags m_flags;
    QStringList m_from;
    QStringList m_to;
    bool m_aborted = false;
    QString m_progressTitle;
    TFileOpQuestions *m_questions = nullptr;
    QStringList m_errors;
};

// The dialogs of a file operation: message boxes for the questions and errors,
// and a progress window that appears once a copy has taken half a second.
class TFileOpDialogs : public TFileOpQuestions
{
public:
    explicit TFileOpDialogs(QWidget *owner = nullptr);
    ~TFileOpDialogs() override;

    TAnswer ConfirmReplace(const QString &source, const QString &target) override;
    TAnswer ConfirmCreateFolder(const QString &folder) override;
    TAnswer ConfirmDelete(const QString &path, bool toTrash) override;
    TAnswer ConfirmDeleteWithoutTrash(const QString &path, const QString &reason) override;
    void ShowError(const QString &text) override;
    void BeginProgress(const QString &title, const QString &file, qint64 total) override;
    bool UpdateProgress(qint64 done) override;
    void EndProgress() override;
    bool ProgressTakesInput() const override;

private:
    TAnswer askYesNo(const QString &text, bool withCancel);

    QWidget *m_owner;
    QProgressDialog *m_progress = nullptr;
    qint64 m_total = 0;
    qint64 m_startedMs = 0;
    bool m_cancelled = false;
};
