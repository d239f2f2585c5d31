// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// A plain settings value that reads back whole: no line end, no blank at
// either end (the reader trims them), valid UTF-16, within the string limit.
bool IsStorableValue(const QString &text);

// The settings file's numbered lists: one section, one entry per key, either
// "Item_0", "Item_1", ... (bookmarks, the Find Files histories) or "0", "1",
// ... (the "Run With" programs). Writing erases the section and numbers the
// entries from 0 without gaps; reading takes the non-empty values in key
// order, so gaps close. Keeping each entry once is the owner's rule.
//
// The reader trims blanks around a value, so an entry with a blank at either
// end is written in double quotes, and reading takes them off again. A value
// counts as quoted only when its inside needs the quotes, so values written
// without them ('"/usr/bin/x" "%1"') read as they stand.
class TNumberedList
{
public:
    // "Item_0" .. "Item_<capacity - 1>"; keys from capacity on are not read.
    static TNumberedList Items(const QString &section, int capacity);
    // "0", "1", ...; read in file order whatever the key names, no capacity.
    static TNumberedList Indexed(const QString &section);

    QString Section() const { return m_section; }
    int Capacity() const { return m_capacity; } // -1: no limit
    QString Key(int index) const;

    struct TValues
    {
        QStringList items; // the entries, in key order
        // Values longer than a read returns: a cut copy would be another
        // entry, so they are handed back as the file holds them, for Write.
        QStringList unheld;
    };
    TValues Read(const TIniFile &ini) const;
    // Erases the section and writes the storable items, then the unheld
    // values, under keys from 0 while the capacity allows. Returns how many
    // keys were written.
    int Write(TIniFile &ini, const QStringList &items, const QStringList &unheld = {}) const;

    // An entry that is written and read back the same: not empty, no line
    // end, valid UTF-16, and within the string limit once quoted.
    static bool IsStorable(const QString &item);
    static QString Encode(const QString &item);
    static QString Decode(const QString &value);

private:
    TNumberedList(const QString &section, const QString &prefix, int capacity, bool fileOrder);

    QString m_section;
    QString m_prefix;
    int m_capacity;
    bool m_fileOrder;
};
