// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Settings file: what is read, written and read again keeps its values.
//
// Input: the file's bytes, optionally followed by "\n%%\n" and one change per
// line: "Wsection|key|value" (WriteString), "Esection" (EraseSection),
// "Dsection|key" (DeleteKey), "Lsection|item|item..." (a numbered list written). A byte
// 0x01 inside a field stands for a line feed.

#include "Scratch.h"

#include "framework/IniFile.h"
#include "framework/NumberedList.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>

namespace FuzzCheck {

namespace ini {

inline bool isIniBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
           || c == QLatin1Char('\f');
}

inline QString iniTrimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isIniBlank(s.at(b)))
        ++b;
    while (e > b && isIniBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Names the program itself uses: keys and sections are never user text.
inline bool usableSection(const QString &s)
{
    return s == iniTrimmed(s) && !s.contains(QLatin1Char(']')) && !s.contains(QLatin1Char('\n'))
           && !s.contains(QLatin1Char('\r'));
}

inline bool usableKey(const QString &k)
{
    return !k.isEmpty() && k == iniTrimmed(k) && !k.contains(QLatin1Char('=')) && !k.contains(QLatin1Char('\n'))
           && !k.contains(QLatin1Char('\r')) && !k.startsWith(QLatin1Char('[')) && !k.startsWith(QLatin1Char(';'))
           && !k.startsWith(QLatin1Char('#'));
}

// Section names as a header line spells them; only a candidate list, every
// answer below comes from the reader itself.
inline QStringList headerNames(const QByteArray &text)
{
    QStringList names;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray t = line.trimmed();
        if (!t.startsWith('['))
            continue;
        const qsizetype close = t.indexOf(']');
        const QString name = iniTrimmed(QString::fromUtf8(t.mid(1, close < 0 ? -1 : close - 1)));
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

struct Op
{
    char kind;
    QStringList fields;
};

inline QList<Op> parseOps(const QByteArray &script)
{
    QList<Op> ops;
    for (const QByteArray &line : script.split('\n')) {
        if (line.isEmpty() || ops.size() >= 64)
            continue;
        Op op{line[0], {}};
        for (QByteArray f : line.mid(1).split('|'))
            op.fields.append(QString::fromUtf8(f.replace('\x01', '\n')));
        ops.append(op);
    }
    return ops;
}

inline QString expectedValue(QString v)
{
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return TIniFile::CutToLimit(iniTrimmed(v));
}

// Every answer of `a` about the named sections and keys equals that of `b`.
inline QString compareAnswers(const TIniFile &a, const TIniFile &b, const QStringList &sections,
                              const QList<QPair<QString, QString>> &keys, const char *what)
{
    for (const QString &s : sections) {
        if (a.SectionExists(s) != b.SectionExists(s))
            return QStringLiteral("%1: section %2 exists %3 vs %4")
                .arg(what, shown(s))
                .arg(a.SectionExists(s))
                .arg(b.SectionExists(s));
        if (a.ReadSection(s) != b.ReadSection(s))
            return QStringLiteral("%1: keys of %2 differ: %3 vs %4")
                .arg(what, shown(s), a.ReadSection(s).join(QLatin1Char('|')), b.ReadSection(s).join(QLatin1Char('|')));
    }
    for (const auto &[s, k] : keys) {
        const bool ea = a.ValueExists(s, k), eb = b.ValueExists(s, k);
        const QString va = a.ReadString(s, k, QString()), vb = b.ReadString(s, k, QString());
        if (ea != eb || va != vb)
            return QStringLiteral("%1: [%2] %3 is %4 (%5) vs %6 (%7)")
                .arg(what, shown(s), shown(k), shown(va))
                .arg(ea)
                .arg(shown(vb))
                .arg(eb);
    }
    return QString();
}

} // namespace ini

inline QString checkIni(const QByteArray &data)
{
    using namespace ini;
    const qsizetype split = data.indexOf("\n%%\n");
    const QByteArray fileText = split < 0 ? data : data.left(split + 1);
    const QList<Op> ops = split < 0 ? QList<Op>() : parseOps(data.mid(split + 4));

    const QString path = scratchPath(QStringLiteral("Pagelens.ini"));
    const QString copyPath = scratchPath(QStringLiteral("Copy.ini"));
    if (!writeBytes(path, fileText))
        return QStringLiteral("cannot write the scratch file");
    QFile::remove(copyPath);

    TIniFile a(path);
    QStringList sections = headerNames(fileText);
    QList<QPair<QString, QString>> keys;
    for (const QString &s : std::as_const(sections))
        for (const QString &k : a.ReadSection(s))
            keys.append({s, k});

    // 1. Everything read, written to a new file and read again, is the same.
    {
        TIniFile copy(copyPath);
        for (const auto &[s, k] : std::as_const(keys))
            copy.WriteString(s, k, a.ReadString(s, k, QString()));
        for (const auto &[s, k] : std::as_const(keys))
            if (copy.ReadString(s, k, QString()) != a.ReadString(s, k, QString()))
                return QStringLiteral("copy in memory: [%1] %2 is %3, written %4")
                    .arg(shown(s), shown(k), shown(copy.ReadString(s, k, QString())),
                         shown(a.ReadString(s, k, QString())));
        QString error;
        if (!keys.isEmpty() && !copy.UpdateFile(&error))
            return QStringLiteral("copy not written: ") + error;
        const TIniFile again(copyPath);
        QStringList nonEmpty;
        for (const QString &s : std::as_const(sections))
            if (!a.ReadSection(s).isEmpty())
                nonEmpty.append(s);
        QString diff = compareAnswers(a, again, nonEmpty, keys, "copy read again");
        if (!diff.isEmpty())
            return diff;
    }

    // 2. Changes in memory answer as written, and reach the file as they answer.
    for (const Op &op : ops) {
        const QString s = op.fields.value(0);
        if (!usableSection(s))
            continue;
        if (!sections.contains(s))
            sections.append(s);
        if (op.kind == 'W' && op.fields.size() >= 3 && usableKey(op.fields[1])) {
            const QString &k = op.fields[1];
            a.WriteString(s, k, op.fields[2]);
            keys.append({s, k});
            const QString got = a.ReadString(s, k, QStringLiteral("(none)"));
            if (got != expectedValue(op.fields[2]))
                return QStringLiteral("WriteString [%1] %2 = %3 reads %4")
                    .arg(shown(s), shown(k), shown(op.fields[2]), shown(got));
        } else if (op.kind == 'E') {
            a.EraseSection(s);
            if (a.SectionExists(s))
                return QStringLiteral("section %1 still there after EraseSection").arg(shown(s));
        } else if (op.kind == 'D' && op.fields.size() >= 2 && usableKey(op.fields[1])) {
            a.DeleteKey(s, op.fields[1]);
            keys.append({s, op.fields[1]});
        } else if (op.kind == 'L') {
            const QStringList items = op.fields.mid(1);
            QStringList kept;
            for (const QString &item : items)
                if (TNumberedList::IsStorable(item))
                    kept.append(item);
            const TNumberedList list = TNumberedList::Items(s, int(items.size()));
            const int written = list.Write(a, items);
            const QStringList loaded = list.Read(a).items;
            if (written != kept.size() || loaded != kept)
                return QStringLiteral("list %1: saved %2 of %3 storable, loaded back %4")
                    .arg(shown(s))
                    .arg(written)
                    .arg(kept.size())
                    .arg(shown(loaded.join(QLatin1Char('|'))));
            for (int i = 0; i < kept.size(); ++i)
                keys.append({s, list.Key(i)});
        }
    }
    QString error;
    if (!a.UpdateFile(&error))
        return QStringLiteral("file not written: ") + error;
    const TIniFile again(path);
    return compareAnswers(a, again, sections, keys, "changed file read again");
}

} // namespace FuzzCheck
