// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/MRUList.h"

#include "framework/IniFile.h"
#include "framework/NumberedList.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

// ---------------------------------------------------------------- TRecentStrings

TRecentStrings::TRecentStrings(QObject *parent)
    : QObject(parent), m_same([](const QString &a, const QString &b) { return a == b; })
{}

void TRecentStrings::SetCapacity(int capacity)
{
    capacity = std::max(1, capacity);
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    if (Count() > m_capacity) {
        trim();
        changed();
    }
}

QStringList TRecentStrings::Texts() const
{
    QStringList t;
    for (const TEntry &e : m_items)
        t << e.text;
    return t;
}

int TRecentStrings::IndexOf(const QString &text) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_same(m_items[i].text, text))
            return i;
    return -1;
}

bool TRecentStrings::IsStorable(const QString &text)
{
    return TNumberedList::IsStorable(text);
}

bool TRecentStrings::Add(const QString &text, qint32 userData)
{
    if (!IsStorable(text))
        return false;
    const int i = IndexOf(text);
    if (i < 0) {
        const TEntry e{text, userData};
        if (m_mode == rmAppend)
            m_items.append(e);
        else
            m_items.prepend(e);
        trim();
    } else {
        TEntry e = m_items.takeAt(i);
        e.userData = userData;
        if (m_mode == rmAppend)
            m_items.append(e);
        else
            m_items.prepend(e);
    }
    changed();
    return true;
}

bool TRecentStrings::Remove(const QString &text)
{
    const int i = IndexOf(text);
    if (i < 0)
        return false;
    Delete(i);
    return true;
}

void TRecentStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.removeAt(index);
    changed();
}

void TRecentStrings::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    m_items.move(from, to);
    changed();
}

void TRecentStrings::Clear()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    changed();
}

void TRecentStrings::Assign(const QStringList &texts)
{
    BeginUpdate();
    const TRecentMode mode = m_mode;
    m_items.clear();
    m_pending = true;
    m_mode = rmAppend;
    for (const QString &t : texts)
        Add(t, 0);
    m_mode = mode;
    EndUpdate();
}

void TRecentStrings::BeginUpdate()
{
    ++m_updating;
}

void TRecentStrings::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        m_pending = false;
        Q_EMIT Changed();
    }
}

void TRecentStrings::trim()
{
    while (Count() > m_capacity) {
        if (m_mode == rmAppend)
            m_items.removeFirst();
        else
            m_items.removeLast();
    }
}

void TRecentStrings::changed()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    Q_EMIT Changed();
}

// ------------------------------------------------------------------ TMRUManager

TMRUManager::TMRUManager(QObject *parent) : QObject(parent), m_strings(new TRecentStrings(this))
{
    connect(m_strings, &TRecentStrings::Changed, this, &TMRUManager::stringsChanged);
}

TMRUManager::~TMRUManager()
{
    removeMenuItems();
}

void TMRUManager::stringsChanged()
{
    Q_EMIT Change();
    if (m_autoUpdate)
        RebuildMenu();
}

void TMRUManager::SetRecentMenu(QMenu *menu)
{
    if (menu == m_menu)
        return;
    removeMenuItems();
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (m_menu) {
        m_menu->setToolTipsVisible(true);
        connect(m_menu, &QMenu::triggered, this, &TMRUManager::itemTriggered);
    }
    RebuildMenu();
}

void TMRUManager::SetShowAccelChar(bool on)
{
    if (on != m_showAccel) {
        m_showAccel = on;
        RebuildMenu();
    }
}

void TMRUManager::SetStartAccel(int n)
{
    if (n != m_startAccel) {
        m_startAccel = n;
        RebuildMenu();
    }
}

void TMRUManager::SetAccelDelimiter(TAccelDelimiter d)
{
    if (d != m_delimiter) {
        m_delimiter = d;
        if (m_showAccel)
            RebuildMenu();
    }
}

