// SPDX-License-Identifier: GPL-3.0-or-later
// What an X11 window manager reads from each dialog with a fixed border
// (needs-display: the X server holds the properties): Motif hints without
// minimise and maximise, a minimum size equal to the maximum, the dialog
// window type, and the main window as the transient parent.
#include "app/About.h"
#include "app/Help.h"
#include "bookmarks/BmCfg.h"
#include "controls/MessDlgs.h"
#include "filebrowser/ItemProp.h"
#include "options/Options.h"
#include "options/ProgData.h"
#include "web/FindDialog.h"

#include "TestFiles.h"
#include "XcbAtoms.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The Motif hints as Qt writes them and window managers read them.
enum : quint32 {
    MwmHintsFunctions = 1,
    MwmHintsDecorations = 2,
    MwmFuncAll = 1,
    MwmFuncMove = 4,
    MwmFuncMinimize = 8,
    MwmFuncMaximize = 16,
    MwmFuncClose = 32,
    MwmDecorTitle = 8,
    MwmDecorMinimize = 32,
    MwmDecorMaximize = 64,
};
// WM_NORMAL_HINTS: flags, then x, y, width, height, min and max sizes.
enum : quint32 { PMinSize = 1 << 4, PMaxSize = 1 << 5 };

xcb_connection_t *connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char *name)
{
    return internAtom(connection(), name);
}

// The 32-bit values of a window's property, empty when it has none.
QList<quint32> windowProperty(WId window, xcb_atom_t name)
{
    QList<quint32> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, xcb_window_t(window), name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

struct TDialogRow
{
    const char *name;
    std::function<QDialog *(QWidget *parent, const QTemporaryDir &dir)> make;
    std::function<void(QDialog *)> grow; // what may change its size once shown, or nothing
};

const QList<TDialogRow> &dialogs()
{
    static const QList<TDialogRow> rows{
        {"Options", [](QWidget *p, const QTemporaryDir &) { return new TOptionsForm(TOptionsData(), 0, p); }, {}},
        {"Run With program", [](QWidget *p, const QTemporaryDir &) { return new TProgDataForm(p); }, {}},
        {"Configure bookmarks",
         [](QWidget *p, const QTemporaryDir &dir) {
             return new TBmCfgForm({dir.filePath("a.htm")}, {0}, {QIcon()}, p);
         },
         {}},
        {"Keyboard shortcuts", [](QWidget *p, const QTemporaryDir &) { return new THelpForm(p); }, {}},
        {"About", [](QWidget *p, const QTemporaryDir &) { return new TAboutBox(p); }, {}},
        {"Find", [](QWidget *p, const QTemporaryDir &) { return new TFindDialog(p); },
         [](QDialog *d) {
             d->findChild<QLabel *>("ResultLabel")
                 ->setText(QStringLiteral("A result longer than the dialog is wide, "
                                          "so the dialog must fit it again"));
         }},
        {"Properties",
         [](QWidget *p, const QTemporaryDir &dir) { return new TFilePropertiesDialog(dir.filePath("a.htm"), p); },
         {}},
        {"question",
         [](QWidget *p, const QTemporaryDir &) {
             return new TMessageForm(QStringLiteral("Delete the file?"), mtConfirmation, mbYes | mbNo, 1, p);
         },
         {}},
        {"entry",
         [](QWidget *p, const QTemporaryDir &) {
             return new TInputQueryForm(QStringLiteral("Rename"), QStringLiteral("New name:"), QStringLiteral("a.htm"),
                                        1, p);
         },
         {}},
    };
    return rows;
}

} // namespace

class TFixedDialogsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowManagerSeesAFixedDialog_data();
    void windowManagerSeesAFixedDialog();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QMainWindow> m_main;
};

void TFixedDialogsTest::initTestCase()
{
    QVERIFY2(connection(), "runs on X11");
    QVERIFY(m_dir.isValid() && testfiles::writeFile(m_dir.filePath("a.htm"), "<p>a</p>"));
    m_main = std::make_unique<QMainWindow>();
    m_main->resize(640, 480);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get(), 60000));
}

void TFixedDialogsTest::windowManagerSeesAFixedDialog_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < dialogs().size(); ++i)
        QTest::newRow(dialogs()[i].name) << i;
}

void TFixedDialogsTest::windowManagerSeesAFixedDialog()
{
    QFETCH(int, row);
    const TDialogRow &entry = dialogs()[row];
    std::unique_ptr<QDialog> dialog(entry.make(m_main.get(), m_dir));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), 60000));
    if (entry.grow) {
        const QSize before = dialog->size();
        entry.grow(dialog.get());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->size() != before, 60000);
    }
    const WId window = dialog->windowHandle()->winId();

    const QList<quint32> motif = windowProperty(window, atom("_MOTIF_WM_HINTS"));
    QVERIFY2(motif.size() >= 3, "no Motif hints");
    QVERIFY(motif[0] & MwmHintsFunctions);
    QVERIFY(!(motif[1] & MwmFuncAll)); // with "all", the listed functions would be the ones left out
    QVERIFY(!(motif[1] & MwmFuncMinimize));
    QVERIFY(!(motif[1] & MwmFuncMaximize));
    QVERIFY(motif[1] & MwmFuncClose);
    QVERIFY(motif[1] & MwmFuncMove);
    QVERIFY(motif[0] & MwmHintsDecorations);
    QVERIFY(!(motif[2] & (MwmDecorMinimize | MwmDecorMaximize)));
    QVERIFY(motif[2] & MwmDecorTitle);

    // A fixed border: the window manager offers no resizing and so no maximising.
    const QList<quint32> normal = windowProperty(window, XCB_ATOM_WM_NORMAL_HINTS);
    QVERIFY2(normal.size() >= 9, "no size hints");
    QVERIFY((normal[0] & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize));
    const QSize min{int(normal[5]), int(normal[6])};
    const QSize max{int(normal[7]), int(normal[8])};
    QCOMPARE(min, max);
    QCOMPARE(max, dialog->size() * dialog->devicePixelRatio());

    const QList<quint32> type = windowProperty(window, atom("_NET_WM_WINDOW_TYPE"));
    QVERIFY(!type.isEmpty());
    QCOMPARE(type.first(), atom("_NET_WM_WINDOW_TYPE_DIALOG"));
    const QList<quint32> transientFor = windowProperty(window, XCB_ATOM_WM_TRANSIENT_FOR);
    QCOMPARE(transientFor.value(0), quint32(m_main->windowHandle()->winId()));
}

QTEST_MAIN(TFixedDialogsTest)
#include "tst_FixedDialogs.moc"
