// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/About.h"
#include "app/Help.h"
#include "app/KeyTable.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

class THelpAboutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shortcutsWindow();
    void shortcutsWindowListsTheKeyTable();
    void shortcutsCloseEnds_data();
    void shortcutsCloseEnds();
    void aboutBox();
    void everyControlNamed();
};

void THelpAboutTest::shortcutsWindow()
{
    THelpForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Keyboard shortcuts"));
    QCOMPARE(form.height(), 323);
    QVERIFY(form.width() >= 311);
    // Every text shows whole: no column is narrower than its widest text.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int row = 0; row < form.ScrollBox->rowCount(); ++row)
        for (int column = 0; column < 2; ++column) {
            const QString text = form.ScrollBox->item(row, column)->text();
            QVERIFY2(form.ScrollBox->fontMetrics().horizontalAdvance(text)
                         < form.ScrollBox->visualItemRect(form.ScrollBox->item(row, column)).width(),
                     qPrintable(text));
        }
    QCOMPARE(form.ScrollBox->rowCount(), 28);
    QCOMPARE(form.ScrollBox->item(0, 0)->text(), QStringLiteral("F1"));
    QCOMPARE(form.ScrollBox->item(0, 1)->text(), QStringLiteral("This screen"));
    QCOMPARE(form.ScrollBox->item(5, 0)->text(), QStringLiteral("Alt  - Right  Arrow"));
    QCOMPARE(form.ScrollBox->item(10, 1)->text(), QStringLiteral("Find "));
    QCOMPARE(form.ScrollBox->item(19, 0)->text(), QStringLiteral("Ctrl - Shift - S"));
    QCOMPARE(form.ScrollBox->item(19, 1)->text(), QStringLiteral("Synchronize panels on/off"));
    // The browser habits follow the original rows.
    const QStringList habits{"Ctrl - +",   "Ctrl - -", "Ctrl - 0", "F3",
                             "Shift - F3", "Ctrl - L", "Ctrl - P", "Ctrl - Shift - P"};
    for (int i = 0; i < habits.size(); ++i)
        QCOMPARE(form.ScrollBox->item(20 + i, 0)->text(), habits.at(i));
    QVERIFY(form.CloseBtn->isDefault());
    QCOMPARE(form.CloseBtn->text(), QStringLiteral("Close"));
    QVERIFY(form.ScrollBox->focusPolicy() & Qt::TabFocus);
}

// The window and the keys cannot drift apart: its lines are the key table's
// rows, and a key without a line of its own does what a listed key does.
void THelpAboutTest::shortcutsWindowListsTheKeyTable()
{
    THelpForm form;
    const auto rows = TKeyTable::rows();
    int line = 0;
    for (const TKeyRow &row : rows) {
        if (!row.keyText) {
            const bool listedElsewhere = std::any_of(rows.begin(), rows.end(), [&row](const TKeyRow &other) {
                return other.keyText && other.act == row.act;
            });
            // Escape closes only by the option that names it ("Close program when Escape pressed").
            QVERIFY2(listedElsewhere || row.key == QKeyCombination(Qt::Key_Escape),
                     qPrintable(QKeySequence(row.key).toString()));
            continue;
        }
        QVERIFY(line < form.ScrollBox->rowCount());
        QCOMPARE(form.ScrollBox->item(line, 0)->text(), QString::fromLatin1(row.keyText));
        QCOMPARE(form.ScrollBox->item(line, 1)->text(), QString::fromLatin1(row.help));
        ++line;
    }
    QCOMPARE(form.ScrollBox->rowCount(), line);
}

void THelpAboutTest::shortcutsCloseEnds_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void THelpAboutTest::shortcutsCloseEnds()
{
    QFETCH(int, key);
    THelpForm form;
    QTimer::singleShot(0, &form, [&form, key] {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key(key));
    });
    form.exec();
    QVERIFY(!form.isVisible());
}

void THelpAboutTest::aboutBox()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(329, 230));
    QCOMPARE(box.Version->text(), QStringLiteral("Version " PAGELENS_VERSION));
    QVERIFY(!box.Comments->text().isEmpty());
    QCOMPARE(box.ProgramIcon->pixmap().deviceIndependentSize(), QSizeF(32, 32));
    QVERIFY(box.OKButton->isDefault());
    QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
    box.exec();
    QVERIFY(!box.isVisible());
}

void THelpAboutTest::everyControlNamed()
{
    THelpForm help;
    TAboutBox about;
    for (QWidget *form : {static_cast<QWidget *>(&help), static_cast<QWidget *>(&about)}) {
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || w->parentWidget() != form)
                continue;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
    }
    // Tab goes from the table to the button.
    QWidget *next = help.ScrollBox->nextInFocusChain();
    while (next != help.ScrollBox && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next, help.CloseBtn);
}

QTEST_MAIN(THelpAboutTest)
#include "tst_HelpAbout.moc"
