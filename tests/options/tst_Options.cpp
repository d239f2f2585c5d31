// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/Options.h"

#include "options/ProgData.h"
#include "options/RegAssoc.h"

#include "WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <optional>

// The Options dialog: values in and out, the remembered page, associations
// done only on OK, the Programs page, and keyboard access.
class TOptionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rememberedPage();
    void okReturnsEditedValues();
    void cancelReturnsNone();
    void withoutExtendedInterface();
    void mailerSelection();
    void execLocalGreysField();
    void associations();
    void programsPage();
    void forgetSitesActsAtOnce();
    void accessibleAndOrdered();

private:
    TOptionsData sample() const;
    QString exe() const { return m_dir->filePath("bin dir/pagelens"); }

    std::optional<QTemporaryDir> m_dir;
};

void TOptionsTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
    qputenv("XDG_DATA_DIRS", m_dir->filePath("sysdata").toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_dir->filePath("sysconfig").toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
}

void TOptionsTest::cleanup()
{
    m_dir.reset();
}

TOptionsData TOptionsTest::sample() const
{
    TOptionsData d;
    d.MailerNames = {"Evolution", "Thunderbird"};
    d.Mailer = "thunderbird";
    d.Programs = {ProgramEntry::Make("Edit", "/usr/bin/ed"), ProgramEntry::Make("Gimp|editor", "/opt/gimp dir/gimp")};
    return d;
}

void TOptionsTest::rememberedPage()
{
    {
        TOptionsForm form(sample(), TOptionsForm::opRemembered, nullptr, exe());
        QCOMPARE(form.PageControl->currentWidget(), form.GeneralSheet);
        form.PageControl->setCurrentWidget(form.AssociationsSheet);
        form.OKBtn->click();
    }
    QCOMPARE(TOptionsForm::RememberedPage(), int(TOptionsForm::opAssociations));
    {
        TOptionsForm form(sample(), TOptionsForm::opRemembered, nullptr, exe());
        QCOMPARE(form.PageControl->currentWidget(), form.AssociationsSheet);
        form.PageControl->setCurrentWidget(form.LinksSheet);
        form.CancelBtn->click();
    }
    QCOMPARE(TOptionsForm::RememberedPage(), int(TOptionsForm::opAssociations));
    const QList<std::pair<int, const char *>> pages = {
        {1, "GeneralSheet"},  {2, "LinksSheet"},   {3, "GeneralSheet"}, {4, "AssociationsSheet"},
        {5, "ProgramsSheet"}, {9, "GeneralSheet"}, {-1, "GeneralSheet"}};
    for (const auto &[page, sheet] : pages) {
        TOptionsForm form(sample(), page, nullptr, exe());
        QCOMPARE(form.PageControl->currentWidget()->objectName(), QString(sheet));
    }
}

void TOptionsTest::okReturnsEditedValues()
{
    whenModal([](QWidget *w) {
        auto *form = qobject_cast<TOptionsForm *>(w);
        QVERIFY(form);
        form->OfflineModeCheck->setChecked(true);
        form->SilentModeCheck->setChecked(true);
        form->EscCheck->setChecked(false);
        form->ShowHiddensCheck->setChecked(true);
        form->EnableMonitorCheck->setChecked(true);
        form->ExtEdit->setText("*.htm;*.svg");
        form->ExecLocalCheck->setChecked(false);
        form->ExecExtEdit->setText("*.sh");
        form->MailersCombo->setCurrentIndex(0);
        form->PhoneCheck->setChecked(false);
        form->OKBtn->click();
    });
    const std::optional<TOptionsData> result = ExecuteOptions(nullptr, 1, sample());
    QVERIFY(result);
    QCOMPARE(result->OfflineMode, true);
    QCOMPARE(result->SilentMode, true);
    QCOMPARE(result->CloseOnEscape, false);
    QCOMPARE(result->ShowHS, true);
    QCOMPARE(result->EnableMonitor, true);
    QCOMPARE(result->Mask, QString("*.htm;*.svg"));
    QCOMPARE(result->ExecLocalFiles, false);
    QCOMPARE(result->ExecExts, QString("*.sh"));
    QCOMPARE(result->Mailer, QString("Evolution"));
    QCOMPARE(result->PhoneLinks, false);
    QCOMPARE(result->Programs, sample().Programs);
    QCOMPARE(result->AssociationsChanged, false);
}

