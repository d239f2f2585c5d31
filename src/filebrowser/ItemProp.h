// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class QLabel;
class QMenu;

// The file manager's property window and "Open With" menu of one file. The file
// manager is reached over D-Bus (org.freedesktop.FileManager1); where none
// answers, Pagelens shows its own properties dialog or opens the folder.

// Opens the properties of `path`: the file manager's window when the service is
// registered or activatable, else (or on an error reply) TFilePropertiesDialog.
void ShowShellProperties(const QString &path, QWidget *owner);
// Shows the "Open With" menu of `path` at the screen point and runs the choice.
void ShowShellMenu(const QString &path, QWidget *owner, const QPoint &screenPoint);

// Fills `menu` with the applications for the file's MIME type (default first),
// a separator and "Show in file manager".
void FillOpenWithMenu(QMenu *menu, const QString &path);
// The file manager shows the file selected in its folder; without one the folder opens.
void ShowInFileManager(const QString &path);
// Whether org.freedesktop.FileManager1 is registered or can be started.
bool FileManagerAvailable();

// Pagelens' own properties dialog: name, folder, type, size, modified,
// permissions and owner of one file. Of a symbolic link these are the link's
// own; where it leads ("Link to") and the target's type, size, date and
// permissions have rows of their own.
class TFilePropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFilePropertiesDialog(const QString &path, QWidget *parent = nullptr);
    // The text shown for a field: "Name", "Folder", "Type", "Size", "Modified",
    // "Permissions" or "Owner"; for a link also "Link to", "Target type",
    // "Target size", "Target modified", "Target permissions".
    QString Field(const QString &name) const;

private:
    QList<QPair<QString, QLabel *>> m_fields;
};
