// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/ItemProp.h"

#include "framework/DesktopEntry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const fmService = "org.freedesktop.FileManager1";
const char *const fmPath = "/org/freedesktop/FileManager1";

QString uriOf(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Calls a FileManager1 method with one file; `fallback` runs when the file
// manager is missing or answers with an error.
void callFileManager(const QString &method, const QString &path, QWidget *owner, const std::function<void()> &fallback)
{
    if (!FileManagerAvailable()) {
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(fmService), QLatin1String(fmPath),
                                                       QLatin1String(fmService), method);
    call << QStringList{uriOf(path)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 10000));
    QPointer<QWidget> guard(owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, guard, owner, fallback] {
        watcher->deleteLater();
        if (watcher->isError() && (guard || !owner))
            fallback();
    });
}

QString ownerText(uid_t uid, gid_t gid)
{
    const struct passwd *user = ::getpwuid(uid);
    const struct group *group = ::getgrgid(gid);
    const QLocale locale;
    return TFilePropertiesDialog::tr("%1, group %2")
        .arg(user ? QString::fromLocal8Bit(user->pw_name) : locale.toString(uid),
             group ? QString::fromLocal8Bit(group->gr_name) : locale.toString(gid));
}

QString permissionText(mode_t mode)
{
    QString text;
    const char *letters = "rwxrwxrwx";
    for (int bit = 8; bit >= 0; --bit)
        text += (mode & (1u << bit)) ? QLatin1Char(letters[8 - bit]) : QLatin1Char('-');
    return QStringLiteral("%1 (%2)").arg(text).arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

} // namespace

bool FileManagerAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(QLatin1String(fmService)))
        return true;
    const QDBusReply<QStringList> names = bus.interface()->activatableServiceNames();
    return names.isValid() && names.value().contains(QLatin1String(fmService));
}

void ShowShellProperties(const QString &path, QWidget *owner)
{
    if (!QFileInfo::exists(path))
        return;
    callFileManager(QStringLiteral("ShowItemProperties"), path, owner, [path, owner] {
        auto *dialog = new TFilePropertiesDialog(path, owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
}

void ShowInFileManager(const QString &path)
{
    callFileManager(QStringLiteral("ShowItems"), path, nullptr,
                    [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())); });
}

void FillOpenWithMenu(QMenu *menu, const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QList<TDesktopEntry> apps = ApplicationsForMimeType(type.name());
    QStringList ids;
    for (const TDesktopEntry &e : std::as_const(apps))
        ids << e.Id;
    // Programs for the wider types (text/plain for text/html) follow.
    for (const QString &parent : type.allAncestors()) {
        for (const TDesktopEntry &e : ApplicationsForMimeType(parent)) {
            if (!ids.contains(e.Id)) {
                ids << e.Id;
                apps << e;
            }
        }
    }
    for (const TDesktopEntry &e : std::as_const(apps)) {
        QString caption = e.Name.isEmpty() ? e.Id : e.Name;
        QAction *action =
            menu->addAction(QIcon::fromTheme(e.Icon), caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(e.Id);
        QObject::connect(action, &QAction::triggered, [e, path] { e.Start(path); });
    }
    if (apps.isEmpty())
        menu->addAction(QCoreApplication::translate("TFilePropertiesDialog", "No programs for this type"))
            ->setEnabled(false);
    menu->addSeparator();
    QObject::connect(menu->addAction(QCoreApplication::translate("TFilePropertiesDialog", "Show in file manager")),
                     &QAction::triggered, [path] { ShowInFileManager(path); });
}

void ShowShellMenu(const QString &path, QWidget *owner, const QPoint &screenPoint)
{
    if (!QFileInfo::exists(path))
        return;
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("OpenWithMenu"));
    FillOpenWithMenu(&menu, path);
    menu.exec(screenPoint);
}

TFilePropertiesDialog::TFilePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent)
{
    const QFileInfo info(path);
    setWindowTitle(tr("%1 Properties").arg(info.fileName()));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    // The rows describe the entry itself; for a link that is the link, and
    // what it leads to has rows of its own, so no row mixes the two.
    const QByteArray native = QFile::encodeName(path);
    struct stat own
    {};
    const bool known = ::lstat(native.constData(), &own) == 0;
    const bool link = known && S_ISLNK(own.st_mode);
    struct stat target
    {};
    const bool targetKnown = link && ::stat(native.constData(), &target) == 0;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // Every value in the language of the labels (the default locale is the
    // user interface's): type names, dates, sizes and numbers alike.
    const QLocale locale;
    auto sizeText = [&](qint64 bytes) {
        return tr("%1 (%2 bytes)").arg(locale.formattedDataSize(bytes), locale.toString(bytes));
    };
    auto timeText = [&](const struct stat &st) {
        return locale.toString(QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec)), QLocale::LongFormat);
    };
    const QString typeText = type.comment().isEmpty() ? type.name() : type.comment();
    struct TRow
    {
        QString field; // the name Field() and the label's object name know
        QString label;
        QString value;
    };
    QList<TRow> rows{
        {QStringLiteral("Name"), tr("Name"), info.fileName()},
        {QStringLiteral("Folder"), tr("Folder"), info.absolutePath()},
        {QStringLiteral("Type"), tr("Type"), link ? tr("Symbolic link") : typeText},
        {QStringLiteral("Size"), tr("Size"), known ? sizeText(qint64(own.st_size)) : QString()},
        {QStringLiteral("Modified"), tr("Modified"), known ? timeText(own) : QString()},
        {QStringLiteral("Permissions"), tr("Permissions"), known ? permissionText(own.st_mode) : QString()},
        {QStringLiteral("Owner"), tr("Owner"), known ? ownerText(own.st_uid, own.st_gid) : QString()},
    };
    if (link) {
        const QString to = info.symLinkTarget();
        char stored[4096];
        const ssize_t n = ::readlink(native.constData(), stored, sizeof stored);
        const QString written = n > 0 ? QString::fromLocal8Bit(stored, qsizetype(n)) : to;
        rows.insert(
            3, {QStringLiteral("Link to"), tr("Link to"), targetKnown ? written : tr("%1 (missing)").arg(written)});
        if (targetKnown) {
            rows.append({QStringLiteral("Target type"), tr("Target type"), typeText});
            if (S_ISREG(target.st_mode))
                rows.append({QStringLiteral("Target size"), tr("Target size"), sizeText(qint64(target.st_size))});
            rows.append({QStringLiteral("Target modified"), tr("Target modified"), timeText(target)});
            rows.append(
                {QStringLiteral("Target permissions"), tr("Target permissions"), permissionText(target.st_mode)});
        }
    }
    for (const TRow &row : rows) {
        auto *label = new QLabel(row.value, this);
        label->setObjectName(row.field + QStringLiteral("Value"));
        // Reachable by Tab, so the keyboard can read and copy each value.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setFocusPolicy(Qt::StrongFocus);
        label->setTextFormat(Qt::PlainText);
        form->addRow(tr("%1:").arg(row.label), label);
        m_fields.append({row.field, label});
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setDefault(true); // Enter closes wherever the focus is
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed border: the rows decide the size
}

QString TFilePropertiesDialog::Field(const QString &name) const
{
    for (const auto &[field, label] : m_fields)
        if (field == name)
            return label->text();
    return QString();
}
