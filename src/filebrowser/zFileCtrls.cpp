// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/zFileCtrls.h"

#include "filebrowser/FolderReader.h"
#include "framework/NativeNames.h"
#include "framework/Paths.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr int BitmapSize = 16;

QIcon namedIcon(const char *resourceName, const char *themeName, QStyle::StandardPixmap fallback)
{
    const QString theme = QString::fromLatin1(themeName);
    if (QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    for (const char *ext : {".svg", ".png"}) {
        const QString res = QStringLiteral(":/bitmaps/%1%2").arg(QLatin1String(resourceName), QLatin1String(ext));
        if (QFile::exists(res))
            return QIcon(res);
    }
    return QApplication::style()->standardIcon(fallback);
}

// Draws a tree item: picture at its indent, the name 4 pixels after it.
class TDirItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        opt.text.clear();
        opt.icon = QIcon();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w); // background and focus

        const int indent = index.data(TzDirListBox::IndentRole).toInt();
        const QRect r = option.rect;
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRect iconRect(r.left() + indent, r.top() + (r.height() - BitmapSize) / 2, BitmapSize, BitmapSize);
        icon.paint(p, iconRect);
        const QRect textRect(iconRect.right() + 1 + 4, r.top(), r.right() - iconRect.right() - 4, r.height());
        const bool selected = option.state & QStyle::State_Selected;
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text =
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int indent = index.data(TzDirListBox::IndentRole).toInt();
        const int w = indent + BitmapSize + 4 + option.fontMetrics.horizontalAdvance(index.data().toString()) + 4;
        return QSize(w, std::max(option.fontMetrics.height(), BitmapSize + 1));
    }
};

QStringList pathComponents(const QString &dir)
{
    return dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The platform's case-insensitive order, with the exact order between names
// that differ only in case, so that every listing sorts alike.
bool folderNameLess(const QCollator &collator, const QString &a, const QString &b)
{
    const int c = collator.compare(a, b);
    return c != 0 ? c < 0 : a < b;
}

QCollator folderCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

// ---------------------------------------------------------------- TzDirListBox

TzDirListBox::TzDirListBox(QWidget *parent) : QListWidget(parent), m_source(Volumes::DefaultSource())
{
    setObjectName(QStringLiteral("DirListBox"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new TDirItemDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resize(145, height());
    // Read once at creation; from then on the tree owns the process's folder.
    m_directory = QDir::cleanPath(QDir::currentPath());
    m_watch = new TDirNamesWatch(this);
    connect(m_watch, &TDirNamesWatch::Changed, this, &TzDirListBox::updateSubfolders);
    m_subfolders = new TSubfolderReader(this);
    connect(m_subfolders, &TSubfolderReader::Ready, this, &TzDirListBox::subfoldersRead);
    Rebuild();
}

TzDirListBox::~TzDirListBox()
{
    if (m_driveCombo)
        m_driveCombo->m_dirList = nullptr;
}

void TzDirListBox::SetVolumeSource(Volumes::TVolumeSource source)
{
    m_source = std::move(source);
}

QList<TVolume> TzDirListBox::CurrentVolumes() const
{
    return m_source ? m_source() : QList<TVolume>();
}

QString TzDirListBox::Drive() const
{
    const QList<TVolume> v = CurrentVolumes();
    const int i = Volumes::IndexOfVolumeOfPath(v, m_directory);
    return i >= 0 ? v[i].mountPoint : QStringLiteral("/");
}

QString TzDirListBox::ProperCase(const QString &text)
{
    QString out = text.toLower();
    bool up = true;
    for (QChar &c : out) {
        if (up)
            c = c.toUpper();
        up = c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('[') || c == QLatin1Char('\\')
             || c == QLatin1Char(']');
    }
    return out;
}

QString TzDirListBox::DisplayName(const QString &name, bool caseInsensitiveVolume)
{
    if (!caseInsensitiveVolume)
        return name; // shown as stored, or the shown name would not open
    if (name == name.toUpper() || name == name.toLower())
        return ProperCase(name);
    return name;
}

QString TzDirListBox::DirErrorText(const QString &dir)
{
    return QCoreApplication::translate("TzDirListBox", "'%1' is not accessible").arg(ShownName(dir));
}

QString TzDirListBox::DriveErrorText(const QString &drive)
{
    return QCoreApplication::translate("TzDirListBox", "'%1' is not accessible").arg(drive);
}

void TzDirListBox::ShowDirError(QWidget *parent, const QString &dir)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), DirErrorText(dir), QMessageBox::Ok);
}