void TOptionsTest::cancelReturnsNone()
{
    whenModal([](QWidget *w) {
        auto *form = qobject_cast<TOptionsForm *>(w);
        QVERIFY(form);
        form->EscCheck->setChecked(false);
        form->MarkAllBtn->click();
        form->DeleteBtn->click();
        form->CancelBtn->click();
    });
    QVERIFY(!ExecuteOptions(nullptr, 4, sample()));
    QVERIFY(!QFile::exists(m_dir->filePath("config/mimeapps.list")));
    QVERIFY(!QFile::exists(m_dir->filePath("data/applications")));
}

void TOptionsTest::withoutExtendedInterface()
{
    TOptionsData d = sample();
    d.ExtendedInterface = false;
    d.OfflineMode = true;
    TOptionsForm form(d, 1, nullptr, exe());
    QVERIFY(form.OfflineModeCheck->isChecked());
    QVERIFY(!form.SilentModeCheck->isChecked());
    QVERIFY(!form.OfflineModeCheck->isEnabled());
    QVERIFY(!form.SilentModeCheck->isEnabled());
    form.OKBtn->click();
    QCOMPARE(form.Data().OfflineMode, true);
}

void TOptionsTest::mailerSelection()
{
    {
        TOptionsForm form(sample(), 2, nullptr, exe());
        QCOMPARE(form.MailersCombo->currentIndex(), 1); // matched ignoring case
        form.OKBtn->click();
        QCOMPARE(form.Data().Mailer, QString("Thunderbird"));
    }
    TOptionsData d = sample();
    d.Mailer = "Gone Mail";
    TOptionsForm form(d, 2, nullptr, exe());
    QCOMPARE(form.MailersCombo->currentIndex(), -1);
    form.OKBtn->click();
    QCOMPARE(form.Data().Mailer, QString());
}

void TOptionsTest::execLocalGreysField()
{
    TOptionsForm form(sample(), 2, nullptr, exe());
    QVERIFY(form.ExecExtEdit->isEnabled());
    form.ExecLocalCheck->click();
    QVERIFY(!form.ExecExtEdit->isEnabled());
    QCOMPARE(form.ExecExtEdit->text(), QString("*.exe;*.lnk"));
    form.OKBtn->click();
    QCOMPARE(form.Data().ExecLocalFiles, false);
    QCOMPARE(form.Data().ExecExts, QString("*.exe;*.lnk"));
}

void TOptionsTest::associations()
{
    const TFileTypeGroup &html = TRegAssoc::FileTypeGroups()[0];
    const TFileTypeGroup &gif = TRegAssoc::FileTypeGroups()[2];
    {
        TOptionsForm form(sample(), 4, nullptr, exe());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(form.FileTypesLB->item(i)->checkState(), Qt::Unchecked);
        QCOMPARE(form.FileTypesLB->item(0)->text(), QString("HTM, HTML, ASP"));
        form.FileTypesLB->item(0)->setCheckState(Qt::Checked);
        form.FileTypesLB->item(2)->setCheckState(Qt::Checked);
        form.OKBtn->click();
        QVERIFY(form.Data().AssociationsChanged);
    }
    TRegAssoc assoc;
    QVERIFY(assoc.IsGroupAssociated(html, exe()));
    QVERIFY(assoc.IsGroupAssociated(gif, exe()));
    QVERIFY(!assoc.IsGroupAssociated(TRegAssoc::FileTypeGroups()[1], exe()));
    QVERIFY(QFile::exists(m_dir->filePath("data/applications/mimeinfo.cache")));
    {
        // Unchecking and checking again does no work.
        TOptionsForm form(sample(), 4, nullptr, exe());
        QCOMPARE(form.FileTypesLB->item(0)->checkState(), Qt::Checked);
        QCOMPARE(form.FileTypesLB->item(1)->checkState(), Qt::Unchecked);
        form.UnmarkAllBtnClick();
        form.FileTypesLB->item(0)->setCheckState(Qt::Checked);
        form.FileTypesLB->item(2)->setCheckState(Qt::Checked);
        form.OKBtn->click();
        QVERIFY(!form.Data().AssociationsChanged);
    }
    {
        TOptionsForm form(sample(), 4, nullptr, exe());
        form.UnmarkAllBtn->click();
        form.OKBtn->click();
        QVERIFY(form.Data().AssociationsChanged);
    }
    QVERIFY(!assoc.IsGroupAssociated(html, exe()));
    QVERIFY(!assoc.IsGroupAssociated(gif, exe()));
}

