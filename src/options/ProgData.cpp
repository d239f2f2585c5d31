// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/ProgData.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QUrl>

// ------------------------------------------------------------ ProgramEntry

namespace ProgramEntry {

QString Make(const QString &name, const QString &commandLine)
{
    return QStringLiteral("%1 %2 %3").arg(name, QString(Separator), commandLine);
}

static QString word(const QString &entry, int index)
{
    const QStringList words = entry.split(Separator, Qt::SkipEmptyParts);
    return index < words.size() ? words[index].trimmed() : QString();
}

QString Name(const QString &entry)
{
    return word(entry, 0);
}

QString CommandLine(const QString &entry)
{
    return word(entry, 1);
}

QString MenuCaption(const QString &entry)
{
    const QString name = Name(entry);
    const int bar = name.indexOf(QLatin1Char('|'));
    return bar < 0 ? name : name.left(bar);
}

} // namespace ProgramEntry

// ----------------------------------------------------------- StartProgram

bool StartProgram(const QString &program, const QString &file, QString *error)
{
    QString reason;
    if (program.trimmed().isEmpty()) {
        reason = QCoreApplication::translate("TProgDataForm", "No program is given.");
    } else {
        // The full path begins with "/", so it can never be read as an option.
        QProcess process;
        process.setProgram(program);
        process.setArguments({QFileInfo(file).absoluteFilePath()});
        process.setStandardInputFile(QProcess::nullDevice());
        if (process.startDetached())
            return true;
        reason = process.errorString();
    }
    if (error)
        *error = QCoreApplication::translate("TProgDataForm", "Cannot start %1:\n%2").arg(program, reason);
    return false;
}

// ---------------------------------------------------------- TProgDataForm

TProgDataForm::TProgDataForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgDataForm"));
    NameLabel = new QLabel(tr("&Name in menu:"), this);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setAccessibleName(tr("Name in menu"));
    NameLabel->setBuddy(NameEdit);
    CmdLabel = new QLabel(tr("&Command line:"), this);
    CmdLabel->setObjectName(QStringLiteral("CmdLabel"));
    FilenameEdit = new QLineEdit(this);
    FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
    FilenameEdit->setAccessibleName(tr("Command line"));
    CmdLabel->setBuddy(FilenameEdit);
    OpenBtn = new QPushButton(QStringLiteral("..."), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    OpenBtn->setAccessibleName(tr("Browse for a program"));
    OpenBtn->setAutoDefault(false);
    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAccessibleName(tr("OK"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAccessibleName(tr("Cancel"));
    CancelBtn->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(NameLabel, 0, 0);
    grid->addWidget(NameEdit, 0, 1, 1, 2);
    grid->addWidget(CmdLabel, 1, 0);
    grid->addWidget(FilenameEdit, 1, 1);
    grid->addWidget(OpenBtn, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);

    setTabOrder(NameEdit, FilenameEdit);
    setTabOrder(FilenameEdit, OpenBtn);
    setTabOrder(OpenBtn, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    connect(NameEdit, &QLineEdit::textChanged, this, &TProgDataForm::EditorsChange);
    connect(FilenameEdit, &QLineEdit::textChanged, this, &TProgDataForm::EditorsChange);
    connect(OpenBtn, &QPushButton::clicked, this, &TProgDataForm::OpenBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint().expandedTo(QSize(426, 124)));
}

void TProgDataForm::EditorsChange()
{
    OKBtn->setEnabled(!NameEdit->text().trimmed().isEmpty() && !FilenameEdit->text().trimmed().isEmpty());
}

namespace {

// Folders and executable files. QDir::Executable cannot do this in a file
// dialog: its model reads a lone permission flag the other way round and
// hides every readable entry, so the dialog listed nothing at all.
class TProgramFilesModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || (info.isFile() && info.isExecutable());
    }
};

} // namespace

void TProgDataForm::SetUpProgramDialog(QFileDialog &dialog) const
{
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(tr("Program files (*)"));
    // The desktop's own dialog cannot be told to list executables only.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    dialog.setProxyModel(new TProgramFilesModel(&dialog));
    const QFileInfo current(FilenameEdit->text().trimmed());
    if (current.isFile())
        dialog.setDirectory(current.absolutePath());
}

void TProgDataForm::OpenBtnClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ProgramFileDialog"));
    SetUpProgramDialog(dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FilenameEdit->setText(dialog.selectedFiles().constFirst());
}

bool EditProgramEntry(QWidget *parent, const QString &caption, QString &name, QString &commandLine)
{
    TProgDataForm form(parent);
    form.setWindowTitle(caption);
    form.NameEdit->setText(name);
    form.FilenameEdit->setText(commandLine);
    if (form.exec() != QDialog::Accepted)
        return false;
    name = form.NameEdit->text();
    commandLine = form.FilenameEdit->text();
    return true;
}

// ----------------------------------------------------------- TRunWithMenu

TRunWithMenu::TRunWithMenu(QWidget *parent) : QObject(parent), m_parent(parent)
{
    RunWithItem = new QMenu(tr("&Run With"), parent);
    RunWithItem->setObjectName(QStringLiteral("RunWithItem"));
    AssocProgItem = RunWithItem->addAction(tr("&Associated program"));
    AssocProgItem->setObjectName(QStringLiteral("AssocProgItem"));
    RunWithSeparaterItem = RunWithItem->addSeparator();
    RunWithSeparaterItem->setObjectName(QStringLiteral("RunWithSeparaterItem"));
    ConfigProgsItem = RunWithItem->addAction(tr("&Configure programs..."));
    ConfigProgsItem->setObjectName(QStringLiteral("ConfigProgsItem"));
    connect(AssocProgItem, &QAction::triggered, this, [this] { RunWith(); });
    connect(ConfigProgsItem, &QAction::triggered, this, &TRunWithMenu::ConfigProgsItemClick);
}

void TRunWithMenu::Rebuild(const QStringList &programs, const QString &file)
{
    m_programs = programs;
    m_file = file;
    for (QAction *a : std::as_const(m_programItems)) {
        RunWithItem->removeAction(a);
        delete a;
    }
    m_programItems.clear();
    if (!programs.isEmpty()) {
        m_programItems.append(RunWithItem->insertSeparator(RunWithSeparaterItem));
        for (int i = 0; i < programs.size(); ++i) {
            auto *item = new QAction(ProgramEntry::MenuCaption(programs[i]), RunWithItem);
            item->setData(i);
            connect(item, &QAction::triggered, this, [this, i] {
                if (i < m_programs.size())
                    RunWith(ProgramEntry::CommandLine(m_programs[i]));
            });
            RunWithItem->insertAction(RunWithSeparaterItem, item);
            m_programItems.append(item);
        }
    }
    RunWithItem->setEnabled(!file.isEmpty());
    RunWithItem->menuAction()->setEnabled(!file.isEmpty());
}

void TRunWithMenu::RunWith(const QString &program)
{
    if (m_file.isEmpty())
        return;
    if (program.isEmpty()) {
        // The desktop's own program for the type; its reaction is all the
        // user sees, as with any opened file.
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_file));
        Q_EMIT started(program, m_file);
        return;
    }
    QString message;
    if (StartProgram(program, m_file, &message)) {
        Q_EMIT started(program, m_file);
        return;
    }
    Q_EMIT startFailed(message);
    QMessageBox::critical(m_parent, QCoreApplication::applicationName(), message);
}
