// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// "Run With" program entries: "name • command line", the bullet being the
// separator (U+2022 in the UTF-8 settings file).
namespace ProgramEntry {
inline constexpr QChar Separator = QChar(0x2022);
QString Make(const QString &name, const QString &commandLine);
// The first and second word of an entry (runs of text between separators),
// trimmed.
QString Name(const QString &entry);
QString CommandLine(const QString &entry);
// The menu caption: the trimmed name up to its first "|".
QString MenuCaption(const QString &entry);
} // namespace ProgramEntry

// Starts `program` with `file`'s full path as its one argument, without a
// shell, so a path with blanks or one that begins with "-" stays one
// argument. On failure *error is "Cannot start <program>:" and the reason.
bool StartProgram(const QString &program, const QString &file, QString *error = nullptr);

// The program entry dialog.
class TProgDataForm : public QDialog
{
    Q_OBJECT
public:
    explicit TProgDataForm(QWidget *parent = nullptr);

    QLabel *NameLabel;
    QLineEdit *NameEdit;
    QLabel *CmdLabel;
    QLineEdit *FilenameEdit;
    QPushButton *OpenBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // The "..." dialog: folders and executable files, starting in the
    // folder of the program the command line names.
    void SetUpProgramDialog(QFileDialog &dialog) const;

public Q_SLOTS:
    void EditorsChange();
    void OpenBtnClick();
};

// Shows the entry dialog with `caption` and both values; on OK copies the
// edits back and returns true, on Cancel returns false and changes nothing.
bool EditProgramEntry(QWidget *parent, const QString &caption, QString &name, QString &commandLine);

// The "&Run With" submenu of the file list's pop-up menu: "&Associated
// program", the programs (after a separator, when there are any), a
// separator and "&Configure programs...". Rebuild() runs each time the
// pop-up menu opens; clicks start the program on the file given then.
class TRunWithMenu : public QObject
{
    Q_OBJECT
public:
    explicit TRunWithMenu(QWidget *parent);

    QMenu *Menu() const { return RunWithItem; }
    // Refills the program items and enables the submenu exactly when
    // `file` is not empty.
    void Rebuild(const QStringList &programs, const QString &file);
    QString File() const { return m_file; }

    QMenu *RunWithItem;
    QAction *AssocProgItem;
    QAction *RunWithSeparaterItem;
    QAction *ConfigProgsItem;

public Q_SLOTS:
    // Without a program the file opens in the desktop's associated
    // program; with one, the program starts with the file as argument and
    // a failure is shown in an error box.
    void RunWith(const QString &program = QString());

Q_SIGNALS:
    // "&Configure programs...": the owner opens the Options dialog on the
    // Programs page.
    void ConfigProgsItemClick();
    // Whatever RunWith started or failed to start, for the owner and tests.
    void started(const QString &program, const QString &file);
    void startFailed(const QString &message);

private:
    QWidget *m_parent;
    QStringList m_programs;
    QList<QAction *> m_programItems;
    QString m_file;
};
