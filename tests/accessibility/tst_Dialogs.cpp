// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/About.h"
#include "app/Help.h"
#include "bookmarks/BmCfg.h"
#include "bookmarks/BookmarkCommands.h"
#include "controls/MessDlgs.h"
#include "filebrowser/ItemProp.h"
#include "options/Options.h"
#include "options/ProgData.h"
#include "search/Search.h"
#include "web/FindDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// Keyboard and screen-reader access to every dialog and window but the main
// window: each control has an accessible name that holds the text a sighted
// user sees for it (so speech input finds it too), and Tab walks the controls
// in the dialog's order, starting at the first one.

namespace {

// Makes one dialog, set up so that every control of the order is enabled.
using TMakeDialog = QDialog *(*)(const QString &dir);

QString plain(QString text)
{
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1); // "&&" keeps one "&"
    text = text.trimmed();
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3); // "Add..." is read as "Add"
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

bool hasWord(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false; // "..." tells a listener nothing
}

// The label whose buddy is `w`, where Qt looks for it: among its siblings.
QLabel *buddyLabel(QWidget *w)
{
    if (!w->parentWidget())
        return nullptr;
    for (QLabel *l : w->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == w)
            return l;
    return nullptr;
}

// The text a sighted user sees for a control: its label, else its hint, else its caption.
QString visibleText(QWidget *w)
{
    if (QLabel *label = buddyLabel(w))
        return plain(label->text());
    if (!w->toolTip().isEmpty())
        return plain(w->toolTip());
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && hasWord(b->text()))
        return plain(b->text());
    return QString();
}

// Parts that Qt builds inside its own controls (a combo box's edit field, a
// list's scroll bars and header, a tab bar's scroll buttons) are named by
// the control that holds them.
bool insideQtControl(QWidget *w, QWidget *dialog)
{
    for (QWidget *p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractScrollArea *>(p)
            || qobject_cast<QTabBar *>(p))
            return true;
    return false;
}

bool isControl(QWidget *w, QWidget *dialog)
{
    if (w->isWindow() || insideQtControl(w, dialog))
        return false;
    return (w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
           || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTabBar *>(w);
}

// What Tab stops at, as Qt's focus navigation chooses it.
bool takesTab(QWidget *w, QWidget *dialog)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->window() == dialog
           && w->isVisibleTo(dialog) && w->isEnabled();
}

