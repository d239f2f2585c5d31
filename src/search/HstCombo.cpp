// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/HstCombo.h"

#include "framework/IniFile.h"
#include "framework/NumberedList.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

THistoryComboBox::THistoryComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // entries go in only through AddToHistory
    setDuplicatesEnabled(true);
    setMaxVisibleItems(m_maxHistoryLength);
    // The combo box's own completer ignores case and completes inline: Enter
    // or Start then took '~/web/docs' for a typed '~/web/DOCS', or '*.html'
    // for '*.htm'. This one only lists the entries that begin with the text.
    auto *completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchStartsWith);
    setCompleter(completer);
    // Installed after the completer's own filter, so it sees Enter first.
    completer->popup()->installEventFilter(this);
}

bool THistoryComboBox::eventFilter(QObject *watched, QEvent *event)
{
    QCompleter *c = completer();
    if (c && watched == c->popup() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The completer hands Enter to the field alone, where the window's
            // default button never sees it: one Enter must do what it does
            // without the pop-up.
            const QModelIndex chosen = c->popup()->currentIndex();
            if (chosen.isValid())
                lineEdit()->setText(chosen.data(c->completionRole()).toString());
            c->popup()->hide();
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(lineEdit(), &again);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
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
    if (!TNumberedList::IsStorable(text))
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
    const TNumberedList::TValues values = TNumberedList::Items(section, m_maxHistoryLength).Read(ini);
    const QString edit = currentText();
    setUpdatesEnabled(false);
    {
        const QSignalBlocker block(this);
        clear();
    }
    m_unheld = values.unheld;
    // From the last key up, each to the top: the items end in key order.
    for (auto it = values.items.crbegin(); it != values.items.crend(); ++it)
        AddToHistory(*it);
    setEditText(edit);
    setUpdatesEnabled(true);
}

void THistoryComboBox::SaveHistory(TIniFile &ini, const QString &section) const
{
    TNumberedList::Items(section, m_maxHistoryLength).Write(ini, History(), m_unheld);
}
