// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MessDlgs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using Buttons = QList<int>;

// Runs `action` on the modal dialog once it is up.
static void whenModal(const std::function<void(QWidget *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

static TMsgDlgButtons toSet(const Buttons &buttons)
{
    TMsgDlgButtons set;
    for (int b : buttons)
        set |= TMsgDlgBtn(b);
    return set;
}

class TMessDlgsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mulDiv_data();
    void mulDiv();
    void layoutTable_data();
    void layoutTable();
    void measuredLayout_data();
    void measuredLayout();
    void longMessageWraps();
    void buttonSets_data();
    void buttonSets();
    void captions_data();
    void captions();
    void results_data();
    void results();
    void escapeWithoutCancel();
    void positionVariant();
    void messageIsPlainText();
    void inputQueryLayout();
    void inputQuery_data();
    void inputQuery();
    void browseForFolder();
};

void TMessDlgsTest::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 8 << 6 << 4 << 12;
    QTest::newRow("half rounds up") << 10 << 5 << 4 << 13; // 12.5
    QTest::newRow("below half") << 14 << 13 << 8 << 23;    // 22.75
    QTest::newRow("negative half away from zero") << -10 << 5 << 4 << -13;
}

void TMessDlgsTest::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

void TMessDlgsTest::layoutTable_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("message");
    QTest::addColumn<QRect>("firstButton");
    // w 6, h 13: margins 12/13, spacing 15/16, buttons 75 x 23, 6 apart.
    QTest::newRow("icon, short text, two buttons")
        << 6 << 13 << QSize(100, 13) << true << 2 << QSize(156 + 24, 32 + 23 + 16 + 26) << QRect(59, 13, 100, 13)
        << QRect(12, 61, 75, 23);
    QTest::newRow("no icon, wide button row")
        << 6 << 13 << QSize(50, 26) << false << 3 << QSize(237 + 24, 26 + 23 + 16 + 26) << QRect(12, 13, 50, 26)
        << QRect(12, 55, 75, 23);
    QTest::newRow("no buttons: sized by the text alone")
        << 6 << 13 << QSize(200, 39) << false << 0 << QSize(224, 39 + 23 + 16 + 26) << QRect(12, 13, 200, 39)
        << QRect();
    QTest::newRow("tall text beside the icon")
        << 7 << 16 << QSize(300, 64) << true << 1 << QSize(300 + 32 + 18 + 28, 64 + 28 + 20 + 32)
        << QRect(64, 16, 300, 64) << QRect(145, 100, 88, 28);
}

void TMessDlgsTest::layoutTable()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QSize, text);
    QFETCH(bool, icon);
    QFETCH(int, buttons);
    QFETCH(QSize, client);
    QFETCH(QRect, message);
    QFETCH(QRect, firstButton);
    const TMessageLayout l = MessageDialogLayout(w, h, text, icon, buttons);
    QCOMPARE(l.client, client);
    QCOMPARE(l.message, message);
    QCOMPARE(l.image, icon ? QRect(l.horzMargin, l.vertMargin, 32, 32) : QRect());
    QCOMPARE(l.buttons.size(), buttons);
    if (buttons > 0) {
        QCOMPARE(l.buttons.first(), firstButton);
        QCOMPARE(l.buttons.last().right() + 1 - l.buttons.first().left(),
                 buttons * l.buttonWidth + (buttons - 1) * l.buttonSpacing);
    }
}

void TMessDlgsTest::measuredLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Buttons>("buttons");
    QTest::newRow("warning OK") << int(mtWarning) << Buttons{mbOK};
    QTest::newRow("confirmation yes no cancel") << int(mtConfirmation) << Buttons{mbYes, mbNo, mbCancel};
    QTest::newRow("custom, no icon, no buttons") << int(mtCustom) << Buttons{};
}