// A tab stop by the name of the control it belongs to: a tab widget's tab bar
// (a part Qt names "qt_...") is the tab widget, a combo box's edit field the
// combo box.
QString stopName(QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    while (w->focusProxy())
        w = w->focusProxy();
    const bool qtPart = w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"));
    if (qtPart && w->parentWidget() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    return w->objectName();
}

QString describe(QWidget *w)
{
    return QStringLiteral("%1 '%2'").arg(QLatin1String(w->metaObject()->className()), w->objectName());
}

// ------------------------------------------------------------- the dialogs

TOptionsData optionsData()
{
    TOptionsData d;
    d.MailerNames = {QStringLiteral("Evolution"), QStringLiteral("Thunderbird")};
    d.Mailer = QStringLiteral("Thunderbird");
    d.Programs = {ProgramEntry::Make(QStringLiteral("Editor"), QStringLiteral("/usr/bin/ed"))};
    return d;
}

QDialog *optionsOn(const QString &dir, int page)
{
    return new TOptionsForm(optionsData(), page, nullptr, dir + QStringLiteral("/bin/pagelens"));
}

QDialog *programEntry(const QString &)
{
    auto *form = new TProgDataForm;
    form->setWindowTitle(QStringLiteral("Edit"));
    form->NameEdit->setText(QStringLiteral("Editor"));
    form->FilenameEdit->setText(QStringLiteral("/usr/bin/ed"));
    return form;
}

QDialog *bookmarks(const QString &dir)
{
    const QStringList marks{dir, dir + QStringLiteral("/page.htm"), dir + QStringLiteral("/gone")};
    return new TBmCfgForm(marks, TBookmarkCommands::ImageIndices(marks), TBookmarkCommands::Images());
}

QDialog *findFiles(const QString &)
{
    auto *form = new TSearchForm;
    form->FindTextCheck->setChecked(true);
    form->FindTextCheckClick();
    return form;
}

QDialog *findInPage(bool backward)
{
    auto *dialog = new TFindDialog;
    dialog->SetText(QStringLiteral("lens"));
    dialog->SetBackward(backward);
    return dialog;
}

QDialog *message(TMsgDlgButtons buttons, int language)
{
    return CreateMessageDialog(QStringLiteral("Delete 'page.htm'?"), mtConfirmation, buttons, language);
}

const TMsgDlgButtons everyButton =
    mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll | mbNoToAll | mbYesToAll | mbHelp;

struct TDialogCase
{
    const char *row;
    TMakeDialog make;
    QStringList order;
};

QList<TDialogCase> dialogCases()
{
    const QString ok = QStringLiteral("OKBtn"), cancel = QStringLiteral("CancelBtn");
    return {
        {"Options, General page",
         [](const QString &d) { return optionsOn(d, TOptionsForm::opGeneral); },
         {"PageControl", "OfflineModeCheck", "SilentModeCheck", "EscCheck", "ShowHiddensCheck", "EnableMonitorCheck",
          "ExtEdit", "ForgetSitesBtn", ok, cancel}},
        {"Options, Links page",
         [](const QString &d) { return optionsOn(d, TOptionsForm::opLinks); },
         {"PageControl", "ExecLocalCheck", "ExecExtEdit", "MailersCombo", "PhoneCheck", ok, cancel}},
        {"Options, Associations page",
         [](const QString &d) { return optionsOn(d, TOptionsForm::opAssociations); },
         {"PageControl", "FileTypesLB", "MarkAllBtn", "UnmarkAllBtn", ok, cancel}},
        {"Options, Programs page",
         [](const QString &d) { return optionsOn(d, TOptionsForm::opPrograms); },
         {"PageControl", "ProgramsListView", "ProgAddBtn", "ProgEditBtn", "ProgUpBtn", "ProgDownBtn", "DeleteBtn", ok,
          cancel}},
        {"program entry", programEntry, {"NameEdit", "FilenameEdit", "OpenBtn", ok, cancel}},
        {"Configure bookmarks", bookmarks, {"BmListBox", ok, cancel, "UpBtn", "DownBtn", "DeleteBtn"}},
        {"Find Files",
         findFiles,
         {"MaskCB", "PathCB", "FindTextCheck", "TextCB", "StartStopBtn", cancel, "CaseCheck", "WholeCheck", "FilesLB",
          "GotoFileBtn", "GotoFolderBtn"}},
        // The direction is one stop, on the checked button.
        {"Find",
         [](const QString &) { return findInPage(false); },
         {"FindEdit", "MatchCaseCheck", "DownRadio", "FindNextBtn", cancel}},
        {"Find, upwards",
         [](const QString &) { return findInPage(true); },
         {"FindEdit", "MatchCaseCheck", "UpRadio", "FindNextBtn", cancel}},
        {"Keyboard shortcuts", [](const QString &) -> QDialog * { return new THelpForm; }, {"ScrollBox", "CloseBtn"}},
        {"About", [](const QString &) -> QDialog * { return new TAboutBox; }, {"OKButton"}},
        {"message, every button",
         [](const QString &) { return message(everyButton, 1); },
         {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"}},
        {"message, empty caption set", [](const QString &) { return message(mbYes | mbNo, 0); }, {"Yes", "No"}},
        {"text entry",
         [](const QString &) -> QDialog * {
             return new TInputQueryForm(QStringLiteral("Rename file"), QStringLiteral("Enter new name for:"),
                                        QStringLiteral("page.htm"), 1);
         },
         {"Edit", "OK", "Cancel"}},
        {"file properties",
         [](const QString &d) -> QDialog * { return new TFilePropertiesDialog(d + QStringLiteral("/page.htm")); },
         {"NameValue", "FolderValue", "TypeValue", "SizeValue", "ModifiedValue", "PermissionsValue", "OwnerValue",
          "CloseBtn"}},
    };
}

} // namespace

Q_DECLARE_METATYPE(TMakeDialog)

class TDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void namedControls_data() { table(); }
    void namedControls();
    void tabOrder_data() { table(); }
    void tabOrder();

private:
    void table();
    std::unique_ptr<QDialog> make();

    std::optional<QTemporaryDir> m_dir;
};

void TDialogsTest::initTestCase()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // The Options dialog reads the associations: only from this folder.
    qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_DIRS", m_dir->filePath(QStringLiteral("sysdata")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_dir->filePath(QStringLiteral("sysconfig")).toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    QFile page(m_dir->filePath(QStringLiteral("page.htm")));
    QVERIFY(page.open(QIODevice::WriteOnly) && page.write("<p>page</p>") > 0);
}

