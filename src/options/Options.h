// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "options/RegAssoc.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

// What the Options dialog edits. The dialog works on a copy and hands it
// back only on OK.
struct TOptionsData
{
    // General
    bool OfflineMode = false;
    bool SilentMode = false;
    bool CloseOnEscape = true;
    bool ShowHS = false;
    bool EnableMonitor = false;
    QString Mask = QStringLiteral("*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;");
    // Links
    bool ExecLocalFiles = true;
    QString ExecExts = QStringLiteral("*.exe;*.lnk");
    QString Mailer;
    bool PhoneLinks = true;
    // Programs: "Run With" entries (ProgramEntry format)
    QStringList Programs;

    // Given by the main window, not edited:
    QStringList MailerNames;       // the mail programs found at start
    bool ExtendedInterface = true; // the browser offers offline and silent modes

    // Set by the dialog on OK: at least one association was registered or
    // unregistered (the file list refreshes its icons).
    bool AssociationsChanged = false;
};

class TOptionsForm : public QDialog
{
    Q_OBJECT
public:
    enum TPage { opRemembered = 0, opGeneral = 1, opLinks = 2, opAssociations = 4, opPrograms = 5 };

    // `executable` is the program registered for the file types.
    TOptionsForm(const TOptionsData &data, int page, QWidget *parent = nullptr, const QString &executable = QString());

    // The values after OK (the input unchanged before).
    const TOptionsData &Data() const { return m_data; }
    // The page that opens with page number 0; lives for the run.
    static int RememberedPage();

    QTabWidget *PageControl;
    QWidget *GeneralSheet;
    QCheckBox *OfflineModeCheck;
    QCheckBox *SilentModeCheck;
    QCheckBox *EscCheck;
    QCheckBox *ShowHiddensCheck;
    QCheckBox *EnableMonitorCheck;
    QLabel *ExtLabel;
    QLineEdit *ExtEdit;
    QPushButton *ForgetSitesBtn;
    QWidget *LinksSheet;
    QCheckBox *ExecLocalCheck;
    QLineEdit *ExecExtEdit;
    QLabel *MailLabel;
    QComboBox *MailersCombo;
    QCheckBox *PhoneCheck;
    QWidget *AssociationsSheet;
    QListWidget *FileTypesLB;
    QPushButton *MarkAllBtn;
    QPushButton *UnmarkAllBtn;
    QLabel *AssocInfoLabel;
    QWidget *ProgramsSheet;
    QTreeWidget *ProgramsListView;
    QPushButton *ProgAddBtn;
    QPushButton *ProgEditBtn;
    QPushButton *ProgUpBtn;
    QPushButton *ProgDownBtn;
    QPushButton *DeleteBtn;
    QLabel *ProgsLabel;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

Q_SIGNALS:
    // "Forget what sites stored" was pressed: the browser forgets at once.
    void ForgetSitesRequested();

public Q_SLOTS:
    void ExecLocalCheckClick();
    void MarkAllBtnClick();
    void UnmarkAllBtnClick();
    void ProgAddBtnClick();
    void ProgEditBtnClick();
    void ProgUpBtnClick();
    void ProgDownBtnClick();
    void DeleteBtnClick();
    void accept() override;

private:
    void buildGeneral();
    void buildLinks();
    void buildAssociations();
    void buildPrograms();
    void fill();
    void moveSelected(int step);
    int pageNumber() const;

    TOptionsData m_data;
    QString m_executable;
    QList<bool> m_initialAssoc;
};

// Runs the dialog modally on `page` (TOptionsForm::TPage). OK gives the
// edited values; Cancel or the close box gives none and changes nothing.
std::optional<TOptionsData> ExecuteOptions(QWidget *parent, int page, const TOptionsData &data);
