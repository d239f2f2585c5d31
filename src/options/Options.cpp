// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/Options.h"

#include "options/PageTabsAccessible.h"
#include "options/ProgData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

int g_rememberedPage = TOptionsForm::opGeneral;

QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(plain(caption));
    return c;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(plain(caption).remove(QStringLiteral("...")));
    b->setAutoDefault(false);
    return b;
}

QWidget *sheet(QTabWidget *pages, const char *name, const QString &caption)
{
    auto *w = new QWidget(pages);
    w->setObjectName(QLatin1String(name));
    w->setAccessibleName(caption);
    pages->addTab(w, caption);
    return w;
}

} // namespace

int TOptionsForm::RememberedPage()
{
    return g_rememberedPage;
}

TOptionsForm::TOptionsForm(const TOptionsData &data, int page, QWidget *parent, const QString &executable)
    : QDialog(parent),
      m_data(data),
      m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(tr("Options"));
    InstallPageTabsAccessible(); // the tabs say which page is shown
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(tr("Options pages"));
    PageControl->setMinimumSize(361, 249);
    buildGeneral();
    buildLinks();
    buildAssociations();
    buildPrograms();

    OKBtn = button(this, "OKBtn", tr("OK"));
    OKBtn->setDefault(true);
    CancelBtn = button(this, "CancelBtn", tr("Cancel"));
    connect(OKBtn, &QPushButton::clicked, this, &TOptionsForm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TOptionsForm::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // Keyboard order: the pages, each page's controls as listed, then the buttons.
    const QList<QWidget *> order = {PageControl,      OfflineModeCheck,
                                    SilentModeCheck,  EscCheck,
                                    ShowHiddensCheck, EnableMonitorCheck,
                                    ExtEdit,          ForgetSitesBtn,
                                    ExecLocalCheck,   ExecExtEdit,
                                    MailersCombo,     PhoneCheck,
                                    FileTypesLB,      MarkAllBtn,
                                    UnmarkAllBtn,     ProgramsListView,
                                    ProgAddBtn,       ProgEditBtn,
                                    ProgUpBtn,        ProgDownBtn,
                                    DeleteBtn,        OKBtn,
                                    CancelBtn};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    fill();

    if (page == opRemembered)
        page = g_rememberedPage;
    QWidget *current = GeneralSheet;
    if (page == opLinks)
        current = LinksSheet;
    else if (page == opAssociations)
        current = AssociationsSheet;
    else if (page == opPrograms)
        current = ProgramsSheet;
    PageControl->setCurrentWidget(current);
    setFixedSize(sizeHint().expandedTo(QSize(375, 292)));
}

void TOptionsForm::buildGeneral()
{
    GeneralSheet = sheet(PageControl, "GeneralSheet", tr("General"));
    OfflineModeCheck = check(GeneralSheet, "OfflineModeCheck", tr("O&ffline mode"));
    SilentModeCheck = check(GeneralSheet, "SilentModeCheck", tr("&Silent mode"));
    EscCheck = check(GeneralSheet, "EscCheck", tr("Close program when &Escape pressed"));
    ShowHiddensCheck = check(GeneralSheet, "ShowHiddensCheck", tr("S&how hidden/system files/folders"));
    EnableMonitorCheck =
        check(GeneralSheet, "EnableMonitorCheck", tr("&Refresh when document changed in external program"));
    ExtLabel = new QLabel(tr("File &types:"), GeneralSheet);
    ExtLabel->setObjectName(QStringLiteral("ExtLabel"));
    ExtEdit = new QLineEdit(GeneralSheet);
    ExtEdit->setObjectName(QStringLiteral("ExtEdit"));
    ExtEdit->setAccessibleName(tr("File types"));
    ExtLabel->setBuddy(ExtEdit);
    // Acts at once: what local sites stored (storage, cookies, cache) is gone.
    ForgetSitesBtn = new QPushButton(tr("Forget what sites stored"), GeneralSheet);
    ForgetSitesBtn->setObjectName(QStringLiteral("ForgetSitesBtn"));
    ForgetSitesBtn->setAccessibleName(tr("Forget what sites stored"));
    connect(ForgetSitesBtn, &QPushButton::clicked, this, [this] {
        ForgetSitesBtn->setEnabled(false);
        Q_EMIT ForgetSitesRequested();
    });

    auto *l = new QVBoxLayout(GeneralSheet);
    for (QWidget *w : {static_cast<QWidget *>(OfflineModeCheck), static_cast<QWidget *>(SilentModeCheck),
                       static_cast<QWidget *>(EscCheck), static_cast<QWidget *>(ShowHiddensCheck),
                       static_cast<QWidget *>(EnableMonitorCheck)})
        l->addWidget(w);
    l->addSpacing(8);
    l->addWidget(ExtLabel);
    l->addWidget(ExtEdit);
    l->addSpacing(8);
    l->addWidget(ForgetSitesBtn, 0, Qt::AlignLeft);
    l->addStretch();
}