void TOptionsTest::programsPage()
{
    TOptionsForm form(sample(), 5, nullptr, exe());
    QTreeWidget *list = form.ProgramsListView;
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(1)->text(0), QString("Gimp|editor"));
    QCOMPARE(list->topLevelItem(1)->text(1), QString("/opt/gimp dir/gimp"));

    whenModal([](QWidget *w) {
        QCOMPARE(w->windowTitle(), QString("Add"));
        QCOMPARE(w->findChild<QLineEdit *>("NameEdit")->text(), QString());
        w->findChild<QLineEdit *>("NameEdit")->setText("  Record ");
        w->findChild<QLineEdit *>("FilenameEdit")->setText("/opt/my tools/rec");
        w->findChild<QPushButton *>("OKBtn")->click();
    });
    form.ProgAddBtn->click();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(2)->text(0), QString("Record"));

    // Without a selection, Edit, Up, Down and Delete do nothing.
    list->clearSelection();
    form.DeleteBtn->click();
    form.ProgUpBtn->click();
    QCOMPARE(list->topLevelItemCount(), 3);

    list->setCurrentItem(list->topLevelItem(2));
    form.ProgDownBtn->click(); // already last
    QCOMPARE(list->topLevelItem(2)->text(0), QString("Record"));
    form.ProgUpBtn->click();
    QCOMPARE(list->topLevelItem(1)->text(0), QString("Record"));
    QCOMPARE(list->topLevelItem(2)->text(0), QString("Gimp|editor"));
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    QVERIFY(list->topLevelItem(1)->isSelected());

    whenModal([](QWidget *w) {
        QCOMPARE(w->windowTitle(), QString("Edit"));
        QCOMPARE(w->findChild<QLineEdit *>("FilenameEdit")->text(), QString("/opt/my tools/rec"));
        w->findChild<QLineEdit *>("FilenameEdit")->setText("/opt/my tools/record");
        w->findChild<QPushButton *>("OKBtn")->click();
    });
    form.ProgEditBtn->click();

    list->setCurrentItem(list->topLevelItem(0));
    form.ProgUpBtn->click(); // already first
    form.DeleteBtn->click();
    form.OKBtn->click();
    QCOMPARE(form.Data().Programs, QStringList({ProgramEntry::Make("Record", "/opt/my tools/record"),
                                                ProgramEntry::Make("Gimp|editor", "/opt/gimp dir/gimp")}));
}

void TOptionsTest::forgetSitesActsAtOnce()
{
    TOptionsForm form(sample(), 1, nullptr, exe());
    QSignalSpy asked(&form, &TOptionsForm::ForgetSitesRequested);
    QCOMPARE(form.ForgetSitesBtn->text(), QStringLiteral("Forget what sites stored"));
    form.ForgetSitesBtn->click();
    QCOMPARE(asked.size(), 1);
    QVERIFY(!form.ForgetSitesBtn->isEnabled()); // done: once is enough
}

void TOptionsTest::accessibleAndOrdered()
{
    TOptionsForm form(sample(), 1, nullptr, exe());
    const QList<QWidget *> controls = {form.OfflineModeCheck, form.SilentModeCheck,    form.EscCheck,
                                       form.ShowHiddensCheck, form.EnableMonitorCheck, form.ExtEdit,
                                       form.ForgetSitesBtn,   form.ExecLocalCheck,     form.ExecExtEdit,
                                       form.MailersCombo,     form.PhoneCheck,         form.FileTypesLB,
                                       form.MarkAllBtn,       form.UnmarkAllBtn,       form.ProgramsListView,
                                       form.ProgAddBtn,       form.ProgEditBtn,        form.ProgUpBtn,
                                       form.ProgDownBtn,      form.DeleteBtn,          form.OKBtn,
                                       form.CancelBtn};
    for (QWidget *w : controls)
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    QCOMPARE(form.ExtLabel->buddy(), form.ExtEdit);
    QCOMPARE(form.MailLabel->buddy(), form.MailersCombo);

    // The focus chain visits the controls in the order listed.
    QList<QWidget *> seen;
    QWidget *w = form.PageControl;
    for (int guard = 0; guard < 200 && seen.size() < controls.size(); ++guard) {
        w = w->nextInFocusChain();
        if (controls.contains(w) && !seen.contains(w))
            seen.append(w);
    }
    QCOMPARE(seen, controls);
    QVERIFY(form.width() >= 375 && form.height() >= 292);
    QCOMPARE(form.windowTitle(), QString("Options"));
}

QTEST_MAIN(TOptionsTest)
#include "tst_Options.moc"
