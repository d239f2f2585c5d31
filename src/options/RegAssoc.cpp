// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/RegAssoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace {

// A freedesktop key file (desktop entry, mimeapps.list) edited line by line:
// keys compare exactly, a changed key rewrites its own line only, and every
// other line keeps its bytes.
class TKeyFile
{
public:
    bool Load(const QString &path)
    {
        m_lines.clear();
        QFile file(path);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = file.readAll();
        if (text.contains("\r\n"))
            m_eol = "\r\n";
        m_endsWithEol = text.isEmpty() || text.endsWith('\n');
        if (m_endsWithEol && !text.isEmpty())
            text.chop(m_eol.size());
        if (!text.isEmpty() || !m_endsWithEol)
            m_lines = text.split('\n');
        if (m_eol == "\r\n")
            for (QByteArray &l : m_lines)
                if (l.endsWith('\r'))
                    l.chop(1);
        return true;
    }

    bool Save(const QString &path) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray text = m_lines.join(m_eol);
        if (m_endsWithEol && !m_lines.isEmpty())
            text += m_eol;
        return file.write(text) == text.size() && file.commit();
    }

    std::optional<QByteArray> Value(const QByteArray &group, const QByteArray &key) const
    {
        const int i = find(group, key);
        if (i < 0)
            return std::nullopt;
        const QByteArray &l = m_lines[i];
        return l.mid(l.indexOf('=') + 1).trimmed();
    }

    QList<QByteArray> Keys(const QByteArray &group) const
    {
        QList<QByteArray> keys;
        const auto [first, last] = groupSpan(group);
        for (int i = first; i >= 0 && i < last; ++i)
            if (const QByteArray k = keyOf(m_lines[i]); !k.isEmpty())
                keys.append(k);
        return keys;
    }

    void SetValue(const QByteArray &group, const QByteArray &key, const QByteArray &value)
    {
        const QByteArray line = key + '=' + value;
        if (const int i = find(group, key); i >= 0) {
            m_lines[i] = line;
            return;
        }
        auto [first, last] = groupSpan(group);
        if (first < 0) {
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
                m_lines.append(QByteArray());
            m_lines.append('[' + group + ']');
            m_lines.append(line);
            return;
        }
        int at = last;
        while (at > first && m_lines[at - 1].trimmed().isEmpty())
            --at;
        m_lines.insert(at, line);
    }

    void Remove(const QByteArray &group, const QByteArray &key)
    {
        if (const int i = find(group, key); i >= 0)
            m_lines.removeAt(i);
    }

    // A group left with nothing in it goes, with the blank line before its
    // header that SetValue put there when it made the group.
    void RemoveGroupIfEmpty(const QByteArray &group)
    {
        const auto [first, last] = groupSpan(group);
        if (first < 0)
            return;
        for (int i = first; i < last; ++i)
            if (!m_lines[i].trimmed().isEmpty())
                return;
        int from = first - 1;
        if (from > 0 && m_lines[from - 1].trimmed().isEmpty())
            --from;
        m_lines.remove(from, last - from);
    }

private:
    static QByteArray keyOf(const QByteArray &line)
    {
        const QByteArray t = line.trimmed();
        if (t.isEmpty() || t.startsWith('#') || t.startsWith('['))
            return {};
        const int eq = t.indexOf('=');
        return eq > 0 ? t.left(eq).trimmed() : QByteArray();
    }

    // The lines of a group: from after its header to before the next header.
    std::pair<int, int> groupSpan(const QByteArray &group) const
    {
        const QByteArray header = '[' + group + ']';
        int first = -1;
        for (int i = 0; i < m_lines.size(); ++i) {
            const QByteArray t = m_lines[i].trimmed();
            if (first >= 0 && t.startsWith('['))
                return {first, i};
            if (first < 0 && t == header)
                first = i + 1;
        }
        return {first, int(m_lines.size())};
    }

    int find(const QByteArray &group, const QByteArray &key) const
    {
        const auto [first, last] = groupSpan(group);
        for (int i = first; i >= 0 && i < last; ++i)
            if (keyOf(m_lines[i]) == key)
                return i;
        return -1;
    }

    QList<QByteArray> m_lines;
    QByteArray m_eol = "\n";
    bool m_endsWithEol = true;
};

