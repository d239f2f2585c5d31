// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray trimmedBytes(const QByteArray &b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && isBlank(b[s]))
        ++s;
    while (e > s && isBlank(b[e - 1]))
        --e;
    return b.mid(s, e - s);
}

} // namespace

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";

// The bytes of a regular file, read without blocking and up to the size cap.
// A FIFO, device or socket fails at once: reading one could wait for ever or
// never end (a link to /dev/zero).
bool readSettingsBytes(const QString &path, QByteArray *data, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = QCoreApplication::translate("TIniFile", "Cannot read %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        *error = QCoreApplication::translate("TIniFile", "Cannot read %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    } else if (S_ISDIR(st.st_mode)) {
        *error = QCoreApplication::translate("TIniFile", "%1 is a folder, not a settings file").arg(path);
        ok = false;
    } else if (!S_ISREG(st.st_mode)) {
        *error = QCoreApplication::translate("TIniFile", "%1 is not a regular file").arg(path);
        ok = false;
    }
    const QString tooLarge =
        QCoreApplication::translate("TIniFile", "%1 is larger than %2 MB: too large for a settings file")
            .arg(path)
            .arg(TIniFile::SizeLimit / (qsizetype(1024) * 1024));
    if (ok && st.st_size > TIniFile::SizeLimit) {
        *error = tooLarge;
        ok = false;
    }
    if (ok) {
        // The file may grow while it is read: the cap holds for what is read.
        data->resize(qsizetype(st.st_size) + 1);
        qsizetype used = 0;
        for (;;) {
            if (used == data->size()) {
                if (used > TIniFile::SizeLimit) {
                    *error = tooLarge;
                    ok = false;
                    break;
                }
                data->resize(std::min<qsizetype>(used * 2 + 4096, TIniFile::SizeLimit + 1));
            }
            const ssize_t n = ::read(fd, data->data() + used, size_t(data->size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *error = QCoreApplication::translate("TIniFile", "Cannot read %1: %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                ok = false;
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        data->truncate(ok ? used : 0);
    }
    ::close(fd);
    return ok;
}

} // namespace

TIniFile::TIniFile(const QString &path) : m_path(path)
{
    QFileInfo info(path);
    m_exists = info.exists();
    m_sections.append(Section{});
    if (!m_exists)
        return;
    QByteArray data;
    if (!readSettingsBytes(path, &data, &m_readError))
        return;
    // A byte-order mark (editors on other systems write one) is kept, but is
    // no part of the first line: the first section header must be found.
    if (data.startsWith(Bom)) {
        m_bom = true;
        data.remove(0, 3);
    }
    if (data.isEmpty())
        return;
    const qsizetype firstNl = data.indexOf('\n');
    if (firstNl > 0 && data[firstNl - 1] == '\r')
        m_eol = "\r\n";
    m_endsWithEol = data.endsWith('\n');

    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0)
            nl = data.size();
        QByteArray raw = data.mid(pos, nl - pos);
        // Each line keeps its own ending, so a file of mixed endings comes back
        // byte for byte; lines Pagelens adds take the first line's.
        QByteArray eol;
        if (nl < data.size()) {
            eol = raw.endsWith('\r') ? QByteArray("\r\n") : QByteArray("\n");
            if (raw.endsWith('\r'))
                raw.chop(1);
        }
        pos = nl + 1;

        const QByteArray t = trimmedBytes(raw);
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            Section s;
            s.hasHeader = true;
            s.name = QString::fromUtf8(trimmedBytes(t.mid(1, close < 0 ? -1 : close - 1)));
            s.lines.append(Line{raw, QString(), -1, eol});
            m_sections.append(s);
            continue;
        }
        Line line{raw, QString(), -1, eol};
        const qsizetype eq = raw.indexOf('=');
        if (eq > 0 && !t.startsWith(';') && !t.startsWith('#')) {
            const QString key = QString::fromUtf8(trimmedBytes(raw.left(eq)));
            if (!key.isEmpty()) {
                line.key = key;
                line.valueStart = int(eq + 1);
            }
        }
        m_sections.last().lines.append(line);
    }
}

const TIniFile::Section *TIniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.hasHeader && sameName(s.name, name))
            return &s;
    return nullptr;
}

TIniFile::Section *TIniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const TIniFile::Line *TIniFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line &l : s->lines)
        if (l.valueStart >= 0 && sameName(l.key, key))
            return &l;
    return nullptr;
}

QString TIniFile::valueOf(const Line &line)
{
    // A lone CR inside a value (a hand-edited file) reads as the blank that
    // WriteString would store for it, so a value survives being written back.
    QByteArray value = trimmedBytes(line.raw.mid(line.valueStart));
    value.replace('\r', ' ');
    return QString::fromUtf8(value);
}

QString TIniFile::CutToLimit(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    int n = limit;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findLine(section, key);
    return l ? CutToLimit(valueOf(*l)) : def;
}