void TMessDlgsTest::measuredLayout()
{
    QFETCH(int, type);
    QFETCH(Buttons, buttons);
    const QString text = QStringLiteral("'%1' is not accessible").arg(QStringLiteral("/media/cdrom"));
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(text, TMsgDlgType(type), toSet(buttons), 1));
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int h = fm.height();
    const QSize textSize = fm.boundingRect(QRect(0, 0, QGuiApplication::primaryScreen()->geometry().width() / 2, 0),
                                           Qt::TextWordWrap, text)
                               .size();
    const bool icon = type != mtCustom;

    auto *label = form->findChild<QLabel *>(QStringLiteral("Message"));
    QVERIFY(label);
    const int iconText = textSize.width() + (icon ? 32 + MulDiv(10, w, 4) : 0);
    QCOMPARE(label->geometry(), QRect(iconText - textSize.width() + MulDiv(8, w, 4), MulDiv(8, h, 8), textSize.width(),
                                      textSize.height()));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Image")) != nullptr, icon);
    const int n = int(buttons.size());
    const int group = n ? n * MulDiv(50, w, 4) + (n - 1) * MulDiv(4, w, 4) : 0;
    const int iconTextHeight = icon ? std::max(32, textSize.height()) : textSize.height();
    QCOMPARE(form->size(), QSize(std::max(iconText, group) + 2 * MulDiv(8, w, 4),
                                 iconTextHeight + MulDiv(14, h, 8) + MulDiv(10, h, 8) + 2 * MulDiv(8, h, 8)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(form->pos(), QPoint(screen.width() / 2 - form->width() / 2, screen.height() / 2 - form->height() / 2));
    const QList<QPushButton *> shown = form->findChildren<QPushButton *>();
    QCOMPARE(shown.size(), n);
    int x = (form->width() - group) / 2;
    for (QPushButton *b : shown) {
        QCOMPARE(b->geometry(),
                 QRect(x, iconTextHeight + MulDiv(8, h, 8) + MulDiv(10, h, 8), MulDiv(50, w, 4), MulDiv(14, h, 8)));
        x += MulDiv(50, w, 4) + MulDiv(4, w, 4);
    }
}

void TMessDlgsTest::longMessageWraps()
{
    const QString word = QStringLiteral("accessible ");
    const QString text = word.repeated(60).trimmed();
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(text, mtError, mbOK, 1));
    std::unique_ptr<TMessageForm> oneLine(CreateMessageDialog(word.trimmed(), mtError, mbOK, 1));
    auto *label = form->findChild<QLabel *>(QStringLiteral("Message"));
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    QVERIFY(label->width() <= half);
    QVERIFY(label->width() > half - QFontMetrics(label->font()).horizontalAdvance(word) - 1);
    const int lineHeight = QFontMetrics(label->font()).height();
    QVERIFY(label->height() >= 3 * lineHeight);
    QCOMPARE(form->height() - oneLine->height(), label->height() - 32); // one line sits beside a 32 icon
    QCOMPARE(form->Layout().message.size(), label->size());
}

void TMessDlgsTest::buttonSets_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("cancelName");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("OK") << Buttons{mbOK} << "OK"
                        << "OK" << QStringList{"OK"};
    QTest::newRow("yes no") << Buttons{mbNo, mbYes} << "Yes"
                            << "No" << QStringList{"Yes", "No"};
    QTest::newRow("retry cancel") << Buttons{mbCancel, mbRetry} << "Retry"
                                  << "Cancel" << QStringList{"Cancel", "Retry"};
    QTest::newRow("ok cancel") << Buttons{mbOK, mbCancel} << "OK"
                               << "Cancel" << QStringList{"OK", "Cancel"};
    QTest::newRow("abort ignore: neither") << Buttons{mbIgnore, mbAbort} << ""
                                           << "" << QStringList{"Abort", "Ignore"};
    QTest::newRow("all of them") << Buttons{mbHelp,  mbYesToAll, mbNoToAll, mbAll, mbIgnore, mbRetry,
                                            mbAbort, mbCancel,   mbOK,      mbNo,  mbYes}
                                 << "OK"
                                 << "Cancel" << QStringList{"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                                            "Ignore", "All", "NoToAll", "YesToAll", "Help"};
}

void TMessDlgsTest::buttonSets()
{
    QFETCH(Buttons, buttons);
    QFETCH(QString, defaultName);
    QFETCH(QString, cancelName);
    QFETCH(QStringList, order);
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("x"), mtConfirmation, toSet(buttons), 1));
    QCOMPARE(form->DefaultButton() ? form->DefaultButton()->objectName() : QString(), defaultName);
    QCOMPARE(form->CancelButton() ? form->CancelButton()->objectName() : QString(), cancelName);
    QList<QPushButton *> shown = form->findChildren<QPushButton *>();
    std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList names;
    for (QPushButton *b : shown) {
        names << b->objectName();
        QVERIFY(!b->accessibleName().isEmpty());
        QCOMPARE(b->isDefault(), b == form->DefaultButton());
    }
    QCOMPARE(names, order);
}

