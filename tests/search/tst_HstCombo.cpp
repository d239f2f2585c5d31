// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/HstCombo.h"

#include "framework/IniFile.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class THistoryComboBoxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void add_data();
    void add();
    void editTextKept();
    void saveAndLoad();
    void typedTextStaysAsTyped_data();
    void typedTextStaysAsTyped();
    void completionOnlyOffers();
};

void THistoryComboBoxTest::add_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("newest first") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
    QTest::newRow("again moves to the top") << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
    QTest::newRow("case makes two entries") << QStringList{"Index", "index"} << QStringList{"index", "Index"};
    QTest::newRow("empty ignored") << QStringList{"a", ""} << QStringList{"a"};
    QTest::newRow("line breaks never saved") << QStringList{"a", "b\nc", "d\re"} << QStringList{"a"};
    QTest::newRow("too long for a value") << QStringList{"a", QString(1024, 'x')} << QStringList{"a"};
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QString::number(i);
    QTest::newRow("tenth pushes the oldest out") << ten << QStringList{"9", "8", "7", "6", "5", "4", "3", "2", "1"};
}

void THistoryComboBoxTest::add()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    THistoryComboBox cb;
    for (const QString &s : added)
        cb.AddToHistory(s);
    QCOMPARE(cb.History(), expected);
}

void THistoryComboBoxTest::editTextKept()
{
    THistoryComboBox cb;
    cb.setEditText("typed");
    cb.AddToHistory("other");
    QCOMPARE(cb.currentText(), QString("typed"));
}

void THistoryComboBoxTest::saveAndLoad()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Pagelens.ini");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Keys from Item_9 on are ignored; exact duplicates merge; gaps are skipped.
        f.write("[MaskHistory]\nItem_0=*.htm\nItem_1=*.txt\nItem_2=*.htm\nItem_4=*.gif\n"
                "Item_9=ignored\n");
    }
    THistoryComboBox cb;
    {
        TIniFile ini(file);
        cb.LoadHistory(ini, "MaskHistory");
    }
    QCOMPARE(cb.History(), (QStringList{"*.htm", "*.txt", "*.gif"}));
    cb.AddToHistory("*.css");
    {
        TIniFile ini(file);
        cb.SaveHistory(ini, "MaskHistory");
        QVERIFY(ini.UpdateFile());
    }
    TIniFile ini(file);
    QCOMPARE(ini.ReadSection("MaskHistory"), (QStringList{"Item_0", "Item_1", "Item_2", "Item_3"}));
    THistoryComboBox again;
    again.LoadHistory(ini, "MaskHistory");
    QCOMPARE(again.History(), (QStringList{"*.css", "*.htm", "*.txt", "*.gif"}));
}

// What is typed is what is searched and stored: neither Enter nor taking the
// text (as Start does) turns it into a history entry that merely resembles it.
void THistoryComboBoxTest::typedTextStaysAsTyped_data()
{
    QTest::addColumn<QStringList>("history"); // oldest first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::newRow("folder in other case, Enter") << QStringList{"~/web/docs"} << "~/web/DOCS" << true;
    QTest::newRow("folder in other case, Start") << QStringList{"~/web/docs"} << "~/web/DOCS" << false;
    QTest::newRow("text in other case") << QStringList{"cat"} << "Cat" << true;
    QTest::newRow("lower after upper") << QStringList{"Index"} << "index" << false;
    QTest::newRow("prefix of an entry, Start") << QStringList{"*.html"} << "*.htm" << false;
    QTest::newRow("prefix of an entry, Enter") << QStringList{"*.html"} << "*.htm" << true;
    QTest::newRow("blanks kept") << QStringList{"cat"} << " cat " << true;
}

void THistoryComboBoxTest::typedTextStaysAsTyped()
{
    QFETCH(QStringList, history);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    THistoryComboBox cb;
    for (const QString &h : history)
        cb.AddToHistory(h);
    cb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cb));
    cb.lineEdit()->setFocus();
    QTest::keyClicks(cb.lineEdit(), typed);
    if (enter)
        QTest::keyClick(cb.lineEdit(), Qt::Key_Return);
    QCOMPARE(cb.currentText(), typed);
    cb.AddToHistory(cb.currentText());
    QCOMPARE(cb.History(), QStringList{typed} + QStringList(history.crbegin(), history.crend()));
}

// Typing the start of an entry lists it below the field, in its own case only.
void THistoryComboBoxTest::completionOnlyOffers()
{
    THistoryComboBox cb;
    cb.AddToHistory("*.HTML");
    cb.AddToHistory("*.html");
    cb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cb));
    cb.lineEdit()->setFocus();
    QTest::keyClicks(cb.lineEdit(), "*.h");
    QCOMPARE(cb.lineEdit()->text(), QString("*.h"));
    QTRY_VERIFY(cb.completer()->popup()->isVisible());
    QCOMPARE(cb.completer()->completionCount(), 1);
    QCOMPARE(cb.completer()->currentCompletion(), QString("*.html"));
    QTest::keyClick(cb.completer()->popup(), Qt::Key_Down);
    QTest::keyClick(cb.completer()->popup(), Qt::Key_Return);
    QCOMPARE(cb.currentText(), QString("*.html")); // the user's own choice
}

QTEST_MAIN(THistoryComboBoxTest)
#include "tst_HstCombo.moc"
