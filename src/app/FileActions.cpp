// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileActions.h"
#include "bookmarks/MRUList.h"

#include "controls/MessDlgs.h"

#include "filebrowser/ItemProp.h"
#include "filebrowser/PathsMime.h"
#include "framework/NativeNames.h"
#include "framework/Paths.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>

namespace {

// Keeps the submenus' fixed items: "&Browse..." first, "-" and
// "&Configure Bookmarks..." last; bookmark items go between.
constexpr const char *targetTag = "pagelensBookmarkIndex";

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The operation's questions and errors name files by path; a name reads there
// as in the list: U+FFFD for the bytes it keeps, control characters as pictures.
class TShownNameQuestions : public TFileOpQuestions
{
public:
    explicit TShownNameQuestions(TFileOpQuestions *dialogs) : m_dialogs(dialogs) {}

    TAnswer ConfirmReplace(const QString &source, const QString &target) override
    {
        return m_dialogs->ConfirmReplace(source, target); // it looks at both files
    }
    TAnswer ConfirmCreateFolder(const QString &folder) override
    {
        return m_dialogs->ConfirmCreateFolder(VisibleName(folder));
    }
    TAnswer ConfirmDelete(const QString &path, bool toTrash) override
    {
        return m_dialogs->ConfirmDelete(VisibleName(path), toTrash);
    }
    TAnswer ConfirmDeleteWithoutTrash(const QString &path, const QString &reason) override
    {
        return m_dialogs->ConfirmDeleteWithoutTrash(VisibleName(path), reason);
    }
    void ShowError(const QString &text) override { m_dialogs->ShowError(ShownName(text)); }
    void BeginProgress(const QString &title, const QString &file, qint64 total) override
    {
        m_dialogs->BeginProgress(title, VisibleName(file), total);
    }
    bool UpdateProgress(qint64 done) override { return m_dialogs->UpdateProgress(done); }
    void EndProgress() override { m_dialogs->EndProgress(); }
    bool ProgressTakesInput() const override { return m_dialogs->ProgressTakesInput(); }

private:
    TFileOpQuestions *m_dialogs;
};

} // namespace

TFileActions::TFileActions(TFileActionsHost *host, QObject *parent)
    : QObject(parent), m_host(host), m_menu(new QMenu(host->dialogOwner())), m_fileOper(new TFileOperation(this))
{
    m_fileOper->setObjectName(QStringLiteral("FileOper"));
    m_fileOper->SetOperation(foCopy);
    m_fileOper->SetFlags(fofAllowUndo);
    m_dialogs = std::make_unique<TFileOpDialogs>(host->dialogOwner());
    m_shownNames = std::make_unique<TShownNameQuestions>(m_dialogs.get());
    m_fileOper->SetQuestions(m_shownNames.get());

    m_prompts.AskText = [](const QString &c, const QString &p, const QString &t) -> std::optional<QString> {
        QString value = t;
        if (!InputQuery(c, p, value, 1))
            return std::nullopt;
        return value;
    };
    m_prompts.ChooseFolder = [host](const QString &title, const QString &start) {
        return BrowseForFolder(title, start, host->dialogOwner());
    };
    m_prompts.ShowError = [dialogs = m_shownNames.get()](const QString &text) { dialogs->ShowError(text); };
    m_prompts.Modifiers = [] { return QGuiApplication::keyboardModifiers(); };

    m_menu->setObjectName(QStringLiteral("FileListMenu"));
    m_copyMenu = buildTargetMenu(tr("&Copy to"), foCopy, &CopyToItem);
    CopyToItem->setObjectName(QStringLiteral("CopyToItem"));
    m_moveMenu = buildTargetMenu(tr("Mo&ve to"), foMove, &MoveToItem);
    MoveToItem->setObjectName(QStringLiteral("MoveToItem"));
    RenameItem = m_menu->addAction(tr("Re&name..."), this, &TFileActions::RenameItemClick);
    RenameItem->setObjectName(QStringLiteral("RenameItem"));
    DeleteItem = m_menu->addAction(tr("&Delete..."), this, &TFileActions::DeleteItemClick);
    DeleteItem->setObjectName(QStringLiteral("DeleteItem"));
    CopyPathItem = m_menu->addAction(tr("Copy &path"), this, &TFileActions::CopyPathItemClick);
    CopyPathItem->setObjectName(QStringLiteral("CopyPathItem"));
    m_menu->addSeparator();
    m_runWithMenu = m_menu->addMenu(tr("&Run With"));
    m_runWithMenu->setObjectName(QStringLiteral("RunWithMenu"));
    RunWithItem = m_runWithMenu->menuAction();
    RunWithItem->setObjectName(QStringLiteral("RunWithItem"));
    m_menu->addSeparator();
    RefreshDirItem = m_menu->addAction(tr("R&efresh directory"), this, &TFileActions::RefreshDirRequested);
    RefreshDirItem->setObjectName(QStringLiteral("RefreshDirItem"));
    m_menu->addSeparator();
    DetailsItem = m_menu->addAction(tr("De&tails"));
    DetailsItem->setObjectName(QStringLiteral("DetailsItem"));
    DetailsItem->setCheckable(true);
    connect(DetailsItem, &QAction::triggered, this, &TFileActions::DetailsRequested);
    QMenu *arrange = m_menu->addMenu(tr("&Arrange Icons"));
    ArrangeItem = arrange->menuAction();
    ArrangeItem->setObjectName(QStringLiteral("ArrangeItem"));
    auto *group = new QActionGroup(arrange);
    QAction **byItems[] = {&ByNameItem, &BySizeItem, &ByTypeItem, &ByDateItem};
    const char *byCaptions[] = {QT_TR_NOOP("by &Name"), QT_TR_NOOP("by &Size"), QT_TR_NOOP("by &Type"),
                                QT_TR_NOOP("by &Date")};
    const char *byNames[] = {"ByNameItem", "BySizeItem", "ByTypeItem", "ByDateItem"};
    for (int column = 0; column < 4; ++column) {
        QAction *item = arrange->addAction(tr(byCaptions[column]));
        item->setObjectName(QString::fromLatin1(byNames[column]));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, column] { Q_EMIT SortByRequested(column); });
        *byItems[column] = item;
    }
    m_menu->addSeparator();
    PropItem = m_menu->addAction(tr("Properties"), this, &TFileActions::PropItemClick);
    PropItem->setObjectName(QStringLiteral("PropItem"));
    connect(m_menu, &QMenu::aboutToShow, this, &TFileActions::FileListMenuPopup);
}