void TMessDlgsTest::captions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("noToAll");
    QTest::newRow("English") << 1 << "Confirm"
                             << "No"
                             << "No to all";
    QTest::newRow("Russian") << 2 << "Подтверждение"
                             << "Нет"
                             << "Нет для всех";
    QTest::newRow("Turkish") << 4 << "Doğrulama"
                             << "Hayır"
                             << "Hepsine hayır";
    QTest::newRow("Greek") << 8 << "Επιβεβαίωση"
                           << "Όχι"
                           << "Όχι σε όλα";
    QTest::newRow("index 10 is English") << 10 << "Confirm"
                                         << "No"
                                         << "No to all";
    QTest::newRow("index 255 is English") << 255 << "Confirm"
                                          << "No"
                                          << "No to all";
    QTest::newRow("index 0: the empty set") << 0 << ""
                                            << ""
                                            << "";
}

void TMessDlgsTest::captions()
{
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, no);
    QFETCH(QString, noToAll);
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("x"), mtConfirmation, mbNo | mbNoToAll, language));
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("No"))->text(), no);
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("NoToAll"))->text(), noToAll);
    QCOMPARE(MsgDlgButtonCaption(mbOK, 4), QStringLiteral("TAMAM"));
    QCOMPARE(MsgDlgButtonCaption(mbHelp, 6), QStringLiteral("?"));
    QCOMPARE(MsgDlgCaption(mtError, 9), QStringLiteral("Error"));
    QCOMPARE(MsgDlgCaption(mtCustom, 1), QGuiApplication::applicationDisplayName());
}

void TMessDlgsTest::results_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");
    QTest::newRow("yes") << Buttons{mbYes, mbNo} << "Yes" << int(mrYes);
    QTest::newRow("no") << Buttons{mbYes, mbNo} << "No" << int(mrNo);
    QTest::newRow("retry") << Buttons{mbRetry, mbCancel} << "Retry" << int(mrRetry);
    QTest::newRow("yes to all") << Buttons{mbYesToAll, mbNoToAll} << "YesToAll" << int(mrYesToAll);
    QTest::newRow("no to all") << Buttons{mbYesToAll, mbNoToAll} << "NoToAll" << int(mrNoToAll);
    QTest::newRow("all") << Buttons{mbAll} << "All" << int(mrAll);
    QTest::newRow("ignore") << Buttons{mbIgnore, mbAbort} << "Ignore" << int(mrIgnore);
    QTest::newRow("escape presses cancel") << Buttons{mbRetry, mbCancel} << "<Escape>" << int(mrCancel);
    QTest::newRow("escape presses no") << Buttons{mbYes, mbNo} << "<Escape>" << int(mrNo);
    QTest::newRow("enter presses the default") << Buttons{mbRetry, mbCancel} << "<Enter>" << int(mrRetry);
    QTest::newRow("closing the window") << Buttons{mbYes, mbNo} << "<Close>" << int(mrCancel);
}

void TMessDlgsTest::results()
{
    QFETCH(Buttons, buttons);
    QFETCH(QString, press);
    QFETCH(int, expected);
    whenModal([press](QWidget *w) {
        if (press == QLatin1String("<Escape>"))
            QTest::keyClick(w, Qt::Key_Escape);
        else if (press == QLatin1String("<Enter>"))
            QTest::keyClick(w, Qt::Key_Return);
        else if (press == QLatin1String("<Close>"))
            w->close();
        else
            w->findChild<QPushButton *>(press)->click();
    });
    QCOMPARE(MessageDlg(QStringLiteral("Replace?"), mtConfirmation, toSet(buttons), 1), expected);
}

void TMessDlgsTest::escapeWithoutCancel()
{
    int helpContext = -1;
    whenModal([&helpContext](QWidget *w) {
        auto *form = qobject_cast<TMessageForm *>(w);
        connect(form, &TMessageForm::helpRequested, form, [&helpContext](int c) { helpContext = c; });
        QTest::keyClick(w, Qt::Key_Escape);                           // no cancel button: nothing happens
        w->findChild<QPushButton *>(QStringLiteral("Help"))->click(); // help does not close
        QVERIFY(w->isVisible());
        w->findChild<QPushButton *>(QStringLiteral("Abort"))->click();
    });
    QCOMPARE(MessageDlg(QStringLiteral("x"), mtWarning, mbAbort | mbIgnore | mbHelp, 1, 42), int(mrAbort));
    QCOMPARE(helpContext, 42);
}

