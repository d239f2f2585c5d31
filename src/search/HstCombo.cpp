// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/HstCombo.h"

#include "framework/IniFile.h"
#include "framework/NumberedList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// On this platform Qt names a combo box by the text it holds, so a typed
// mask renamed "Search for" to "*.txt". Here the name is the combo box's own
// (its label) and the text is its value, as for a line edit.
class THistoryComboAccessible : public QAccessibleWidget
{
public:
    explicit THistoryComboAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = combo()->isEditable();
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        return s;
    }
    // The list of entries, then the text field.
    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

QAccessibleInterface *historyComboFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("THistoryComboBox"))
        if (auto *combo = qobject_cast<QComboBox *>(object))
            return new THistoryComboAccessible(combo);
    return nullptr;
}

} // namespace

THistoryComboBox::THistoryComboBox(QWidget *parent) : QComboBox(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(historyComboFactory);
        return true;
    }();
    Q_UNUSED(accessible);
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
