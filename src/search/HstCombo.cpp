#include "search/HstCombo.h"

#include "framework/IniFile.h"

#include <QLineEdit>
#include <QSignalBlocker>

THistoryComboBox::THistoryComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);   // entries go in only through AddToHistory
    setDuplicatesEnabled(true);
    setMaxVisibleItems(m_maxHistoryLength);
}

void THistoryComboBox::SetMaxHistoryLength(int length)
{
    if (length == m_maxHistoryLength || length < 0)
        return;
    m_maxHistoryLength = length;
    trimToLength();
}

void THistoryComboBox::trimToLength()
{
    const QString edit = currentText();
    const QSignalBlocker block(this);
    while (count() > m_maxHistoryLength)
        removeItem(count() - 1);
    setEditText(edit);
}

void THistoryComboBox::AddToHistory(const QString &text)
{
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
        || text.size() > TIniFile::StringLimit)
        return;
    const QString edit = currentText();
    const QSignalBlocker block(this);
    insertItem(0, text);
    for (int i = count() - 1; i > 0; --i)
        if (itemText(i) == text)
            removeItem(i);
    while (count() > m_maxHistoryLength)
        removeItem(count() - 1);
    setCurrentIndex(-1);
    setEditText(edit);
}

QStringList THistoryComboBox::History() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void THistoryComboBox::LoadHistory(const TIniFile &ini, const QString &section)
{
    const QString edit = currentText();
    setUpdatesEnabled(false);
    {
        const QSignalBlocker block(this);
        clear();
    }
    for (int n = m_maxHistoryLength - 1; n >= 0; --n) {
        const QString value = ini.ReadString(section, QStringLiteral("Item_%1").arg(n), QString());
        if (!value.isEmpty())
            AddToHistory(value);
    }
    setEditText(edit);
    setUpdatesEnabled(true);
}

void THistoryComboBox::SaveHistory(TIniFile &ini, const QString &section) const
{
    ini.EraseSection(section);
    for (int i = 0; i < count(); ++i)
        ini.WriteString(section, QStringLiteral("Item_%1").arg(i), itemText(i));
}
