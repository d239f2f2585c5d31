// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/BookmarkCommands.h"

#include "bookmarks/BmCfg.h"
#include "bookmarks/BmpListBox.h"
#include "framework/IniFile.h"
#include "framework/Volumes.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QStyle>

namespace {

const QString BookmarksSection = QStringLiteral("Bookmarks");
constexpr int ImageProbeTimeoutMs = 300;

QIcon bookmarkIcon(const char *resourceName, const char *theme, QStyle::StandardPixmap fallback)
{
    const QString t = QString::fromLatin1(theme);
    if (QIcon::hasThemeIcon(t))
        return QIcon::fromTheme(t);
    for (const char *ext : {".svg", ".png"}) {
        const QString res = QStringLiteral(":/bitmaps/%1%2").arg(QLatin1String(resourceName), QLatin1String(ext));
        if (QFile::exists(res))
            return QIcon(res);
    }
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

TBookmarkCommands::TBookmarkCommands(QObject *parent) : QObject(parent), m_manager(new TMRUManager(this))
{
    m_manager->setObjectName(QStringLiteral("BmManager"));
    m_manager->SetCapacity(MaxBookmarks);
    m_manager->SetMode(rmAppend);
    m_manager->SetStartAccel(1);
    m_manager->SetAccelDelimiter(adSpace);
    // 'a.htm' and 'A.htm' are two bookmarks unless their volume ignores case.
    m_manager->Strings()->SetComparer([](const QString &a, const QString &b) { return Volumes::SamePath(a, b); });
    m_manager->SetIconProvider([](const QStringList &paths) {
        const QList<QIcon> images = Images();
        QList<QIcon> icons;
        for (int i : ImageIndices(paths))
            icons << images.value(i);
        return icons;
    });
    connect(m_manager, &TMRUManager::Click, this,
            [this](const QString &name, const QString &, qint32) { OpenBookmark(name); });
}

void TBookmarkCommands::SetupMenu(QMenu *menu, std::function<QString()> directory,
                                  std::function<QString()> selectedFile)
{
    m_menu = menu;
    m_directory = std::move(directory);
    m_selectedFile = std::move(selectedFile);
    m_addBM = menu->addAction(tr("Add folder bookmark"), this, &TBookmarkCommands::AddBMItemClick);
    m_addBM->setObjectName(QStringLiteral("AddBMItem"));
    m_addFileBM = menu->addAction(tr("Add file bookmark"), this, &TBookmarkCommands::AddFileBMItemClick);
    m_addFileBM->setObjectName(QStringLiteral("AddFileBMItem"));
    m_configure = menu->addAction(tr("Configure..."), this, [this] { ConfigureBookmarks(); });
    m_configure->setObjectName(QStringLiteral("ConfigureBMItem"));
    connect(menu, &QMenu::aboutToShow, this, &TBookmarkCommands::BmMenuPopup);
    UpdateBookmarkCommands();
}

void TBookmarkCommands::LinkMenu()
{
    m_manager->SetRecentMenu(m_menu);
}

void TBookmarkCommands::SetPanel(TzBmpListBox *panel, QWidget *tree, QWidget *drives, QAction *viewButton)
{
    m_panel = panel;
    m_tree = tree;
    m_drives = drives;
    m_viewButton = viewButton;
    if (panel) {
        panel->setObjectName(QStringLiteral("BmListBox"));
        panel->SetBitmapWidth(16);
        panel->SetOffset(4);
        panel->SetImages(Images());
        connect(panel, &TzBmpListBox::ItemOpened, this, &TBookmarkCommands::OpenBookmark);
    }
}

void TBookmarkCommands::LoadBookmarks(const TIniFile &ini)
{
    if (!ini.FileExists())
        return;
    m_manager->SetMode(rmInsert);
    m_manager->LoadFromIni(ini, BookmarksSection);
    UpdateBookmarkCommands();
    m_manager->SetMode(rmAppend);
    FillBookmarkPanel();
}

void TBookmarkCommands::SaveBookmarks(TIniFile &ini) const
{
    m_manager->SaveToIni(ini, BookmarksSection);
}

void TBookmarkCommands::UpdateBookmarkCommands()
{
    const bool room = m_manager->Strings()->Count() < MaxBookmarks;
    if (m_addBM)
        m_addBM->setEnabled(room);
    if (m_addFileBM)
        m_addFileBM->setEnabled(room);
}

QList<QIcon> TBookmarkCommands::Images()
{
    return {bookmarkIcon("BM_FOLDER", "folder", QStyle::SP_DirIcon),
            bookmarkIcon("BM_FILE", "text-x-generic", QStyle::SP_FileIcon),
            bookmarkIcon("BM_MISSING", "dialog-error", QStyle::SP_MessageBoxCritical)};
}

QList<int> TBookmarkCommands::ImageIndices(const QStringList &paths)
{
    // The mount table only: listing the bookmarks must not wait on any volume.
    const QList<TVolume> volumes =
        Volumes::VolumesFromMounts(Volumes::ParseMountInfo(Volumes::ReadMountTable()), false);
    QSet<int> silentVolumes;
    QList<int> result;
    for (const QString &p : paths) {
        const int v = Volumes::IndexOfVolumeOfPath(volumes, p);
        if (silentVolumes.contains(v)) {
            result << imMissing;
            continue;
        }
        const TPathKind kind = Volumes::ProbePath(p, volumes, ImageProbeTimeoutMs);
        if (kind == pkTimedOut)
            silentVolumes.insert(v);
        result << (kind == pkFolder ? imFolder : kind == pkFile ? imFile : imMissing);
    }
    return result;
}

int TBookmarkCommands::ImageIndexOf(const QString &path)
{
    return ImageIndices({path}).value(0, imMissing);
}

void TBookmarkCommands::FillBookmarkPanel()
{
    if (!m_panel)
        return;
    QListWidgetItem *sel = m_panel->currentItem();
    const QString oldText = sel ? sel->text() : QString();
    const int oldIndex = sel ? m_panel->currentRow() : -1;
    const QStringList texts = m_manager->Strings()->Texts();
    const QList<int> images = ImageIndices(texts);
    m_panel->setUpdatesEnabled(false);
    m_panel->clear();
    for (int i = 0; i < texts.size(); ++i)
        m_panel->AddItem(texts[i], images[i]);
    int select = -1;
    if (sel) {
        for (int i = 0; i < texts.size() && select < 0; ++i)
            if (Volumes::SamePath(texts[i], oldText))
                select = i;
    }
    if (select < 0)
        select = (oldIndex >= 0 && oldIndex < texts.size()) ? oldIndex : 0;
    if (!texts.isEmpty())
        m_panel->setCurrentRow(select);
    m_panel->setUpdatesEnabled(true);
}

bool TBookmarkCommands::AddFolderBookmark(const QString &folder)
{
    if (folder.isEmpty() || Volumes::ProbePath(folder) != pkFolder)
        return false;
    if (!m_manager->Add(folder, 0))
        return false;
    UpdateBookmarkCommands();
    if (m_bmView)
        FillBookmarkPanel();
    return true;
}

bool TBookmarkCommands::AddFileBookmark(const QString &file)
{
    if (file.isEmpty() || Volumes::ProbePath(file) != pkFile)
        return false; // regular files only: never a FIFO, socket or device
    if (!m_manager->Add(file, 0))
        return false;
    UpdateBookmarkCommands();
    if (m_bmView)
        FillBookmarkPanel();
    return true;
}

void TBookmarkCommands::AddBMItemClick()
{
    if (m_directory)
        AddFolderBookmark(m_directory());
}

void TBookmarkCommands::AddFileBMItemClick()
{
    if (m_selectedFile)
        AddFileBookmark(m_selectedFile());
}

void TBookmarkCommands::BmMenuPopup()
{
    if (m_addFileBM)
        m_addFileBM->setEnabled(m_selectedFile && !m_selectedFile().isEmpty()
                                && m_manager->Strings()->Count() < MaxBookmarks);
}

bool TBookmarkCommands::ConfigureBookmarks()
{
    if (!TBmCfgForm::EditBookmarks(*m_manager->Strings(), Images(), m_dialogParent))
        return false;
    UpdateBookmarkCommands();
    FillBookmarkPanel();
    return true;
}

void TBookmarkCommands::OpenBookmark(const QString &path)
{
    if (path.isEmpty())
        return;
    const TPathKind kind = Volumes::ProbePath(path);
    if (kind == pkFolder || kind == pkFile) {
        Q_EMIT OpenBookmarkRequested(path, kind == pkFolder);
        return;
    }
    // The entry stays in the list: the folder may come back (a volume mounted again).
    Q_EMIT BookmarkNotFound(path);
    if (m_showMessages)
        QMessageBox::warning(m_dialogParent, QApplication::applicationDisplayName(), NotFoundText(), QMessageBox::Ok);
}

void TBookmarkCommands::ShowBookmarkPanel(bool on, bool initialising)
{
    if (!initialising && on == m_bmView)
        return;
    m_bmView = on;
    if (on)
        FillBookmarkPanel();
    if (m_panel)
        m_panel->setVisible(on);
    if (m_tree)
        m_tree->setVisible(!on);
    if (m_drives)
        m_drives->setVisible(!on);
    if (m_viewButton) {
        m_viewButton->setCheckable(true);
        m_viewButton->setChecked(on);
    }
    Q_EMIT BookmarkPanelShown(on);
}

QList<QPair<int, QString>> TBookmarkCommands::FolderTargets() const
{
    const QStringList texts = m_manager->Strings()->Texts();
    const QList<int> images = ImageIndices(texts);
    QList<QPair<int, QString>> targets;
    for (int i = 0; i < texts.size(); ++i)
        if (images[i] == imFolder)
            targets.append({i, TMRUManager::MenuCaption(texts[i], QFontMetrics(QApplication::font("QMenu")))});
    return targets;
}