const QByteArray kEntry = "Desktop Entry";
const QByteArray kDefaults = "Default Applications";
const QByteArray kAdded = "Added Associations";
const QByteArray kRemoved = "Removed Associations";

// String values of a desktop entry escape backslashes and line ends.
QByteArray escapeValue(const QString &text)
{
    QByteArray out;
    for (char c : text.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeValue(const QByteArray &raw)
{
    QByteArray out;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char n = raw[++i];
            out += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            out += raw[i];
        }
    }
    return QString::fromUtf8(out);
}

// One argument of an Exec line by the Desktop Entry rules: in double quotes
// only when it holds a reserved character, since launchers that take the
// first word as it stands (xdg-open without a known desktop) cannot run a
// quoted program. A "%" is always doubled, so it is no field code. The
// string escaping of the value is applied on top when the line is written.
QString execArgument(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = arg.isEmpty();
    for (QChar c : arg)
        quote = quote || reserved.contains(c);
    QString out;
    for (QChar c : arg) {
        if (quote
            && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        out += c;
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
    }
    return quote ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

// The executable an open command names, quoted or in the old unquoted form.
QString programOfCommand(const QString &command)
{
    const QString tail = QStringLiteral(" \"%1\"");
    if (!command.endsWith(tail))
        return {};
    QString program = command.left(command.size() - tail.size());
    if (program.size() >= 2 && program.startsWith(QLatin1Char('"')) && program.endsWith(QLatin1Char('"')))
        program = program.mid(1, program.size() - 2);
    return program;
}

QList<QByteArray> idList(const QByteArray &value)
{
    QList<QByteArray> ids;
    for (const QByteArray &id : value.split(';'))
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    return ids;
}

QByteArray joinIds(const QList<QByteArray> &ids)
{
    QByteArray out;
    for (const QByteArray &id : ids)
        out += id + ';';
    return out;
}

// Puts `id` first in a group's list for `mime`, keeping the other IDs.
void putFirst(TKeyFile &file, const QByteArray &group, const QByteArray &mime, const QByteArray &id)
{
    QList<QByteArray> ids = idList(file.Value(group, mime).value_or(QByteArray()));
    ids.removeAll(id);
    ids.prepend(id);
    file.SetValue(group, mime, joinIds(ids));
}

// Takes `id` out of every list of a group; a list left empty goes.
bool dropId(TKeyFile &file, const QByteArray &group, const QByteArray &id)
{
    bool changed = false;
    for (const QByteArray &mime : file.Keys(group)) {
        QList<QByteArray> ids = idList(*file.Value(group, mime));
        if (ids.removeAll(id) == 0)
            continue;
        changed = true;
        if (ids.isEmpty())
            file.Remove(group, mime);
        else
            file.SetValue(group, mime, joinIds(ids));
    }
    return changed;
}

QStringList envDirs(const char *name, const QString &fallback)
{
    QStringList dirs;
    const QString value = qEnvironmentVariable(name);
    for (const QString &d : (value.isEmpty() ? fallback : value).split(QLatin1Char(':')))
        if (!d.isEmpty() && QDir::isAbsolutePath(d))
            dirs.append(QDir::cleanPath(d));
    return dirs;
}

} // namespace

TRegAssoc::TRegAssoc()
{
    m_dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    m_applicationsDir = m_dataHome + QStringLiteral("/applications");
    m_configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    m_configDirs = envDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    m_dataDirs = envDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':')))
        if (!d.isEmpty())
            m_desktops.append(d.toLower());
}