void TDialogsTest::table()
{
    QTest::addColumn<TMakeDialog>("make");
    QTest::addColumn<QStringList>("order");
    for (const TDialogCase &c : dialogCases())
        QTest::newRow(c.row) << c.make << c.order;
}

std::unique_ptr<QDialog> TDialogsTest::make()
{
    QFETCH(TMakeDialog, make);
    return std::unique_ptr<QDialog>(make(m_dir->path()));
}

void TDialogsTest::namedControls()
{
    const std::unique_ptr<QDialog> dialog = make();
    QVERIFY(!dialog->windowTitle().isEmpty() || qobject_cast<TMessageForm *>(dialog.get()));
    int controls = 0;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!isControl(w, dialog.get()))
            continue;
        ++controls;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(iface, qPrintable(describe(w)));
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(describe(w) + QStringLiteral(" has no name")));
        QVERIFY2(!name.contains(QLatin1Char('&')), qPrintable(describe(w) + QStringLiteral(": ") + name));
        const QString visible = visibleText(w);
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QLabel *>(w)) {
            // On this platform a combo box is read by its choice and selectable
            // text by what it says; the label reaches the reader as their label
            // relation.
            if (QLabel *label = buddyLabel(w)) {
                bool labelled = false;
                for (const auto &[other, relation] : iface->relations(QAccessible::Label))
                    labelled = labelled || other->object() == label;
                QVERIFY2(labelled, qPrintable(describe(w) + QStringLiteral(" is not labelled")));
            } else {
                QVERIFY2(qobject_cast<QComboBox *>(w), qPrintable(describe(w) + QStringLiteral(" has no label")));
            }
        } else if (!visible.isEmpty()) {
            QVERIFY2(plain(name).contains(visible, Qt::CaseInsensitive),
                     qPrintable(QStringLiteral("%1 is named '%2', shows '%3'").arg(describe(w), name, visible)));
        }
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            QVERIFY(iface->childCount() >= tabs->count()); // the tabs, then the scroll buttons
            for (int i = 0; i < tabs->count(); ++i)
                QCOMPARE(iface->child(i)->text(QAccessible::Name), plain(tabs->tabText(i)));
        }
    }
    QVERIFY(controls > 0);
}

void TDialogsTest::tabOrder()
{
    QFETCH(QStringList, order);
    const std::unique_ptr<QDialog> dialog = make();

    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

    // The focus chain of the laid-out dialog, from the first control round to
    // the dialog again.
    QStringList chain;
    for (QWidget *w = dialog->nextInFocusChain(); w != dialog.get() && chain.size() <= 200; w = w->nextInFocusChain())
        if (takesTab(w, dialog.get()))
            chain << stopName(w);
    QVERIFY2(chain == order, qPrintable(QStringLiteral("Tab goes %1").arg(chain.join(QStringLiteral(", ")))));

    // The Tab key takes that way too, round to the first control again (an
    // item view that moved cell by cell would trap it here).
    auto *first = dialog->findChild<QWidget *>(order.constFirst());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(stopName(QApplication::focusWidget()), order.constFirst());
    for (int i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(stopName(QApplication::focusWidget()), order.at(i % order.size()));
    }
    dialog->hide();
}

QTEST_MAIN(TDialogsTest)
#include "tst_Dialogs.moc"
