// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bookmark list: TRecentStrings holds the entries (QtCore), TMRUManager
// keeps them, stores them as a numbered list and lists them in a menu.

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFontMetrics;
class TIniFile;

enum TRecentMode { rmInsert, rmAppend };
enum TAccelDelimiter { adTab, adSpace };

class TRecentStrings : public QObject
{
    Q_OBJECT

public:
    // Two entries name the same thing. The default compares exactly; the
    // bookmarks ignore case only on volumes that are not case-sensitive.
    using TComparer = std::function<bool(const QString &, const QString &)>;

    explicit TRecentStrings(QObject *parent = nullptr);

    int Capacity() const { return m_capacity; }
    void SetCapacity(int capacity); // below 1 gives 1; trims at once
    TRecentMode Mode() const { return m_mode; }
    void SetMode(TRecentMode mode) { m_mode = mode; }
    void SetComparer(TComparer comparer) { m_same = std::move(comparer); }

    int Count() const { return int(m_items.size()); }
    QString At(int index) const { return m_items.at(index).text; }
    qint32 UserData(int index) const { return m_items.at(index).userData; }
    QStringList Texts() const;
    int IndexOf(const QString &text) const;

    // An entry the settings file cannot give back whole (a line end, more
    // than 1023 characters) is refused: false.
    static bool IsStorable(const QString &text);
    // Adds text, or moves the listed entry (keeping its spelling) to the end
    // (rmAppend) or the top (rmInsert). False when refused.
    bool Add(const QString &text, qint32 userData = 0);
    bool Remove(const QString &text);
    void Delete(int index);
    void Move(int from, int to);
    void Clear();
    // Clears and adds each text in append mode: equal entries collapse and the
    // capacity holds.
    void Assign(const QStringList &texts);

    void BeginUpdate();
    void EndUpdate();

Q_SIGNALS:
    void Changed();

private:
    struct TEntry
    {
        QString text;
        qint32 userData = 0;
    };
    void trim();
    void changed();

    QList<TEntry> m_items;
    int m_capacity = 10;
    TRecentMode m_mode = rmInsert;
    int m_updating = 0;
    bool m_pending = false;
    TComparer m_same;
};

class TMRUManager : public QObject
{
    Q_OBJECT

public:
    // The pictures of the entries in the menu (folder, file, missing), asked for all at once.
    using TIconProvider = std::function<QList<QIcon>(const QStringList &paths)>;

    explicit TMRUManager(QObject *parent = nullptr);
    ~TMRUManager() override;

    TRecentStrings *Strings() const { return m_strings; }
    int Capacity() const { return m_strings->Capacity(); }
    void SetCapacity(int capacity) { m_strings->SetCapacity(capacity); }
    TRecentMode Mode() const { return m_strings->Mode(); }
    void SetMode(TRecentMode mode) { m_strings->SetMode(mode); }

    QMenu *RecentMenu() const { return m_menu; }
    void SetRecentMenu(QMenu *menu);
    bool ShowAccelChar() const { return m_showAccel; }
    void SetShowAccelChar(bool on);
    int StartAccel() const { return m_startAccel; }
    void SetStartAccel(int n);
    TAccelDelimiter AccelDelimiter() const { return m_delimiter; }
    void SetAccelDelimiter(TAccelDelimiter d);
    int SeparateSize() const { return m_separateSize; }
    void SetSeparateSize(int n);
    bool AutoEnable() const { return m_autoEnable; }
    void SetAutoEnable(bool on) { m_autoEnable = on; }
    bool AutoUpdate() const { return m_autoUpdate; }
    void SetAutoUpdate(bool on) { m_autoUpdate = on; }
    bool RemoveOnSelect() const { return m_removeOnSelect; }
    void SetRemoveOnSelect(bool on) { m_removeOnSelect = on; }
    // Longest caption in pixels of the menu's font; longer paths are elided in the middle.
    void SetMaxCaptionWidth(int pixels) { m_maxCaptionWidth = pixels; }
    void SetIconProvider(TIconProvider provider) { m_icons = std::move(provider); }

    bool Add(const QString &path, qint32 userData = 0) { return m_strings->Add(path, userData); }
    void Remove(const QString &path) { m_strings->Remove(path); }

    // Keys "Item_0" to "Item_<Capacity-1>"; gaps close, empty values are skipped.
    // A value longer than the settings file's string limit cannot be held (a cut
    // copy would name another path): it is kept aside, unchanged, for saving.
    void LoadFromIni(const TIniFile &ini, const QString &section);
    // Erases the section and writes "Item_0".. without gaps: the entries, then
    // the values kept aside at loading, while the capacity allows.
    void SaveToIni(TIniFile &ini, const QString &section) const;
    QStringList UnheldEntries() const { return m_unheld; }

    void RebuildMenu();
    QList<QAction *> MenuActions() const;

    // "&1 ", "&A ", ... for n; a blank above 100.
    static QString AccelPrefix(int n, TAccelDelimiter delimiter);
    // The path as menu text: every "&" doubled, so none becomes an accelerator.
    static QString EscapedCaption(const QString &path);
    // How a bookmark reads in every menu (this one, "&Copy to", "Mo&ve to"):
    // the whole path, as "|" is part of a name here, elided in the middle
    // beyond maxWidth pixels of the font, "&" doubled. The tooltip is the path.
    static constexpr int DefaultMaxCaptionWidth = 480;
    static QString MenuCaption(const QString &path, const QFontMetrics &metrics, int maxWidth = DefaultMaxCaptionWidth);

Q_SIGNALS:
    void Click(const QString &recentName, const QString &caption, qint32 userData);
    void Change();

private:
    void removeMenuItems();
    void itemTriggered(QAction *action);
    void stringsChanged();

    TRecentStrings *m_strings;
    QStringList m_unheld;
    QPointer<QMenu> m_menu;
    QList<QPointer<QAction>> m_created;
    bool m_showAccel = true;
    int m_startAccel = 1;
    TAccelDelimiter m_delimiter = adTab;
    int m_separateSize = 0;
    bool m_autoEnable = true;
    bool m_autoUpdate = true;
    bool m_removeOnSelect = false;
    int m_maxCaptionWidth = DefaultMaxCaptionWidth;
    TIconProvider m_icons;
};
