// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The folder tree and the drive list of the file browser pane. Navigation goes
// through the process's current folder, but the tree's Directory is a logical
// path (cleaned, links not resolved) and is never read back from the process.

#include "filebrowser/wThread.h"
#include "framework/Volumes.h"

#include <QComboBox>
#include <QIcon>
#include <QListWidget>
#include <QPointer>
#include <QStyle>

class TSubfolderReader;
class TzDriveComboBox;

class TzDirListBox : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ShowHiddenDirs READ ShowHiddenDirs WRITE SetShowHiddenDirs)
    Q_PROPERTY(bool ShowSystemDirs READ ShowSystemDirs WRITE SetShowSystemDirs)
    Q_PROPERTY(QString Directory READ Directory)

public:
    enum TItemKind { ikOpenFolder, ikCurrentFolder, ikClosedFolder };
    enum { KindRole = Qt::UserRole + 1, NameRole, IndentRole };

    explicit TzDirListBox(QWidget *parent = nullptr);
    ~TzDirListBox() override;

    QString Directory() const { return m_directory; }
    bool ShowHiddenDirs() const { return m_showHidden; }
    // No folder is a system entry on Linux (that is a device, FIFO, socket or
    // a link to none of a file or folder): this one never adds an item.
    bool ShowSystemDirs() const { return m_showSystem; }
    // Stored only: the main window calls Refresh after setting both.
    void SetShowHiddenDirs(bool on) { m_showHidden = on; }
    void SetShowSystemDirs(bool on) { m_showSystem = on; }

    // Makes path (absolute, or relative to Directory) the current folder.
    void ChangeDirectory(const QString &path);
    // Enters a volume's mount point; *ok tells whether it worked.
    void ChangeDrive(const QString &drive, bool *ok);
    void OpenSelected();
    void Rebuild();
    void Refresh();
    QString ItemPath(int index) const;
    int CurrentFolderIndex() const { return m_currentIndex; }
    // The names of the folders (and links to folders) in `folder`, sorted as listed.
    static QStringList SubfolderNames(const QString &folder, bool showHidden);
    // The subfolders are read on a worker and listed when it is done: never
    // waited for, so a folder that does not answer holds nothing, and fills in
    // once it does. True while the current folder's have not come.
    bool SubfoldersPending() const { return m_subfoldersPending; }
    // The watch on the current folder, which keeps its subfolders up to date.
    const TDirNamesWatch *FolderWatch() const { return m_watch; }

    // The volume (mount point) holding Directory.
    QString Drive() const;
    TzDriveComboBox *DriveComboBox() const { return m_driveCombo; }
    // Where the volume list comes from (tests give fixed folders).
    void SetVolumeSource(Volumes::TVolumeSource source);
    QList<TVolume> CurrentVolumes() const;

    // Lower all, then upper the first letter and each after ' ', '/', '[', '\' or ']'.
    static QString ProperCase(const QString &text);
    // The name a folder item shows: as stored, unless its folder lies on a
    // volume that is not case-sensitive and the name is all upper or all lower case.
    static QString DisplayName(const QString &name, bool caseInsensitiveVolume);
    static QString DirErrorText(const QString &dir);
    static QString DriveErrorText(const QString &drive);
    // The message boxes the main window shows for the two error signals.
    static void ShowDirError(QWidget *parent, const QString &dir);
    static bool AskDriveRetry(QWidget *parent, const QString &drive);

    static QIcon FolderIcon(TItemKind kind);

Q_SIGNALS:
    void Change();
    void DirError(const QString &dir);
    // The handler sets *retry to try entering the volume again.
    void DriveError(const QString &drive, bool *retry);

protected:
    // The process's change-directory call; a seam for tests.
    virtual bool SetProcessFolder(const QString &path);
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TzDriveComboBox;
    QListWidgetItem *makeItem(const QString &text, const QString &name, TItemKind kind, int indent,
                              bool caseInsensitive) const;
    void addItem(const QString &text, const QString &name, TItemKind kind, int indent, bool caseInsensitive);
    void updateItemHeight();
    void updateSubfolders();
    void subfoldersRead(const QString &folder, bool withHidden, const QStringList &names);
    void showCurrentFolder();

    TDirNamesWatch *m_watch = nullptr;
    TSubfolderReader *m_subfolders = nullptr;
    bool m_subfoldersPending = false;
    QString m_directory;
    bool m_showHidden = false;
    bool m_showSystem = false;
    bool m_busy = false;
    int m_currentIndex = -1;
    QPointer<TzDriveComboBox> m_driveCombo;
    Volumes::TVolumeSource m_source;
};

class TzDriveComboBox : public QComboBox
{
    Q_OBJECT

public:
    enum { DriveRole = Qt::UserRole, TypeRole };

    explicit TzDriveComboBox(QWidget *parent = nullptr);
    ~TzDriveComboBox() override;

    TzDirListBox *DirList() const { return m_dirList; }
    // Links the tree both ways (the previous one is unlinked).
    void SetDirList(TzDirListBox *tree);
    QString Drive() const { return m_drive; }
    // Makes drive current and moves the linked tree there; false when the tree
    // could not enter it (the previous drive is then current again).
    bool ChangeDrive(const QString &drive);
    void BuildDriveList();
    void SetVolumeSource(Volumes::TVolumeSource source);

    void showPopup() override; // media come and go: the list is read afresh

    static QIcon DriveIcon(TDriveType type);

Q_SIGNALS:
    void Change();

private:
    friend class TzDirListBox;
    void selectDrive(const QString &drive); // selection only, the tree stays
    void itemActivated(int index);

    QString m_drive;
    QPointer<TzDirListBox> m_dirList;
    Volumes::TVolumeSource m_source;
};
