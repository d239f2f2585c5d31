// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/NumberedList.h"

#include "framework/IniFile.h"

#include <QStringView>

namespace {

// The blanks the settings file's reader trims around a value.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool hasLineEnd(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// True when the text cannot stand unquoted: a blank at either end, or a pair
// of quotes around a text that needs them (which Decode would take off).
bool needsQuotes(QStringView v)
{
    while (!v.isEmpty()) {
        if (isBlank(v.front()) || isBlank(v.back()))
            return true;
        if (v.size() < 2 || v.front() != u'"' || v.back() != u'"')
            return false;
        v = v.mid(1, v.size() - 2);
    }
    return false;
}

} // namespace

bool IsStorableValue(const QString &text)
{
    if (text.size() > TIniFile::StringLimit || hasLineEnd(text))
        return false;
    if (!text.isEmpty() && (isBlank(text.front()) || isBlank(text.back())))
        return false;
    return QStringView(text).isValidUtf16(); // UTF-8 cannot carry a lone surrogate
}

TNumberedList::TNumberedList(const QString &section, const QString &prefix, int capacity, bool fileOrder)
    : m_section(section), m_prefix(prefix), m_capacity(capacity), m_fileOrder(fileOrder)
{}

TNumberedList TNumberedList::Items(const QString &section, int capacity)
{
    return TNumberedList(section, QStringLiteral("Item_"), std::max(0, capacity), false);
}

TNumberedList TNumberedList::Indexed(const QString &section)
{
    return TNumberedList(section, QString(), -1, true);
}

QString TNumberedList::Key(int index) const
{
    return m_prefix + QString::number(index);
}

QString TNumberedList::Encode(const QString &item)
{
    return needsQuotes(item) ? QLatin1Char('"') + item + QLatin1Char('"') : item;
}

QString TNumberedList::Decode(const QString &value)
{
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'
        && needsQuotes(QStringView(value).mid(1, value.size() - 2)))
        return value.mid(1, value.size() - 2);
    return value;
}

bool TNumberedList::IsStorable(const QString &item)
{
    return !item.isEmpty() && !hasLineEnd(item) && QStringView(item).isValidUtf16()
           && Encode(item).size() <= TIniFile::StringLimit;
}

TNumberedList::TValues TNumberedList::Read(const TIniFile &ini) const
{
    TValues values;
    auto take = [&](const QString &key) {
        const QString stored = ini.ReadWholeString(m_section, key, QString());
        if (stored.size() > TIniFile::StringLimit)
            values.unheld.append(stored);
        else if (const QString item = Decode(stored); !item.isEmpty())
            values.items.append(item);
    };
    if (m_fileOrder) {
        for (const QString &key : ini.ReadSection(m_section))
            take(key);
    } else {
        for (int n = 0; n < m_capacity; ++n)
            take(Key(n));
    }
    return values;
}

int TNumberedList::Write(TIniFile &ini, const QStringList &items, const QStringList &unheld) const
{
    ini.EraseSection(m_section);
    int written = 0;
    auto room = [&] { return m_capacity < 0 || written < m_capacity; };
    for (const QString &item : items) {
        if (!room())
            break;
        if (IsStorable(item)) // never cut, never split a line: such entries are not kept
            ini.WriteString(m_section, Key(written++), Encode(item));
    }
    for (const QString &value : unheld) {
        if (!room())
            break;
        if (!hasLineEnd(value))
            ini.WriteString(m_section, Key(written++), value);
    }
    return written;
}