TFileActions::~TFileActions()
{
    m_fileOper->SetQuestions(nullptr);
    delete m_menu.data();
}

QMenu *TFileActions::buildTargetMenu(const QString &caption, TFileOp op, QAction **item)
{
    QMenu *menu = m_menu->addMenu(caption);
    menu->setToolTipsVisible(true);
    *item = menu->menuAction();
    QAction *browse = menu->addAction(tr("&Browse..."), this,
                                      op == foMove ? &TFileActions::MoveBrowseClick : &TFileActions::CopyBrowseClick);
    browse->setObjectName(op == foMove ? QStringLiteral("MoveBrowseItem") : QStringLiteral("CopyBrowseItem"));
    menu->addSeparator()->setObjectName(QStringLiteral("fixed"));
    menu->addAction(tr("&Configure Bookmarks..."), this, [this] { m_host->ConfigureBookmarks(); });
    return menu;
}

bool TFileActions::IsValidFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool TFileActions::modifierHeld(Qt::KeyboardModifier key) const
{
    return m_prompts.Modifiers && m_prompts.Modifiers().testFlag(key);
}

void TFileActions::FileListMenuPopup()
{
    BuildTargetMenus();
    m_host->rebuildRunWithMenu(m_runWithMenu);
    const QString file = m_host->SelectedFile();
    const bool hasFile = !file.isEmpty();
    for (QAction *item : {CopyToItem, MoveToItem, RenameItem, DeleteItem, RunWithItem, PropItem})
        item->setEnabled(hasFile);
    CopyPathItem->setEnabled(!m_host->selectedPaths().isEmpty());
    // A program is given the file as text, which cannot hold bytes that are no UTF-8.
    if (HasForeignBytes(file)) {
        RunWithItem->setEnabled(false);
        PropItem->setEnabled(false);
    }
}

void TFileActions::CopyPathItemClick()
{
    const QStringList paths = m_host->selectedPaths();
    if (!paths.isEmpty())
        QGuiApplication::clipboard()->setMimeData(PathsMimeData(paths));
}

void TFileActions::BuildTargetMenus()
{
    m_menuBookmarks = m_host->bookmarks();
    for (QMenu *menu : {m_copyMenu, m_moveMenu}) {
        const TFileOp op = menu == m_moveMenu ? foMove : foCopy;
        QList<QAction *> items = menu->actions();
        // Everything between "&Browse..." and the fixed separator goes.
        for (qsizetype i = 1; i < items.size() && items[i]->objectName() != QLatin1String("fixed"); ++i) {
            menu->removeAction(items[i]);
            delete items[i];
        }
        QAction *before = menu->actions().value(1);
        if (!m_menuBookmarks.isEmpty()) {
            QAction *separator = new QAction(menu);
            separator->setSeparator(true);
            menu->insertAction(before, separator);
        }
        for (int i = 0; i < m_menuBookmarks.size(); ++i) {
            const QString &bookmark = m_menuBookmarks[i];
            if (!QFileInfo(bookmark).isDir())
                continue;
            auto *item = new QAction(TMRUManager::MenuCaption(bookmark, QFontMetrics(menu->font())), menu);
            item->setToolTip(bookmark);
            item->setStatusTip(bookmark);
            item->setProperty(targetTag, i);
            connect(item, &QAction::triggered, this, [this, item, op] { targetItemClick(item, op); });
            menu->insertAction(before, item);
        }
    }
}