void TOptionsForm::buildLinks()
{
    LinksSheet = sheet(PageControl, "LinksSheet", tr("Links"));
    ExecLocalCheck = check(LinksSheet, "ExecLocalCheck", tr("Execute &local files with extensions:"));
    ExecExtEdit = new QLineEdit(LinksSheet);
    ExecExtEdit->setObjectName(QStringLiteral("ExecExtEdit"));
    ExecExtEdit->setAccessibleName(tr("Extensions of local files to execute"));
    MailLabel = new QLabel(tr("&Mail:"), LinksSheet);
    MailLabel->setObjectName(QStringLiteral("MailLabel"));
    MailersCombo = new QComboBox(LinksSheet);
    MailersCombo->setObjectName(QStringLiteral("MailersCombo"));
    MailersCombo->setAccessibleName(tr("Mail"));
    MailersCombo->setEditable(false);
    MailLabel->setBuddy(MailersCombo);
    PhoneCheck = check(LinksSheet, "PhoneCheck", tr("Enable &phone links (i.e. phone://number)"));
    connect(ExecLocalCheck, &QCheckBox::toggled, this, &TOptionsForm::ExecLocalCheckClick);

    auto *l = new QVBoxLayout(LinksSheet);
    l->addWidget(ExecLocalCheck);
    l->addWidget(ExecExtEdit);
    l->addSpacing(8);
    auto *mail = new QHBoxLayout;
    mail->addWidget(MailLabel);
    mail->addWidget(MailersCombo, 1);
    l->addLayout(mail);
    l->addSpacing(8);
    l->addWidget(PhoneCheck);
    l->addStretch();
}

void TOptionsForm::buildAssociations()
{
    AssociationsSheet = sheet(PageControl, "AssociationsSheet", tr("Associations"));
    FileTypesLB = new QListWidget(AssociationsSheet);
    FileTypesLB->setObjectName(QStringLiteral("FileTypesLB"));
    FileTypesLB->setAccessibleName(tr("File types"));
    for (const TFileTypeGroup &g : TRegAssoc::FileTypeGroups()) {
        auto *item = new QListWidgetItem(g.itemText, FileTypesLB);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, std::max(16, FileTypesLB->fontMetrics().height() + 2)));
    }
    MarkAllBtn = button(AssociationsSheet, "MarkAllBtn", tr("&Mark All"));
    UnmarkAllBtn = button(AssociationsSheet, "UnmarkAllBtn", tr("&Unmark All"));
    AssocInfoLabel = new QLabel(tr("Here you can associate certain web files types with Pagelens.\n"
                                   "Then you can open files of associated types with Pagelens by "
                                   "double-clicking them in your file manager."),
                                AssociationsSheet);
    AssocInfoLabel->setObjectName(QStringLiteral("AssocInfoLabel"));
    AssocInfoLabel->setWordWrap(true);
    connect(MarkAllBtn, &QPushButton::clicked, this, &TOptionsForm::MarkAllBtnClick);
    connect(UnmarkAllBtn, &QPushButton::clicked, this, &TOptionsForm::UnmarkAllBtnClick);

    auto *g = new QGridLayout(AssociationsSheet);
    g->addWidget(FileTypesLB, 0, 0, 3, 1);
    g->addWidget(MarkAllBtn, 0, 1);
    g->addWidget(UnmarkAllBtn, 1, 1);
    g->setRowStretch(2, 1);
    g->addWidget(AssocInfoLabel, 3, 0, 1, 2);
}