void TMessDlgsTest::positionVariant()
{
    QPoint seen;
    whenModal([&seen](QWidget *w) {
        seen = w->pos();
        w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    std::unique_ptr<TMessageForm> probe(CreateMessageDialog(QStringLiteral("x"), mtInformation, mbOK, 1));
    QCOMPARE(MessageDlgPos(QStringLiteral("x"), mtInformation, mbOK, 1, 0, 10, -1), int(mrOk));
    QCOMPARE(seen, QPoint(10, probe->y()));
}

void TMessDlgsTest::messageIsPlainText()
{
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("'<b>x</b>' is not accessible"), mtError, mbOK, 1));
    auto *label = form->findChild<QLabel *>(QStringLiteral("Message"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(form->accessibleDescription(), QStringLiteral("'<b>x</b>' is not accessible"));
}

void TMessDlgsTest::inputQueryLayout()
{
    TInputQueryForm form(QStringLiteral("Rename file"), QStringLiteral("Enter new name for:"),
                         QStringLiteral("index.htm"), 1);
    const QFontMetrics fm(form.font());
    const int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int h = fm.height();
    QCOMPARE(form.windowTitle(), QStringLiteral("Rename file"));
    QCOMPARE(form.size(), QSize(MulDiv(180, w, 4), MulDiv(63, h, 8)));
    QCOMPARE(form.PromptLabel()->pos(), QPoint(MulDiv(8, w, 4), MulDiv(8, h, 8)));
    QCOMPARE(form.PromptLabel()->buddy(), form.Edit());
    QCOMPARE(form.Edit()->geometry().topLeft(), QPoint(MulDiv(8, w, 4), MulDiv(19, h, 8)));
    QCOMPARE(form.Edit()->width(), MulDiv(164, w, 4));
    QCOMPARE(form.Edit()->maxLength(), 255);
    QCOMPARE(form.Edit()->selectedText(), QStringLiteral("index.htm"));
    QCOMPARE(form.Edit()->accessibleName(), QStringLiteral("Enter new name for:"));
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("OK"));
    auto *cancel = form.findChild<QPushButton *>(QStringLiteral("Cancel"));
    QCOMPARE(ok->geometry(), QRect(MulDiv(38, w, 4), MulDiv(41, h, 8), MulDiv(50, w, 4), MulDiv(14, h, 8)));
    QCOMPARE(cancel->geometry(), QRect(MulDiv(92, w, 4), MulDiv(41, h, 8), MulDiv(50, w, 4), MulDiv(14, h, 8)));
    QVERIFY(ok->isDefault());
    QCOMPARE(form.Edit()->nextInFocusChain(), ok);
}

void TMessDlgsTest::inputQuery_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("value");
    QTest::newRow("OK takes the edit") << "OK" << true << "new.htm";
    QTest::newRow("Enter takes the edit") << "<Enter>" << true << "new.htm";
    QTest::newRow("Cancel keeps the value") << "Cancel" << false << "old.htm";
    QTest::newRow("Escape keeps the value") << "<Escape>" << false << "old.htm";
    QTest::newRow("closing keeps the value") << "<Close>" << false << "old.htm";
}

void TMessDlgsTest::inputQuery()
{
    QFETCH(QString, press);
    QFETCH(bool, expected);
    QFETCH(QString, value);
    whenModal([press](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>();
        QTest::keyClicks(edit, QStringLiteral("new.htm")); // replaces the selected text
        if (press == QLatin1String("<Enter>"))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (press == QLatin1String("<Escape>"))
            QTest::keyClick(edit, Qt::Key_Escape);
        else if (press == QLatin1String("<Close>"))
            w->close();
        else
            w->findChild<QPushButton *>(press)->click();
    });
    QString text = QStringLiteral("old.htm");
    QCOMPARE(InputQuery(QStringLiteral("Rename file"), QStringLiteral("Enter new name for:"), text, 1), expected);
    QCOMPARE(text, value);
}

void TMessDlgsTest::browseForFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString sub = dir.filePath(QStringLiteral("sub"));
    QString title;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(dir.path()).absolutePath());
        dialog->setDirectory(sub);
        static_cast<QDialog *>(dialog)->accept();
    });
    QCOMPARE(BrowseForFolder(QStringLiteral("Choose a folder"), dir.path()), sub);
    QCOMPARE(title, QStringLiteral("Choose a folder"));

    whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    QCOMPARE(BrowseForFolder(QStringLiteral("Choose a folder"), dir.path()), QString());
}

QTEST_MAIN(TMessDlgsTest)
#include "tst_MessDlgs.moc"