bool TzDirListBox::AskDriveRetry(QWidget *parent, const QString &drive)
{
    return QMessageBox::critical(parent, QApplication::applicationDisplayName(), DriveErrorText(drive),
                                 QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry)
           == QMessageBox::Retry;
}

QIcon TzDirListBox::FolderIcon(TItemKind kind)
{
    switch (kind) {
    case ikOpenFolder: return namedIcon("OPENFOLDER_95", "folder-open", QStyle::SP_DirOpenIcon);
    case ikCurrentFolder: return namedIcon("CURRENTFOLDER_95", "folder-open", QStyle::SP_DirOpenIcon);
    case ikClosedFolder: break;
    }
    return namedIcon("CLOSEDFOLDER_95", "folder", QStyle::SP_DirClosedIcon);
}

bool TzDirListBox::SetProcessFolder(const QString &path)
{
    return ::chdir(NativeName(path).constData()) == 0; // Qt's would lose bytes that are no UTF-8
}

QListWidgetItem *TzDirListBox::makeItem(const QString &text, const QString &name, TItemKind kind, int indent,
                                        bool caseInsensitive) const
{
    auto *item = new QListWidgetItem(DisplayName(text, caseInsensitive));
    item->setData(KindRole, int(kind));
    item->setData(NameRole, name);
    item->setData(IndentRole, indent);
    item->setIcon(FolderIcon(kind));
    item->setToolTip(QString());
    return item;
}

void TzDirListBox::addItem(const QString &text, const QString &name, TItemKind kind, int indent, bool caseInsensitive)
{
    QListWidget::addItem(makeItem(text, name, kind, indent, caseInsensitive));
}

QStringList TzDirListBox::SubfolderNames(const QString &folder, bool showHidden)
{
    // Read on a worker, with the bytes of names that are no UTF-8 kept.
    QStringList names = ::SubfolderNames(folder, showHidden);
    const QCollator collator = folderCollator();
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return folderNameLess(collator, a, b); });
    return names;
}

void TzDirListBox::Rebuild()
{
    const QList<TVolume> volumes = CurrentVolumes();
    setUpdatesEnabled(false);
    {
        const QSignalBlocker block(this);
        clear();
        // Each name is shown by the rule of the volume holding the folder it is listed in.
        QString built = QStringLiteral("/");
        const QStringList parts = pathComponents(m_directory);
        addItem(QStringLiteral("/"), QStringLiteral("/"), parts.isEmpty() ? ikCurrentFolder : ikOpenFolder, 2, false);
        for (int i = 0; i < parts.size(); ++i) {
            const bool ci = Volumes::PathIsCaseInsensitive(built, volumes);
            addItem(ShownName(parts[i]), parts[i], i + 1 == parts.size() ? ikCurrentFolder : ikOpenFolder,
                    4 * (i + 1) + 2, ci);
            built = withTrailingSlash(built) + parts[i];
        }
        m_currentIndex = count() - 1;
        setCurrentRow(m_currentIndex);
    }
    setUpdatesEnabled(true);
    updateItemHeight();
    m_subfoldersPending = true;
    m_subfolders->Read(m_directory, m_showHidden);
    // Outside changes of the listed folder show at once (the drive list's
    // folders and the path above are not watched: they change by navigation).
    m_watch->Watch(m_directory);
}

void TzDirListBox::updateSubfolders()
{
    m_subfolders->Read(m_directory, m_showHidden);
}

