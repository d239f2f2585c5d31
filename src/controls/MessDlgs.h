// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QFlags>
#include <QList>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The small modal dialogs: a message with an icon and standard buttons, a
// one-line text entry, and a folder prompt. Captions come from a built-in
// table chosen by a language index (1 = English; 0 = an empty caption set;
// unknown indexes are English).

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// In the dialog's fixed button order.
enum TMsgDlgBtn {
    mbYes = 0x001,
    mbNo = 0x002,
    mbOK = 0x004,
    mbCancel = 0x008,
    mbAbort = 0x010,
    mbRetry = 0x020,
    mbIgnore = 0x040,
    mbAll = 0x080,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

// The buttons in their fixed order.
QList<TMsgDlgBtn> MsgDlgButtonOrder();
QString MsgDlgButtonName(TMsgDlgBtn button); // "Yes", ..., "NoToAll", "Help"
int MsgDlgButtonResult(TMsgDlgBtn button);   // mrYes ... ; mrNone for Help
QString MsgDlgButtonCaption(TMsgDlgBtn button, int language);
// The window caption of a dialog type; the application's name for mtCustom.
QString MsgDlgCaption(TMsgDlgType type, int language);

// a × b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

// The message dialog's geometry, all in logical pixels, from the font's
// average letter width w and unit height h and the measured text size.
struct TMessageLayout
{
    int horzMargin = 0, vertMargin = 0, horzSpacing = 0, vertSpacing = 0;
    int buttonWidth = 0, buttonHeight = 0, buttonSpacing = 0;
    QSize client;
    QRect image; // empty without an icon
    QRect message;
    QList<QRect> buttons; // one per button in the set, in the fixed order
};
TMessageLayout MessageDialogLayout(int w, int h, const QSize &textSize, bool hasIcon, int buttonCount);

// Average letter width (extent of "A".."Z""a".."z" divided by 52) and unit height of a font.
QSize DialogUnits(const QFont &font);

class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    TMessageForm(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language,
                 QWidget *parent = nullptr);

    int HelpContext() const { return m_helpContext; }
    void setHelpContext(int context) { m_helpContext = context; }
    TMsgDlgType DialogType() const { return m_type; }
    QPushButton *DefaultButton() const { return m_default; }
    QPushButton *CancelButton() const { return m_cancel; }
    const TMessageLayout &Layout() const { return m_layout; }

    // Centres the form on the screen of the active window (or the primary screen).
    void centreOnScreen();

Q_SIGNALS:
    // The "Help" button was pressed; the program shows help for the context.
    void helpRequested(int helpContext);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TMsgDlgType m_type;
    int m_helpContext = 0;
    TMessageLayout m_layout;
    QPushButton *m_default = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The dialog, not yet shown; the caller owns it.
TMessageForm *CreateMessageDialog(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language);
// Shows the dialog modally, centred on the screen; returns its modal result
// (mrCancel when closed by the window's close button).
int MessageDlg(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language, int helpContext = 0);
// The same with the left and top edges set where they are 0 or more.
int MessageDlgPos(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language, int helpContext,
                  int x, int y);

// The one-line text entry dialog.
class TInputQueryForm : public QDialog
{
    Q_OBJECT
public:
    TInputQueryForm(const QString &caption, const QString &prompt, const QString &value, int language,
                    QWidget *parent = nullptr);
    QString Value() const;
    QLabel *PromptLabel() const { return m_prompt; }
    QLineEdit *Edit() const { return m_edit; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_prompt = nullptr;
    QLineEdit *m_edit = nullptr;
};

// True when the user pressed OK; `value` then holds the edited text.
// Otherwise `value` is left as it was.
bool InputQuery(const QString &caption, const QString &prompt, QString &value, int language);

// The folder picker: the chosen folder (no trailing "/" except for "/"), or
// empty when cancelled. Starts at `initialFolder`, or the home folder.
QString BrowseForFolder(const QString &title, const QString &initialFolder, QWidget *owner = nullptr);