const QList<TFileTypeGroup> &TRegAssoc::FileTypeGroups()
{
    static const QList<TFileTypeGroup> groups = {
        {QStringLiteral("HTM, HTML, ASP"),
         QStringLiteral(".htm"),
         QStringLiteral("htmlfile"),
         QStringLiteral("HTML document"),
         1,
         {QStringLiteral(".html"), QStringLiteral(".asp")}},
        {QStringLiteral("JPG, JPE, JPEG"),
         QStringLiteral(".jpg"),
         QStringLiteral("jpegfile"),
         QStringLiteral("JPEG Image"),
         2,
         {QStringLiteral(".jpe"), QStringLiteral(".jpeg")}},
        {QStringLiteral("GIF"), QStringLiteral(".gif"), QStringLiteral("giffile"), QStringLiteral("GIF Image"), 3, {}},
    };
    return groups;
}

QString TRegAssoc::OpenCommand(const QString &exe)
{
    return QStringLiteral("\"%1\" \"%2\"").arg(exe, QStringLiteral("%1"));
}

QString TRegAssoc::ExecLine(const QString &exe)
{
    return execArgument(exe) + QStringLiteral(" --dde %f");
}

bool TRegAssoc::CanBeStarted(const QString &exe)
{
    // The quoting rules' reserved characters, "%" (written "%%") and what
    // the shell of xdg-open would still read into the word (globs).
    static const QString special = QStringLiteral(" \"'\\><~|&;$*?#()`[]%");
    if (exe.isEmpty() || !exe.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : exe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSpace() || special.contains(c))
            return false;
    return true;
}

QString TRegAssoc::NotStartableMessage(const QString &exe)
{
    return QCoreApplication::translate(
               "TRegAssoc", "File types cannot be associated with Pagelens at \"%1\": file managers cannot start "
                            "a program whose path holds a blank, a \"%\" or one of these characters: "
                            "\" ' \\ < > ~ | & ; $ * ? # ( ) ` [ ]. Move Pagelens to a folder whose path has none "
                            "of them, or install it.")
        .arg(exe);
}

QString TRegAssoc::LegacyOpenCommand(const QString &exe)
{
    return exe + QStringLiteral(" \"%1\"");
}

QString TRegAssoc::DefaultIcon(const QString &exe, int iconIndex)
{
    return exe + QLatin1Char(',') + QString::number(iconIndex);
}

QString TRegAssoc::DesktopId(const QString &typeKey)
{
    return QStringLiteral("pagelens-%1.desktop").arg(typeKey);
}

QString TRegAssoc::DesktopPath(const QString &typeKey) const
{
    return m_applicationsDir + QLatin1Char('/') + DesktopId(typeKey);
}

QString TRegAssoc::MimeTypeOfExtension(const QString &extension)
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral(".htm"), QStringLiteral("text/html")},
        {QStringLiteral(".html"), QStringLiteral("text/html")},
        {QStringLiteral(".asp"), QStringLiteral("application/x-asp")},
        {QStringLiteral(".jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral(".jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral(".jpe"), QStringLiteral("image/jpeg")},
        {QStringLiteral(".gif"), QStringLiteral("image/gif")},
    };
    for (const auto &[ext, mime] : table)
        if (extension.compare(ext, Qt::CaseInsensitive) == 0)
            return mime;
    return {};
}

