// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QStringList>

class TIniFile;

// An editable combo box whose drop-down list keeps recent entries, newest
// first, each text once, in a numbered section of the settings file.
// What is typed stays as typed: the completer only offers entries (exact
// case, in a pop-up) and never puts text into the field by itself.
class THistoryComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int MaxHistoryLength READ MaxHistoryLength WRITE SetMaxHistoryLength)
public:
    explicit THistoryComboBox(QWidget *parent = nullptr);

    int MaxHistoryLength() const { return m_maxHistoryLength; }
    void SetMaxHistoryLength(int length);

    // Puts the text first and drops its former copy (compared exactly) and
    // whatever lies beyond MaxHistoryLength. Empty texts and texts the
    // settings file cannot give back whole (a line break, longer than a value
    // holds) are not added. The edit field keeps its text.
    void AddToHistory(const QString &text);
    QStringList History() const;

    // "Item_0" ... "Item_<MaxHistoryLength - 1>" of the section.
    void LoadHistory(const TIniFile &ini, const QString &section);
    void SaveHistory(TIniFile &ini, const QString &section) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void trimToLength();
    int m_maxHistoryLength = 9;
    QStringList m_unheld; // stored entries too long to read, written back as they were
};
