// SPDX-License-Identifier: GPL-3.0-or-later
// The Options dialog from the main window: each setting acts at once and
// reaches the settings file at exit.
// needs-display: the main window holds the web view.
#include "app/BrowserPane.h"
#include "app/Main.h"
#include "filebrowser/qFL.h"
#include "framework/IniFile.h"
#include "options/Options.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

class TOptionsFlowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void okAppliesAtOnceAndIsSaved();
    void cancelChangesNothing();

private:
    // Runs `edit` on the Options dialog once it is open, then presses `button`.
    static void whenOptionsOpen(const std::function<void(TOptionsForm *)> &edit, bool ok)
    {
        QTimer::singleShot(0, [edit, ok] {
            auto *form = qobject_cast<TOptionsForm *>(QApplication::activeModalWidget());
            if (!form) {
                whenOptionsOpen(edit, ok); // not shown yet: look again
                return;
            }
            edit(form);
            (ok ? form->OKBtn : form->CancelBtn)->click();
        });
    }
    static bool write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
};

void TOptionsFlowTest::okAppliesAtOnceAndIsSaved()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    QVERIFY(QDir().mkpath(site));
    QVERIFY(write(site + "/a.htm", "a") && write(site + "/b.txt", "b") && write(site + "/.hidden.htm", "h"));
    const QString ini = dir.filePath("Pagelens.ini");
    QVERIFY(write(ini, "[File]\nLastDir=" + site.toUtf8() + "\nAutoLoad=/keep/me.htm\n"));
    {
        TMainForm form(ini);
        form.show();
        TQuickFileList *list = form.fileListControl();
        QTRY_COMPARE(list->ItemCount(), 1); // a.htm only: default mask, hidden files off

        whenOptionsOpen(
            [](TOptionsForm *o) {
                o->OfflineModeCheck->setChecked(true);
                o->SilentModeCheck->setChecked(true);
                o->EscCheck->setChecked(false);
                o->ShowHiddensCheck->setChecked(true);
                o->EnableMonitorCheck->setChecked(true);
                o->ExtEdit->setText("*.htm;*.txt");
                o->ExecLocalCheck->setChecked(false);
                o->ExecExtEdit->setText("*.sh");
                o->PhoneCheck->setChecked(false);
            },
            true);
        form.showOptions(TOptionsForm::opGeneral);

        // The window follows at once.
        QCOMPARE(list->ItemCount(), 3); // b.txt by the mask, .hidden.htm by ShowHS
        QVERIFY(form.browser()->Offline());
        QVERIFY(form.browser()->Silent());
        QVERIFY(!form.Settings().closeOnEscape);
        QCOMPARE(form.Settings().execExts, QString("*.sh"));
        form.close();
    }
    TIniFile saved(ini);
    QCOMPARE(saved.ReadString("Common", "OfflineMode", ""), QString("1"));
    QCOMPARE(saved.ReadString("Common", "SilentMode", ""), QString("1"));
    QCOMPARE(saved.ReadString("Common", "CloseOnEscape", ""), QString("0"));
    QCOMPARE(saved.ReadString("Common", "ShowHS", ""), QString("1"));
    QCOMPARE(saved.ReadString("Common", "EnableMonitor", ""), QString("1"));
    QCOMPARE(saved.ReadString("Common", "ExecLocalFiles", ""), QString("0"));
    QCOMPARE(saved.ReadString("Common", "ExecExts", ""), QString("*.sh"));
    QCOMPARE(saved.ReadString("Common", "PhoneLinks", ""), QString("0"));
    QCOMPARE(saved.ReadString("File", "Mask", ""), QString("*.htm;*.txt"));
    QCOMPARE(saved.ReadString("File", "AutoLoad", ""), QString("/keep/me.htm"));
    QVERIFY(!saved.ValueExists("Common", "Charset"));
}

void TOptionsFlowTest::cancelChangesNothing()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Pagelens.ini");
    TMainForm form(ini);
    form.show();
    whenOptionsOpen(
        [](TOptionsForm *o) {
            o->OfflineModeCheck->setChecked(true);
            o->ExtEdit->setText("*.txt");
        },
        false);
    form.showOptions(TOptionsForm::opGeneral);
    QVERIFY(!form.browser()->Offline());
    QCOMPARE(form.Settings().mask, QString("*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;"));
}

QTEST_MAIN(TOptionsFlowTest)
#include "tst_OptionsFlow.moc"