void TOptionsForm::buildPrograms()
{
    ProgramsSheet = sheet(PageControl, "ProgramsSheet", tr("Programs"));
    ProgramsListView = new QTreeWidget(ProgramsSheet);
    ProgramsListView->setObjectName(QStringLiteral("ProgramsListView"));
    ProgramsListView->setAccessibleName(tr("Programs"));
    ProgramsListView->setHeaderLabels({tr("Name"), tr("Command line")});
    ProgramsListView->setColumnWidth(0, 85);
    ProgramsListView->setColumnWidth(1, 160);
    ProgramsListView->setRootIsDecorated(false);
    ProgramsListView->setItemsExpandable(false);
    ProgramsListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProgramsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ProgramsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProgramsListView->header()->setSectionsClickable(false);
    ProgramsListView->setSortingEnabled(false);
    ProgAddBtn = button(ProgramsSheet, "ProgAddBtn", tr("&Add..."));
    ProgEditBtn = button(ProgramsSheet, "ProgEditBtn", tr("&Edit..."));
    ProgUpBtn = button(ProgramsSheet, "ProgUpBtn", tr("&Up"));
    ProgDownBtn = button(ProgramsSheet, "ProgDownBtn", tr("&Down"));
    DeleteBtn = button(ProgramsSheet, "DeleteBtn", tr("De&lete"));
    ProgsLabel = new QLabel(tr("Here you can define programs you use for file "
                               "manipulation etc.  These programs appear in "
                               "'Run With' pop-up menu."),
                            ProgramsSheet);
    ProgsLabel->setObjectName(QStringLiteral("ProgsLabel"));
    ProgsLabel->setWordWrap(true);
    connect(ProgAddBtn, &QPushButton::clicked, this, &TOptionsForm::ProgAddBtnClick);
    connect(ProgEditBtn, &QPushButton::clicked, this, &TOptionsForm::ProgEditBtnClick);
    connect(ProgUpBtn, &QPushButton::clicked, this, &TOptionsForm::ProgUpBtnClick);
    connect(ProgDownBtn, &QPushButton::clicked, this, &TOptionsForm::ProgDownBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TOptionsForm::DeleteBtnClick);

    auto *g = new QGridLayout(ProgramsSheet);
    g->addWidget(ProgramsListView, 0, 0, 6, 1);
    g->addWidget(ProgAddBtn, 0, 1);
    g->addWidget(ProgEditBtn, 1, 1);
    g->addWidget(ProgUpBtn, 2, 1);
    g->addWidget(ProgDownBtn, 3, 1);
    g->addWidget(DeleteBtn, 4, 1);
    g->setRowStretch(5, 1);
    g->addWidget(ProgsLabel, 6, 0, 1, 2);
}