bool TRegAssoc::Register(const QString &extension, const QString &typeKey, const QString &description,
                         const QString &defaultIcon, const QString &openCommand, const QString &ddeCommand,
                         const QString &ddeApplication, const QString &ddeTopic)
{
    const QString program = programOfCommand(openCommand);
    if (typeKey.isEmpty() || typeKey.contains(QLatin1Char('/')) || !CanBeStarted(program))
        return false;
    TKeyFile entry;
    const QString path = DesktopPath(typeKey);
    if (!entry.Load(path))
        return false;
    entry.SetValue(kEntry, "Type", "Application");
    entry.SetValue(kEntry, "Name", "Pagelens");
    entry.SetValue(kEntry, "Comment", escapeValue(description));
    entry.SetValue(kEntry, "Exec", escapeValue(ExecLine(program)));
    entry.SetValue(kEntry, "Icon", "pagelens");
    entry.SetValue(kEntry, "NoDisplay", "true");
    entry.SetValue(kEntry, "X-Pagelens-Description", escapeValue(description));
    entry.SetValue(kEntry, "X-Pagelens-DefaultIcon", escapeValue(defaultIcon));
    entry.SetValue(kEntry, "X-Pagelens-Command", escapeValue(openCommand));
    entry.SetValue(kEntry, "X-Pagelens-DDEExec", escapeValue(ddeCommand));
    entry.SetValue(kEntry, "X-Pagelens-DDEApplication", escapeValue(ddeApplication));
    entry.SetValue(kEntry, "X-Pagelens-DDETopic", escapeValue(ddeTopic));
    if (!entry.Save(path))
        return false;
    PointExtension(extension, typeKey);
    return true;
}

QStringList TRegAssoc::writableMimeAppsFiles(const QString &mimeType, bool forAdding) const
{
    QStringList files{MimeAppsPath()};
    for (const QString &desktop : m_desktops) {
        const QString path = m_configHome + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        TKeyFile f;
        if (!QFileInfo::exists(path) || !f.Load(path))
            continue;
        // A desktop's own file is changed only where it names a default for
        // the type (it would override the common file there).
        if (!forAdding || f.Value(kDefaults, mimeType.toUtf8()))
            files.append(path);
    }
    return files;
}

bool TRegAssoc::PointExtension(const QString &extension, const QString &typeKey)
{
    const QString mime = MimeTypeOfExtension(extension);
    const QString path = DesktopPath(typeKey);
    if (mime.isEmpty() || !QFileInfo::exists(path))
        return false;
    TKeyFile entry;
    if (!entry.Load(path))
        return false;
    QList<QByteArray> types = idList(entry.Value(kEntry, "MimeType").value_or(QByteArray()));
    if (!types.contains(mime.toUtf8())) {
        types.append(mime.toUtf8());
        entry.SetValue(kEntry, "MimeType", joinIds(types));
        if (!entry.Save(path))
            return false;
    }
    const QByteArray id = DesktopId(typeKey).toUtf8();
    bool ok = true;
    for (const QString &file : writableMimeAppsFiles(mime, true)) {
        TKeyFile apps;
        if (!apps.Load(file)) {
            ok = false;
            continue;
        }
        putFirst(apps, kDefaults, mime.toUtf8(), id);
        putFirst(apps, kAdded, mime.toUtf8(), id);
        if (auto removed = apps.Value(kRemoved, mime.toUtf8())) {
            QList<QByteArray> ids = idList(*removed);
            if (ids.removeAll(id) > 0) {
                if (ids.isEmpty())
                    apps.Remove(kRemoved, mime.toUtf8());
                else
                    apps.SetValue(kRemoved, mime.toUtf8(), joinIds(ids));
            }
        }
        ok = apps.Save(file) && ok;
    }
    return ok;
}

bool TRegAssoc::ownCommand(const QString &stored, const QString &openCommand) const
{
    if (stored == openCommand)
        return true;
    // The form written before the path was quoted is recognised as ours too.
    const QString program = programOfCommand(openCommand);
    return !program.isEmpty() && (stored == LegacyOpenCommand(program) || stored == OpenCommand(program));
}

bool TRegAssoc::installedId(const QString &id) const
{
    if (QFileInfo::exists(m_applicationsDir + QLatin1Char('/') + id))
        return true;
    for (const QString &d : m_dataDirs)
        if (QFileInfo::exists(d + QStringLiteral("/applications/") + id))
            return true;
    return false;
}