void TMRUManager::SetSeparateSize(int n)
{
    if (n != m_separateSize) {
        m_separateSize = n;
        RebuildMenu();
    }
}

void TMRUManager::LoadFromIni(const TIniFile &ini, const QString &section)
{
    const TNumberedList::TValues values = TNumberedList::Items(section, m_strings->Capacity()).Read(ini);
    m_strings->BeginUpdate();
    m_strings->Clear();
    m_unheld = values.unheld;
    const TRecentMode mode = m_strings->Mode();
    // From the last key up, each to the top: of two equal entries the lower
    // key's place remains, spelled as the higher key's value.
    m_strings->SetMode(rmInsert);
    for (auto it = values.items.crbegin(); it != values.items.crend(); ++it)
        m_strings->Add(*it, 0);
    m_strings->SetMode(mode);
    m_strings->EndUpdate();
}

void TMRUManager::SaveToIni(TIniFile &ini, const QString &section) const
{
    TNumberedList::Items(section, m_strings->Capacity()).Write(ini, m_strings->Texts(), m_unheld);
}

QString TMRUManager::AccelPrefix(int n, TAccelDelimiter delimiter)
{
    const QChar d = delimiter == adTab ? QLatin1Char('\t') : QLatin1Char(' ');
    if (n >= 0 && n <= 9)
        return QLatin1Char('&') + QString::number(n) + d;
    if (n >= 10 && n <= 100)
        return QLatin1Char('&') + QChar(u'A' + (n - 10)) + d;
    return QLatin1Char(' ') + QString(d);
}

QString TMRUManager::EscapedCaption(const QString &path)
{
    QString c = path;
    return c.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString TMRUManager::MenuCaption(const QString &path, const QFontMetrics &metrics, int maxWidth)
{
    return EscapedCaption(metrics.elidedText(path, Qt::ElideMiddle, maxWidth));
}

QList<QAction *> TMRUManager::MenuActions() const
{
    QList<QAction *> a;
    for (const QPointer<QAction> &p : m_created)
        if (p && !p->isSeparator())
            a << p.data();
    return a;
}

void TMRUManager::removeMenuItems()
{
    for (const QPointer<QAction> &a : m_created)
        if (a) {
            if (m_menu)
                m_menu->removeAction(a);
            a->deleteLater(); // a click handler may be running on this very item
        }
    m_created.clear();
}

void TMRUManager::RebuildMenu()
{
    removeMenuItems();
    if (!m_menu)
        return;
    auto track = [this](QAction *a) { m_created.append(a); };
    if (m_strings->Count() > 0 && !m_menu->actions().isEmpty())
        track(m_menu->addSeparator());
    const QFontMetrics fm(m_menu->font());
    const QList<QIcon> icons = m_icons ? m_icons(m_strings->Texts()) : QList<QIcon>();
    for (int i = 0; i < m_strings->Count(); ++i) {
        if (m_separateSize > 0 && i > 0 && i % m_separateSize == 0)
            track(m_menu->addSeparator());
        const QString path = m_strings->At(i);
        QString caption = MenuCaption(path, fm, m_maxCaptionWidth);
        if (m_showAccel)
            caption.prepend(AccelPrefix(i + m_startAccel, m_delimiter));
        auto *a = new QAction(caption, m_menu);
        a->setData(i);
        a->setToolTip(path);
        a->setStatusTip(path);
        if (i < icons.size())
            a->setIcon(icons[i]);
        m_menu->addAction(a);
        track(a);
    }
    if (m_autoEnable)
        m_menu->setEnabled(!m_menu->actions().isEmpty());
}

void TMRUManager::itemTriggered(QAction *action)
{
    if (!m_created.contains(action))
        return; // one of the menu's own items
    const int i = action->data().toInt();
    if (i < 0 || i >= m_strings->Count())
        return;
    const QString name = m_strings->At(i);
    const qint32 data = m_strings->UserData(i);
    Q_EMIT Click(name, action->text(), data);
    if (m_removeOnSelect)
        m_strings->Remove(name);
}
