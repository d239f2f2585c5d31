// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace {

// The string escapes of a value: \s \n \t \r \\.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            out += QLatin1Char('\\');
            out += n;
            break; // left for the Exec rules
        }
    }
    return out;
}

QStringList listValue(const QString &value)
{
    QStringList list;
    for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            list << item;
    }
    return list;
}

bool isTrue(const QString &value)
{
    return value.trimmed() == QLatin1String("true");
}

QString envOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QStringList dataDirs()
{
    QStringList dirs{envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    dirs += envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

QStringList configDirs()
{
    QStringList dirs{envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))};
    dirs += envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

QStringList currentDesktops()
{
    QStringList names;
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << d;
    return names;
}

// The mimeapps.list files, most important first.
QStringList mimeappsFiles()
{
    QStringList files;
    const QStringList desktops = currentDesktops();
    auto add = [&](const QString &dir) {
        for (const QString &d : desktops)
            files << dir + QLatin1Char('/') + d.toLower() + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    };
    for (const QString &dir : configDirs())
        add(dir);
    for (const QString &dir : dataDirs())
        add(dir + QStringLiteral("/applications"));
    return files;
}

struct TMimeApps
{
    QHash<QString, QStringList> defaults, added, removed;
};

TMimeApps readMimeApps(const QString &path)
{
    TMimeApps apps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return apps;
    QHash<QString, QStringList> *group = nullptr;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            group = line == QLatin1String("[Default Applications]")   ? &apps.defaults
                    : line == QLatin1String("[Added Associations]")   ? &apps.added
                    : line == QLatin1String("[Removed Associations]") ? &apps.removed
                                                                      : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (group && eq > 0)
            (*group)[line.left(eq).trimmed()] += listValue(line.mid(eq + 1));
    }
    return apps;
}

bool executableExists(const QString &program)
{
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

std::optional<TDesktopEntry> TDesktopEntry::Parse(const QByteArray &text, const QString &id)
{
    TDesktopEntry e;
    e.Id = id;
    bool inGroup = false, seenGroup = false;
    QSet<QString> seen;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.contains(QLatin1Char('[')) || seen.contains(key))
            continue; // localised values are not used; the first of a key counts
        seen.insert(key);
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type"))
            e.Type = unescapeValue(value);
        else if (key == QLatin1String("Name"))
            e.Name = unescapeValue(value);
        else if (key == QLatin1String("Exec"))
            e.Exec = unescapeValue(value);
        else if (key == QLatin1String("TryExec"))
            e.TryExec = unescapeValue(value);
        else if (key == QLatin1String("Icon"))
            e.Icon = unescapeValue(value);
        else if (key == QLatin1String("MimeType"))
            e.MimeTypes = listValue(value);
        else if (key == QLatin1String("OnlyShowIn"))
            e.OnlyShowIn = listValue(value);
        else if (key == QLatin1String("NotShowIn"))
            e.NotShowIn = listValue(value);
        else if (key == QLatin1String("Hidden"))
            e.Hidden = isTrue(value);
        else if (key == QLatin1String("NoDisplay"))
            e.NoDisplay = isTrue(value);
        else if (key == QLatin1String("Terminal"))
            e.Terminal = isTrue(value);
    }
    if (!seenGroup)
        return std::nullopt;
    return e;
}

std::optional<TDesktopEntry> TDesktopEntry::Load(const QString &filePath, const QString &id)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto e = Parse(file.read(qint64(1024) * 1024), id);
    if (e)
        e->FilePath = filePath;
    return e;
}

QStringList SplitDesktopExec(const QString &exec, bool *ok)
{
    QStringList args;
    QString current;
    bool inArg = false;
    if (ok)
        *ok = true;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == QLatin1Char('"')) {
            bool closed = false;
            for (++i; i < exec.size(); ++i) {
                const QChar q = exec[i];
                if (q == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
                if (q == QLatin1Char('\\') && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                    current += exec[++i];
                else
                    current += q;
            }
            if (!closed) {
                if (ok)
                    *ok = false;
                return {};
            }
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = exec.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) {
                if (ok)
                    *ok = false;
                return {};
            }
            current += exec.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            current += exec[++i];
        } else {
            current += c;
        }
    }
    if (inArg)
        args << current;
    return args;
}

bool TDesktopEntry::Usable() const
{
    if (Type != QLatin1String("Application") || Hidden || Terminal || Exec.isEmpty())
        return false;
    if (!TryExec.isEmpty() && !executableExists(TryExec))
        return false;
    const QStringList desktops = currentDesktops();
    if (!OnlyShowIn.isEmpty()
        && std::none_of(desktops.begin(), desktops.end(), [&](const QString &d) { return OnlyShowIn.contains(d); }))
        return false;
    if (std::any_of(desktops.begin(), desktops.end(), [&](const QString &d) { return NotShowIn.contains(d); }))
        return false;
    bool ok = false;
    return !SplitDesktopExec(Exec, &ok).isEmpty() && ok;
}

QStringList TDesktopEntry::CommandFor(const QString &argument) const
{
    bool ok = false;
    const QStringList words = SplitDesktopExec(Exec, &ok);
    if (!ok || words.isEmpty())
        return {};
    QStringList command;
    bool placed = false;
    for (const QString &word : words) {
        // A lone %f %F %u %U is the argument itself (or nothing without one),
        // a lone %i %c %k and the deprecated codes are dropped.
        if (word.size() == 2 && word[0] == QLatin1Char('%')) {
            const QChar code = word[1];
            if (QStringLiteral("fFuU").contains(code)) {
                if (!argument.isEmpty() && !placed)
                    command << argument;
                placed = true;
                continue;
            }
            if (code != QLatin1Char('%'))
                continue;
        }
        QString out;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != QLatin1Char('%') || i + 1 == word.size()) {
                out += word[i];
                continue;
            }
            const QChar code = word[++i];
            if (code == QLatin1Char('%'))
                out += QLatin1Char('%');
            else if (QStringLiteral("fFuU").contains(code) && !placed) {
                out += argument;
                placed = true;
            }
        }
        command << out;
    }
    if (command.isEmpty() || command.first().isEmpty())
        return {};
    if (!placed && !argument.isEmpty())
        command << argument; // an entry without a field code still gets the file
    return command;
}