QString TRegAssoc::EffectiveDefault(const QString &mimeType) const
{
    QStringList files;
    auto addDir = [&](const QString &dir) {
        for (const QString &desktop : m_desktops)
            files.append(dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(dir + QStringLiteral("/mimeapps.list"));
    };
    addDir(m_configHome);
    for (const QString &d : m_configDirs)
        addDir(d);
    addDir(m_applicationsDir);
    for (const QString &d : m_dataDirs)
        addDir(d + QStringLiteral("/applications"));
    for (const QString &path : files) {
        if (!QFileInfo::exists(path))
            continue;
        TKeyFile f;
        if (!f.Load(path))
            continue;
        for (const QByteArray &id : idList(f.Value(kDefaults, mimeType.toUtf8()).value_or(QByteArray())))
            if (installedId(QString::fromUtf8(id)))
                return QString::fromUtf8(id);
    }
    return {};
}

bool TRegAssoc::IsAssociated(const QString &typeKey, const QString &openCommand) const
{
    TKeyFile entry;
    const QString path = DesktopPath(typeKey);
    if (!QFileInfo::exists(path) || !entry.Load(path))
        return false;
    const auto stored = entry.Value(kEntry, "X-Pagelens-Command");
    if (!stored || !ownCommand(unescapeValue(*stored), openCommand))
        return false;
    const QList<QByteArray> types = idList(entry.Value(kEntry, "MimeType").value_or(QByteArray()));
    return !types.isEmpty() && EffectiveDefault(QString::fromUtf8(types.first())) == DesktopId(typeKey);
}

bool TRegAssoc::Unregister(const QString &typeKey, const QString &openCommand)
{
    TKeyFile entry;
    const QString path = DesktopPath(typeKey);
    if (!QFileInfo::exists(path) || !entry.Load(path))
        return false;
    const auto stored = entry.Value(kEntry, "X-Pagelens-Command");
    if (!stored)
        return false;
    if (!ownCommand(unescapeValue(*stored), openCommand))
        return true; // another program's command: left alone
    const QList<QByteArray> types = idList(entry.Value(kEntry, "MimeType").value_or(QByteArray()));
    for (const char *key : {"X-Pagelens-Command", "X-Pagelens-DefaultIcon", "X-Pagelens-DDEExec",
                            "X-Pagelens-DDEApplication", "X-Pagelens-DDETopic"})
        entry.SetValue(kEntry, key, QByteArray());
    entry.Remove(kEntry, "MimeType");
    entry.Save(path);
    const QByteArray id = DesktopId(typeKey).toUtf8();
    QStringList files{MimeAppsPath()};
    for (const QByteArray &mime : types)
        for (const QString &f : writableMimeAppsFiles(QString::fromUtf8(mime), false))
            if (!files.contains(f))
                files.append(f);
    for (const QString &file : files) {
        TKeyFile apps;
        if (!QFileInfo::exists(file) || !apps.Load(file))
            continue;
        const bool a = dropId(apps, kDefaults, id);
        const bool b = dropId(apps, kAdded, id);
        if (a || b) {
            apps.RemoveGroupIfEmpty(kDefaults);
            apps.RemoveGroupIfEmpty(kAdded);
            apps.Save(file);
        }
    }
    return true;
}

void TRegAssoc::NotifyAssocChanged() const
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty() || !QFileInfo(m_applicationsDir).isDir())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(tool, {QStringLiteral("-q"), m_applicationsDir});
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(1000);
}

bool TRegAssoc::RegisterGroup(const TFileTypeGroup &group, const QString &exe)
{
    const bool ok = Register(group.mainExtension, group.typeKey, group.description, DefaultIcon(exe, group.iconIndex),
                             OpenCommand(exe), DdeCommand(), DdeApplication(), DdeTopic());
    for (const QString &ext : group.moreExtensions)
        PointExtension(ext, group.typeKey);
    return ok;
}

bool TRegAssoc::IsGroupAssociated(const TFileTypeGroup &group, const QString &exe) const
{
    return IsAssociated(group.typeKey, OpenCommand(exe));
}

bool TRegAssoc::UnregisterGroup(const TFileTypeGroup &group, const QString &exe)
{
    return Unregister(group.typeKey, OpenCommand(exe));
}