void TOptionsForm::fill()
{
    OfflineModeCheck->setChecked(m_data.OfflineMode);
    SilentModeCheck->setChecked(m_data.SilentMode);
    OfflineModeCheck->setEnabled(m_data.ExtendedInterface);
    SilentModeCheck->setEnabled(m_data.ExtendedInterface);
    EscCheck->setChecked(m_data.CloseOnEscape);
    ShowHiddensCheck->setChecked(m_data.ShowHS);
    EnableMonitorCheck->setChecked(m_data.EnableMonitor);
    ExtEdit->setText(m_data.Mask);

    ExecLocalCheck->setChecked(m_data.ExecLocalFiles);
    ExecExtEdit->setText(m_data.ExecExts);
    ExecLocalCheckClick();
    MailersCombo->addItems(m_data.MailerNames);
    int mailer = -1;
    for (int i = 0; i < m_data.MailerNames.size() && mailer < 0; ++i)
        if (m_data.MailerNames[i].compare(m_data.Mailer, Qt::CaseInsensitive) == 0)
            mailer = i;
    MailersCombo->setCurrentIndex(mailer);
    PhoneCheck->setChecked(m_data.PhoneLinks);

    const TRegAssoc assoc;
    const auto &groups = TRegAssoc::FileTypeGroups();
    for (int i = 0; i < groups.size(); ++i) {
        const bool on = assoc.IsGroupAssociated(groups[i], m_executable);
        m_initialAssoc.append(on);
        FileTypesLB->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    ProgramsListView->setUpdatesEnabled(false);
    for (const QString &entry : std::as_const(m_data.Programs))
        new QTreeWidgetItem(ProgramsListView, {ProgramEntry::Name(entry), ProgramEntry::CommandLine(entry)});
    ProgramsListView->setUpdatesEnabled(true);
}

void TOptionsForm::ExecLocalCheckClick()
{
    ExecExtEdit->setEnabled(ExecLocalCheck->isChecked());
}

void TOptionsForm::MarkAllBtnClick()
{
    for (int i = 0; i < FileTypesLB->count(); ++i)
        FileTypesLB->item(i)->setCheckState(Qt::Checked);
}

void TOptionsForm::UnmarkAllBtnClick()
{
    for (int i = 0; i < FileTypesLB->count(); ++i)
        FileTypesLB->item(i)->setCheckState(Qt::Unchecked);
}

void TOptionsForm::ProgAddBtnClick()
{
    QString name, command;
    if (EditProgramEntry(this, tr("Add"), name, command))
        new QTreeWidgetItem(ProgramsListView, {name.trimmed(), command.trimmed()});
}

void TOptionsForm::ProgEditBtnClick()
{
    QTreeWidgetItem *item = ProgramsListView->currentItem();
    if (!item || !item->isSelected())
        return;
    QString name = item->text(0), command = item->text(1);
    if (EditProgramEntry(this, tr("Edit"), name, command)) {
        item->setText(0, name.trimmed());
        item->setText(1, command.trimmed());
    }
}

void TOptionsForm::moveSelected(int step)
{
    QTreeWidgetItem *item = ProgramsListView->currentItem();
    if (!item || !item->isSelected())
        return;
    const int from = ProgramsListView->indexOfTopLevelItem(item);
    const int to = from + step;
    if (to < 0 || to >= ProgramsListView->topLevelItemCount())
        return;
    QTreeWidgetItem *other = ProgramsListView->topLevelItem(to);
    ProgramsListView->setUpdatesEnabled(false);
    ProgramsListView->clearSelection();
    for (int column = 0; column < 2; ++column) {
        const QString text = item->text(column);
        item->setText(column, other->text(column));
        other->setText(column, text);
    }
    ProgramsListView->setCurrentItem(other);
    other->setSelected(true);
    ProgramsListView->setUpdatesEnabled(true);
}

void TOptionsForm::ProgUpBtnClick()
{
    moveSelected(-1);
}

void TOptionsForm::ProgDownBtnClick()
{
    moveSelected(1);
}

void TOptionsForm::DeleteBtnClick()
{
    QTreeWidgetItem *item = ProgramsListView->currentItem();
    if (item && item->isSelected())
        delete item;
}

int TOptionsForm::pageNumber() const
{
    QWidget *current = PageControl->currentWidget();
    if (current == LinksSheet)
        return opLinks;
    if (current == AssociationsSheet)
        return opAssociations;
    if (current == ProgramsSheet)
        return opPrograms;
    return opGeneral;
}

void TOptionsForm::accept()
{
    m_data.OfflineMode = OfflineModeCheck->isChecked();
    m_data.SilentMode = SilentModeCheck->isChecked();
    m_data.CloseOnEscape = EscCheck->isChecked();
    m_data.ShowHS = ShowHiddensCheck->isChecked();
    m_data.EnableMonitor = EnableMonitorCheck->isChecked();
    m_data.Mask = ExtEdit->text();
    m_data.ExecLocalFiles = ExecLocalCheck->isChecked();
    m_data.ExecExts = ExecExtEdit->text();
    m_data.Mailer = MailersCombo->currentIndex() >= 0 ? MailersCombo->currentText() : QString();
    m_data.PhoneLinks = PhoneCheck->isChecked();

    // Each association is tried whatever the others did; one that failed
    // shows unchecked the next time.
    TRegAssoc assoc;
    const auto &groups = TRegAssoc::FileTypeGroups();
    m_data.AssociationsChanged = false;
    bool refused = false;
    for (int i = 0; i < groups.size(); ++i) {
        const bool on = FileTypesLB->item(i)->checkState() == Qt::Checked;
        if (on == m_initialAssoc.value(i))
            continue;
        if (on && !TRegAssoc::CanBeStarted(m_executable)) {
            // Written, it would look associated and open nothing.
            refused = true;
            continue;
        }
        if (on)
            assoc.RegisterGroup(groups[i], m_executable);
        else
            assoc.UnregisterGroup(groups[i], m_executable);
        m_data.AssociationsChanged = true;
    }
    if (m_data.AssociationsChanged)
        assoc.NotifyAssocChanged();
    if (refused)
        QMessageBox::warning(this, windowTitle(), TRegAssoc::NotStartableMessage(m_executable));

    m_data.Programs.clear();
    for (int i = 0; i < ProgramsListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ProgramsListView->topLevelItem(i);
        m_data.Programs.append(ProgramEntry::Make(item->text(0), item->text(1)));
    }
    g_rememberedPage = pageNumber();
    QDialog::accept();
}

std::optional<TOptionsData> ExecuteOptions(QWidget *parent, int page, const TOptionsData &data)
{
    TOptionsForm form(data, page, parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Data();
}