QString TIniFile::ReadWholeString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findLine(section, key);
    return l ? valueOf(*l) : def;
}

int TIniFile::ParseInteger(const QString &text, int def)
{
    const QString t = text.trimmed();
    QString digits;
    if (t.startsWith(QLatin1Char('$')))
        digits = t.mid(1);
    else if (t.size() > 2 && (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X"))))
        digits = t.mid(2);
    else {
        bool ok = false;
        const int v = t.toInt(&ok, 10);
        return ok ? v : def;
    }
    // Hexadecimal takes digits only (no sign) and wraps at 32 bits, so
    // "$FFFFFFFF" is -1 as the old profile functions read it.
    if (digits.isEmpty() || digits.size() > 8)
        return def;
    for (QChar c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 127)
            return def;
    return static_cast<int>(digits.toUInt(nullptr, 16));
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const Line *l = findLine(section, key);
    return l ? ParseInteger(valueOf(*l), def) : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const Section *s = findSection(section);
    if (!s)
        return keys;
    int used = 0;
    for (const Line &l : s->lines) {
        if (l.valueStart < 0)
            continue;
        bool dup = false;
        for (const QString &k : std::as_const(keys))
            dup = dup || sameName(k, l.key);
        if (dup)
            continue;
        used += int(l.key.size()) + 1;
        if (used > KeyListLimit)
            break;
        keys.append(l.key);
    }
    return keys;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line end inside a value would split the line and plant keys: callers
    // filter such values; what reaches here is flattened, never written raw.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trimmed as the reader trims keys, so the line is found again by this key.
    const QByteArray keyBytes = trimmedBytes(key.toUtf8());
    const QByteArray raw = keyBytes + '=' + v.toUtf8();
    Line newLine{raw, QString::fromUtf8(keyBytes), int(keyBytes.size() + 1), QByteArray()};

    Section *s = findSection(section);
    if (!s) {
        Section ns;
        ns.name = section;
        ns.hasHeader = true;
        Section &last = m_sections.last();
        if (!last.lines.isEmpty() && !trimmedBytes(last.lines.last().raw).isEmpty())
            last.lines.append(Line{QByteArray(), QString(), -1, QByteArray()});
        ns.lines.append(Line{'[' + section.toUtf8() + ']', QString(), -1, QByteArray()});
        ns.lines.append(newLine);
        m_sections.append(ns);
        m_modified = true;
        return;
    }
    int lastKey = 0; // the header line
    for (int i = 0; i < s->lines.size(); ++i) {
        Line &l = s->lines[i];
        if (l.valueStart < 0)
            continue;
        if (sameName(l.key, key)) {
            if (l.raw != raw) {
                const QByteArray eol = l.eol;
                l = newLine;
                l.eol = eol;
                m_modified = true;
            }
            return;
        }
        lastKey = i;
    }
    s->lines.insert(lastKey + 1, newLine);
    m_modified = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::EraseSection(const QString &section)
{
    for (int i = int(m_sections.size()) - 1; i > 0; --i) {
        if (m_sections[i].hasHeader && sameName(m_sections[i].name, section)) {
            m_sections.removeAt(i);
            m_modified = true;
        }
    }
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    for (int i = 0; i < s->lines.size(); ++i) {
        if (s->lines[i].valueStart >= 0 && sameName(s->lines[i].key, key)) {
            s->lines.removeAt(i);
            m_modified = true;
            return;
        }
    }
}

QByteArray TIniFile::Text() const
{
    QByteArray out = m_bom ? QByteArray(Bom) : QByteArray();
    const Line *previous = nullptr;
    auto endOf = [this](const Line &l) -> const QByteArray & { return l.eol.isEmpty() ? m_eol : l.eol; };
    for (const Section &s : m_sections) {
        for (const Line &l : s.lines) {
            if (previous)
                out += endOf(*previous);
            out += l.raw;
            previous = &l;
        }
    }
    if (previous && m_endsWithEol)
        out += endOf(*previous);
    return out;
}

bool TIniFile::UpdateFile(QString *error)
{
    QSaveFile file(m_path);
    const QByteArray text = Text();
    // QSaveFile buffers a short text and its commit() does not report a failed
    // final flush (a full disk): it would rename an empty file over the old one.
    // So the text is flushed and checked before the file may replace the old one.
    // The text is on disk before its name is, and the rename once its folder is:
    // a crash then finds the old file or the new one, never an empty one.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush()
        && file.error() == QFileDevice::NoError && (file.handle() < 0 || ::fsync(file.handle()) == 0)
        && file.commit()) {
        const int folder =
            ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        m_exists = true;
        m_modified = false;
        return true;
    }
    file.cancelWriting();
    if (error)
        *error = QCoreApplication::translate("TIniFile", "Unable to write to %1").arg(m_path);
    return false;
}