void TFileActions::targetItemClick(QAction *item, TFileOp op)
{
    const int index = item->property(targetTag).toInt();
    if (index < 0 || index >= m_menuBookmarks.size())
        return;
    DoFileOperation(op, true, modifierHeld(Qt::ControlModifier), m_menuBookmarks[index]);
}

void TFileActions::SetDialogs(TFileOpQuestions *dialogs)
{
    m_shownNames = std::make_unique<TShownNameQuestions>(dialogs ? dialogs : m_dialogs.get());
    m_fileOper->SetQuestions(m_shownNames.get());
}

void TFileActions::CopyBrowseClick()
{
    DoFileOperation(foCopy, true, modifierHeld(Qt::ControlModifier), QString());
}

void TFileActions::MoveBrowseClick()
{
    DoFileOperation(foMove, true, modifierHeld(Qt::ControlModifier), QString());
}

void TFileActions::RenameItemClick()
{
    DoFileOperation(foRename, true, false, QString());
}

void TFileActions::DeleteItemClick()
{
    DoFileOperation(foDelete, !modifierHeld(Qt::ShiftModifier), false, QString());
}

void TFileActions::DeleteKey(bool shiftHeld)
{
    DoFileOperation(foDelete, !shiftHeld, false, QString());
}

void TFileActions::PropItemClick()
{
    const QString file = m_host->SelectedFile();
    if (!file.isEmpty() && QFileInfo::exists(file))
        ShowShellProperties(file, m_host->dialogOwner());
}

void TFileActions::DoFileOperation(TFileOp operation, bool allowUndo, bool askName, const QString &targetFolder)
{
    const QString source = m_host->SelectedFile();
    if (source.isEmpty())
        return;
    QString name = nameOf(source);
    QString destination;
    // A typed name is joined to a folder: it must stay one name in that folder.
    auto acceptName = [this](const QString &typed) {
        if (IsValidFileName(typed))
            return true;
        m_prompts.ShowError(
            tr("'%1' is not a valid file name.").arg(QString(typed).replace(QChar(0), QLatin1Char(' '))));
        return false;
    };

    if (operation == foCopy || operation == foMove) {
        const bool copy = operation == foCopy;
        if (askName) {
            const auto typed = m_prompts.AskText((copy ? tr("Copy %1 as:") : tr("Move %1 as:")).arg(VisibleName(name)),
                                                 tr("Enter new name for:"), ShownName(name));
            if (!typed || typed->isEmpty())
                return;
            if (!acceptName(*typed))
                return;
            name = EditedName(name, ShownName(name), *typed);
        }
        QString folder = targetFolder;
        if (folder.isEmpty()) {
            folder = m_prompts.ChooseFolder(
                (copy ? tr("Select folder you want copy file %1 to:") : tr("Select folder you want move file %1 to:"))
                    .arg(VisibleName(name)),
                m_lastTargetFolder);
            if (folder.isEmpty())
                return;
        }
        m_lastTargetFolder = folder;
        destination = withTrailingSlash(folder) + name;
    } else if (operation == foRename) {
        // A name that is no UTF-8 is offered as shown; what the user left of it
        // keeps its bytes, so only the typed part changes on disk.
        const auto typed = m_prompts.AskText(tr("Rename file"), tr("Enter new name for:"), ShownName(name));
        if (!typed || typed->isEmpty())
            return;
        if (!acceptName(*typed))
            return;
        name = EditedName(name, ShownName(name), *typed);
        destination = withTrailingSlash(m_host->currentFolder()) + name;
    }

    QCoreApplication::processEvents(); // let the closed dialogs repaint
    m_fileOper->SetOperation(operation);
    TFileOpFlags flags = m_fileOper->Flags();
    flags.setFlag(fofAllowUndo, allowUndo);
    m_fileOper->SetFlags(flags);
    m_fileOper->SetFilesFromList({source});
    m_fileOper->SetFilesToList(destination.isEmpty() ? QStringList() : QStringList{destination});
    if (!m_fileOper->Execute() || m_fileOper->OperationAborted())
        return;

    switch (operation) {
    case foCopy: break; // the list shows a copy into its folder after the next refresh
    case foRename: m_host->RenameSelected(name); break;
    case foDelete:
    case foMove: {
        const int index = m_host->ItemIndex();
        m_host->RefreshFileList();
        m_host->setSuppressOpen(true);
        const int count = m_host->ItemCount();
        if (index >= 0 && count > 0)
            m_host->selectItem(qMin(index, count - 1));
        m_host->setSuppressOpen(false);
        break;
    }
    }
}