bool TDesktopEntry::Start(const QString &argument, QString *error) const
{
    QStringList command = CommandFor(argument);
    if (command.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("TDesktopEntry", "'%1' has no valid command line.")
                         .arg(FilePath.isEmpty() ? Id : FilePath);
        return false;
    }
    const QString program = command.takeFirst();
    if (!QProcess::startDetached(program, command)) {
        if (error)
            *error = QCoreApplication::translate("TDesktopEntry", "Cannot start '%1'.").arg(program);
        return false;
    }
    return true;
}

QStringList DesktopEntryFolders()
{
    QStringList folders;
    for (const QString &dir : dataDirs())
        folders << dir + QStringLiteral("/applications");
    return folders;
}

QList<TDesktopEntry> AllDesktopEntries()
{
    QList<TDesktopEntry> entries;
    QSet<QString> ids;
    for (const QString &folder : DesktopEntryFolders()) {
        const QDir root(folder);
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString &file : std::as_const(files)) {
            const QString id = root.relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (ids.contains(id))
                continue;
            ids.insert(id);
            if (auto e = TDesktopEntry::Load(file, id))
                entries << *e;
        }
    }
    return entries;
}

std::optional<TDesktopEntry> FindDesktopEntry(const QString &id)
{
    // An ID 'a-b-c.desktop' may live at a/b-c.desktop, a-b/c.desktop ...
    for (const QString &folder : DesktopEntryFolders()) {
        QStringList candidates{id};
        for (qsizetype i = id.indexOf(QLatin1Char('-')); i >= 0; i = id.indexOf(QLatin1Char('-'), i + 1)) {
            const QStringList more = candidates;
            for (const QString &c : more) {
                QString sub = c;
                sub[i] = QLatin1Char('/');
                candidates << sub;
            }
        }
        for (const QString &c : std::as_const(candidates)) {
            const QString file = folder + QLatin1Char('/') + c;
            if (QFileInfo(file).isFile())
                return TDesktopEntry::Load(file, id);
        }
    }
    return std::nullopt;
}

QList<TDesktopEntry> ApplicationsForMimeType(const QString &mimeType)
{
    const QList<TDesktopEntry> all = AllDesktopEntries();
    QHash<QString, TDesktopEntry> byId;
    for (const TDesktopEntry &e : all)
        byId.insert(e.Id, e);

    QStringList order;
    QString defaultId;
    QSet<QString> removed;
    for (const QString &file : mimeappsFiles()) {
        const TMimeApps apps = readMimeApps(file);
        if (defaultId.isEmpty()) {
            for (const QString &id : apps.defaults.value(mimeType)) {
                if (byId.contains(id) && byId[id].Usable()) {
                    defaultId = id;
                    break;
                }
            }
        }
        for (const QString &id : apps.added.value(mimeType))
            if (!removed.contains(id) && !order.contains(id))
                order << id;
        for (const QString &id : apps.removed.value(mimeType))
            removed.insert(id);
    }
    for (const TDesktopEntry &e : all)
        if (e.MimeTypes.contains(mimeType) && !removed.contains(e.Id) && !order.contains(e.Id))
            order << e.Id;
    if (!defaultId.isEmpty()) {
        order.removeAll(defaultId);
        order.prepend(defaultId);
    }
    QList<TDesktopEntry> result;
    for (const QString &id : std::as_const(order))
        if (byId.contains(id) && byId[id].Usable())
            result << byId[id];
    return result;
}

std::optional<TDesktopEntry> DefaultApplicationFor(const QString &mimeType)
{
    const QList<TDesktopEntry> apps = ApplicationsForMimeType(mimeType);
    if (apps.isEmpty())
        return std::nullopt;
    return apps.first();
}

QList<TMailClient> MailClients()
{
    QList<TMailClient> clients;
    QHash<QString, int> nameCount;
    for (const TDesktopEntry &e : AllDesktopEntries()) {
        if (e.MimeTypes.contains(QLatin1String("x-scheme-handler/mailto")) && e.Usable()) {
            clients << TMailClient{e.Name.isEmpty() ? e.Id : e.Name, e};
            ++nameCount[clients.last().Name];
        }
    }
    for (TMailClient &c : clients) {
        if (nameCount.value(c.Name) > 1)
            c.Name = QStringLiteral("%1 (%2)").arg(c.Name, c.Entry.Id);
    }
    return clients;
}

bool ReadMailClients(QStringList &names, QStringList &ids)
{
    names.clear();
    ids.clear();
    bool anyFolder = false;
    for (const QString &folder : DesktopEntryFolders())
        anyFolder = anyFolder || QFileInfo(folder).isDir();
    for (const TMailClient &c : MailClients()) {
        names << c.Name;
        ids << c.Entry.Id;
    }
    return anyFolder;
}

bool StartDesktopEntry(const QString &id, const QString &argument, QString *error)
{
    const auto entry = FindDesktopEntry(id);
    if (!entry || !entry->Usable()) {
        if (error)
            *error = QCoreApplication::translate("TDesktopEntry", "The program '%1' is not installed.").arg(id);
        return false;
    }
    return entry->Start(argument, error);
}