void TzDirListBox::subfoldersRead(const QString &folder, bool withHidden, const QStringList &names)
{
    if (folder != m_directory || withHidden != m_showHidden)
        return; // read for a folder the tree has left: it shows when the tree comes back
    m_subfoldersPending = false;
    // Only the subfolders change: the highlight, the scroll position and the
    // items that stay are kept, and nothing is navigated.
    QStringList fresh = names;
    const QCollator collator = folderCollator();
    std::sort(fresh.begin(), fresh.end(),
              [&](const QString &a, const QString &b) { return folderNameLess(collator, a, b); });
    const int subIndent = 4 * (int(m_directory.count(QLatin1Char('/'))) + 1) + 2;
    const bool ci = Volumes::PathIsCaseInsensitive(m_directory, CurrentVolumes());
    const int highlighted = currentRow();
    const QString highlightedName =
        highlighted > m_currentIndex ? item(highlighted)->data(NameRole).toString() : QString();
    const QSignalBlocker block(this);
    const bool wasEmpty = count() == m_currentIndex + 1;
    int row = m_currentIndex + 1;
    for (const QString &name : fresh) {
        while (row < count() && folderNameLess(collator, item(row)->data(NameRole).toString(), name))
            delete takeItem(row);
        if (row < count() && item(row)->data(NameRole).toString() == name) {
            ++row;
            continue;
        }
        insertItem(row++, makeItem(ShownName(name), name, ikClosedFolder, subIndent, ci));
    }
    while (row < count())
        delete takeItem(row);
    if (wasEmpty)
        updateItemHeight();
    if (highlightedName.isEmpty())
        return; // on the path: those items did not move
    // The highlighted subfolder keeps the highlight; when it went, the folder
    // the tree is in takes it.
    const int at = int(fresh.indexOf(highlightedName));
    setCurrentRow(at >= 0 ? m_currentIndex + 1 + at : m_currentIndex);
}

void TzDirListBox::showCurrentFolder()
{
    // After a folder could not be entered the highlight goes back to the
    // folder the tree is in, which is the one the file list shows.
    setCurrentRow(m_currentIndex);
}

void TzDirListBox::Refresh()
{
    Rebuild();
    Q_EMIT Change();
}

QString TzDirListBox::ItemPath(int index) const
{
    if (index < 0 || index >= count())
        return {};
    if (index == 0)
        return QStringLiteral("/");
    if (index == m_currentIndex)
        return m_directory;
    if (index > m_currentIndex) {
        const QString name = item(index)->data(NameRole).toString();
        return withTrailingSlash(m_directory) + name;
    }
    return QLatin1Char('/') + pathComponents(m_directory).mid(0, index).join(QLatin1Char('/'));
}

void TzDirListBox::OpenSelected()
{
    const int row = currentRow();
    if (row >= 0)
        ChangeDirectory(ItemPath(row));
}

void TzDirListBox::ChangeDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString target = QDir::cleanPath(QDir(m_directory).absoluteFilePath(path));
    QList<TVolume> volumes = CurrentVolumes();
    if (Volumes::SamePath(target, m_directory, volumes))
        return;
    // A remote volume is looked at on a worker with a timeout: a dead server
    // gives the error instead of a frozen window.
    if (Volumes::ProbePath(target, volumes) != pkFolder) {
        showCurrentFolder();
        Q_EMIT DirError(path);
        return;
    }
    const QString previous = m_directory;
    const int vi = Volumes::IndexOfVolumeOfPath(volumes, target);
    const QString drive = vi >= 0 ? volumes[vi].mountPoint : QStringLiteral("/");
    const QString previousDrive = Drive();
    const bool switching = drive != previousDrive;
    if (switching) {
        bool ok = false;
        m_busy = true;
        if (m_driveCombo)
            ok = m_driveCombo->ChangeDrive(drive);
        else
            ChangeDrive(drive, &ok);
        m_busy = false;
        if (!ok) {
            // The volume could not be entered: the tree stays where it was.
            m_directory = previous;
            SetProcessFolder(previous);
            showCurrentFolder();
            return;
        }
    }
    if (!SetProcessFolder(target)) {
        // Left as it was, with the process folder and the drive list to match.
        m_directory = previous;
        SetProcessFolder(previous);
        if (switching && m_driveCombo)
            m_driveCombo->selectDrive(previousDrive);
        showCurrentFolder();
        return;
    }
    m_directory = target;
    Rebuild();
    Q_EMIT Change();
}

void TzDirListBox::ChangeDrive(const QString &drive, bool *ok)
{
    bool result = true;
    if (drive.isEmpty() || drive == Drive()) {
        if (ok)
            *ok = true;
        return;
    }
    for (;;) {
        const QList<TVolume> volumes = CurrentVolumes();
        const auto it =
            std::find_if(volumes.begin(), volumes.end(), [&](const TVolume &v) { return v.mountPoint == drive; });
        if (it != volumes.end() && Volumes::IsVolumeReady(*it, volumes) && SetProcessFolder(drive)) {
            m_directory = drive;
            result = true;
            break;
        }
        result = false;
        bool retry = false;
        Q_EMIT DriveError(drive, &retry);
        if (!retry)
            break;
    }
    if (ok)
        *ok = result;
    if (!m_busy) {
        Rebuild();
        Q_EMIT Change();
    }
}

void TzDirListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenSelected();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TzDirListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    OpenSelected();
}

void TzDirListBox::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateItemHeight();
}

void TzDirListBox::updateItemHeight()
{
    doItemsLayout();
}

// ------------------------------------------------------------- TzDriveComboBox

TzDriveComboBox::TzDriveComboBox(QWidget *parent) : QComboBox(parent), m_source(Volumes::DefaultSource())
{
    setObjectName(QStringLiteral("DriveComboBox"));
    setIconSize(QSize(BitmapSize, BitmapSize));
    const QList<TVolume> v = m_source();
    const int i = Volumes::IndexOfVolumeOfPath(v, QDir::cleanPath(QDir::currentPath()));
    m_drive = i >= 0 ? v[i].mountPoint : QString();
    BuildDriveList();
    connect(this, &QComboBox::activated, this, &TzDriveComboBox::itemActivated);
}

TzDriveComboBox::~TzDriveComboBox()
{
    if (m_dirList)
        m_dirList->m_driveCombo = nullptr;
}

void TzDriveComboBox::SetVolumeSource(Volumes::TVolumeSource source)
{
    m_source = std::move(source);
    BuildDriveList();
}

QIcon TzDriveComboBox::DriveIcon(TDriveType type)
{
    switch (type) {
    case dtRemovable: return namedIcon("FLOPPY_95", "drive-removable-media", QStyle::SP_DriveFDIcon);
    case dtRemote: return namedIcon("NETWORK_95", "folder-remote", QStyle::SP_DriveNetIcon);
    case dtCDROM: return namedIcon("CDROM_95", "media-optical", QStyle::SP_DriveCDIcon);
    case dtRamDisk: return namedIcon("RAM_95", "media-flash", QStyle::SP_DriveHDIcon);
    case dtFixed:
    case dtUnknown: break;
    }
    return namedIcon("FIXED_95", "drive-harddisk", QStyle::SP_DriveHDIcon);
}

void TzDriveComboBox::SetDirList(TzDirListBox *tree)
{
    if (tree == m_dirList)
        return;
    if (m_dirList)
        m_dirList->m_driveCombo = nullptr;
    m_dirList = tree;
    if (!tree)
        return;
    if (tree->m_driveCombo && tree->m_driveCombo != this)
        tree->m_driveCombo->m_dirList = nullptr;
    tree->m_driveCombo = this;
    tree->SetVolumeSource(m_source);
    m_drive = tree->Drive();
    selectDrive(m_drive);
}

void TzDriveComboBox::BuildDriveList()
{
    const QSignalBlocker block(this);
    clear();
    const QList<TVolume> volumes = m_source ? m_source() : QList<TVolume>();
    for (const TVolume &v : volumes) {
        if (v.type == dtUnknown)
            continue;
        addItem(DriveIcon(v.type), v.ItemText(), v.mountPoint);
        setItemData(count() - 1, int(v.type), TypeRole);
        setItemData(count() - 1, v.ItemText(), Qt::ToolTipRole);
    }
    setCurrentIndex(findData(m_drive, DriveRole));
}

void TzDriveComboBox::showPopup()
{
    BuildDriveList();
    QComboBox::showPopup();
}

void TzDriveComboBox::selectDrive(const QString &drive)
{
    m_drive = drive;
    const QSignalBlocker block(this);
    setCurrentIndex(drive.isEmpty() ? -1 : findData(drive, DriveRole));
}

bool TzDriveComboBox::ChangeDrive(const QString &drive)
{
    if (currentIndex() >= 0 && drive == m_drive && itemData(currentIndex(), DriveRole).toString() == drive)
        return true;
    const QString previous = m_drive;
    selectDrive(drive);
    bool ok = true;
    if (m_dirList) {
        m_dirList->ChangeDrive(drive, &ok);
        if (!ok)
            selectDrive(previous);
    }
    Q_EMIT Change();
    return ok;
}

void TzDriveComboBox::itemActivated(int index)
{
    const QString drive = itemData(index, DriveRole).toString();
    if (drive == m_drive)
        return;
    ChangeDrive(drive);
}
