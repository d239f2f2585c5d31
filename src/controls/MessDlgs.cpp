// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MessDlgs.h"

#include "framework/Paths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

constexpr int LanguageCount = 10; // 0 (empty) and 1..9

int languageRow(int language)
{
    return language >= 0 && language < LanguageCount ? language : 1;
}

// Window captions by type (warning, error, information, confirmation).
const std::array<std::array<const char *, 4>, LanguageCount> Captions = {{
    {"", "", "", ""},
    {QT_TRANSLATE_NOOP("TMessageForm", "Warning"), QT_TRANSLATE_NOOP("TMessageForm", "Error"),
     QT_TRANSLATE_NOOP("TMessageForm", "Information"), QT_TRANSLATE_NOOP("TMessageForm", "Confirm")},
    {"Предупреждение", "Ошибка", "Информация", "Подтверждение"},
    {"Aviso", "Erro", "Informação", "Confirmação"},
    {"Uyarı", "Hata", "Bilgi", "Doğrulama"},
    {"Warnung", "Fehler", "Information", "Bestätigung"},
    {"Waarschuwing", "Fout", "Informatie", "Bevestiging"},
    {"Avertissement", "Erreur", "Information", "Confirmation"},
    {"Προσοχή!", "Λάθος", "Πληροφορία", "Επιβεβαίωση"},
    {"Precaución", "Error", "Información", "Confirmación"},
}};

// Button captions, in the fixed button order, by language.
const std::array<std::array<const char *, 11>, LanguageCount> ButtonCaptions = {{
    {"", "", "", "", "", "", "", "", "", "", ""},
    {QT_TRANSLATE_NOOP("TMessageForm", "Yes"), QT_TRANSLATE_NOOP("TMessageForm", "No"),
     QT_TRANSLATE_NOOP("TMessageForm", "OK"), QT_TRANSLATE_NOOP("TMessageForm", "Cancel"),
     QT_TRANSLATE_NOOP("TMessageForm", "Abort"), QT_TRANSLATE_NOOP("TMessageForm", "Retry"),
     QT_TRANSLATE_NOOP("TMessageForm", "Ignore"), QT_TRANSLATE_NOOP("TMessageForm", "All"),
     QT_TRANSLATE_NOOP("TMessageForm", "No to all"), QT_TRANSLATE_NOOP("TMessageForm", "Yes to all"),
     QT_TRANSLATE_NOOP("TMessageForm", "Help")},
    {"Да", "Нет", "OK", "Отмена", "Стоп", "Повтор", "Пропустить", "Все", "Нет для всех", "Да для всех", "Справка"},
    {"Sim", "Não", "OK", "Cancela", "Aborta", "Tenta Novamente", "Ignora", "Tudo", "Não para Tudo", "Sim para Tudo",
     "Ajuda"},
    {"Evet", "Hayır", "TAMAM", "Vazgeç", "Durdur", "Tekrar", "İptal", "Hepsi", "Hepsine hayır", "Hepsine evet",
     "Yardım"},
    {"Ja", "Nein", "OK", "Abbrechen", "Abbrechen", "Wiederholen", "Ignorieren", "Alle", "Nein zu allen", "Ja zu allen",
     "Hilfe"},
    {"Ja", "Nee", "OK", "Annuleren", "Afbreken", "Herhalen", "Negeren", "Alles", "Nee op alles", "Ja op alles", "?"},
    {"Oui", "Non", "OK", "Annuler", "Abandonner", "Réessayer", "Ignorer", "Tout", "Non pour tous", "Oui pour tous",
     "Aide"},
    {"Ναι", "Όχι", "Εντάξει", "Άκυρο", "Ακύρωση", "Προσπάθεια", "Αγνόηση", "Όλα", "Όχι σε όλα", "Ναι σε όλα",
     "Βοήθεια"},
    {"Si", "No", "OK", "Cancelar", "Abortar", "Reintentar", "Ignorar", "Todo", "No a todo", "Si a todo", "Ayuda"},
}};

const std::array<const char *, 11> ButtonNames = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                                  "Ignore", "All", "NoToAll", "YesToAll", "Help"};
const std::array<int, 11> ButtonResults = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                           mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

int buttonIndex(TMsgDlgBtn button)
{
    int i = 0;
    for (unsigned bit = unsigned(button); bit > 1; bit >>= 1)
        ++i;
    return std::min(i, 10);
}

QScreen *dialogScreen()
{
    if (QWidget *active = QApplication::activeWindow(); active && active->screen())
        return active->screen();
    return QGuiApplication::primaryScreen();
}

void centreOn(QWidget *form)
{
    QScreen *screen = dialogScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    form->move(area.left() + area.width() / 2 - form->width() / 2, area.top() + area.height() / 2 - form->height() / 2);
}

Qt::WindowFlags fixedDialogFlags()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowCloseButtonHint;
}

// English, the default row, is the user's language through the program's
// translation; the other rows are languages asked for by name.
QString captionText(const char *text, int language)
{
    return languageRow(language) == 1 ? QCoreApplication::translate("TMessageForm", text) : QString::fromUtf8(text);
}

QString stripAccelerator(QString text)
{
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1); // "&&" keeps one "&"
    return text;
}

} // namespace

QList<TMsgDlgBtn> MsgDlgButtonOrder()
{
    return {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};
}

QString MsgDlgButtonName(TMsgDlgBtn button)
{
    return QString::fromLatin1(ButtonNames.at(buttonIndex(button)));
}

int MsgDlgButtonResult(TMsgDlgBtn button)
{
    return ButtonResults.at(buttonIndex(button));
}

QString MsgDlgButtonCaption(TMsgDlgBtn button, int language)
{
    return captionText(ButtonCaptions.at(languageRow(language)).at(buttonIndex(button)), language);
}

QString MsgDlgCaption(TMsgDlgType type, int language)
{
    if (type == mtCustom)
        return QGuiApplication::applicationDisplayName();
    return captionText(Captions.at(languageRow(language)).at(int(type)), language);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long q = c;
    const long long r = (std::llabs(p) + std::llabs(q) / 2) / std::llabs(q);
    return int((p < 0) != (q < 0) ? -r : r);
}

QSize DialogUnits(const QFont &font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

TMessageLayout MessageDialogLayout(int w, int h, const QSize &textSize, bool hasIcon, int buttonCount)
{
    TMessageLayout l;
    l.horzMargin = MulDiv(8, w, 4);
    l.vertMargin = MulDiv(8, h, 8);
    l.horzSpacing = MulDiv(10, w, 4);
    l.vertSpacing = MulDiv(10, h, 8);
    l.buttonWidth = MulDiv(50, w, 4);
    l.buttonHeight = MulDiv(14, h, 8);
    l.buttonSpacing = MulDiv(4, w, 4);

    int iconTextWidth = textSize.width();
    int iconTextHeight = textSize.height();
    if (hasIcon) {
        iconTextWidth += 32 + l.horzSpacing;
        iconTextHeight = std::max(iconTextHeight, 32);
    }
    const int groupWidth = buttonCount > 0 ? buttonCount * l.buttonWidth + (buttonCount - 1) * l.buttonSpacing : 0;
    l.client = QSize(std::max(iconTextWidth, groupWidth) + 2 * l.horzMargin,
                     iconTextHeight + l.buttonHeight + l.vertSpacing + 2 * l.vertMargin);
    if (hasIcon)
        l.image = QRect(l.horzMargin, l.vertMargin, 32, 32);
    l.message =
        QRect(iconTextWidth - textSize.width() + l.horzMargin, l.vertMargin, textSize.width(), textSize.height());
    int x = (l.client.width() - groupWidth) / 2;
    const int top = iconTextHeight + l.vertMargin + l.vertSpacing;
    for (int i = 0; i < buttonCount; ++i) {
        l.buttons.append(QRect(x, top, l.buttonWidth, l.buttonHeight));
        x += l.buttonWidth + l.buttonSpacing;
    }
    return l;
}

TMessageForm::TMessageForm(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language,
                           QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow(), fixedDialogFlags()), m_type(type)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QSize units = DialogUnits(font());

    // Word-wrapped within half the screen's width, as the label will draw it.
    QScreen *screen = dialogScreen();
    const int halfScreen = screen ? screen->geometry().width() / 2 : 400;
    const QRect measured =
        QFontMetrics(font()).boundingRect(QRect(0, 0, halfScreen, 0), Qt::AlignLeft | Qt::TextWordWrap, message);
    const QSize textSize = message.isEmpty() ? QSize(0, 0) : measured.size();

    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (type) {
    case mtWarning: icon = QStyle::SP_MessageBoxWarning; break;
    case mtError: icon = QStyle::SP_MessageBoxCritical; break;
    case mtInformation: icon = QStyle::SP_MessageBoxInformation; break;
    case mtConfirmation: icon = QStyle::SP_MessageBoxQuestion; break;
    case mtCustom: break;
    }
    const bool hasIcon = icon != QStyle::SP_CustomBase;

    QList<TMsgDlgBtn> shown;
    for (TMsgDlgBtn b : MsgDlgButtonOrder())
        if (buttons.testFlag(b))
            shown.append(b);
    m_layout = MessageDialogLayout(units.width(), units.height(), textSize, hasIcon, int(shown.size()));

    setWindowTitle(MsgDlgCaption(type, language));
    setFixedSize(m_layout.client);

    if (hasIcon) {
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(m_layout.image);
        image->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(QSize(32, 32), devicePixelRatioF()));
        image->setAccessibleName(MsgDlgCaption(type, 1));
    }
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText); // file names must never turn into markup
    label->setWordWrap(true);
    label->setText(message);
    label->setGeometry(m_layout.message);
    setAccessibleDescription(message);

    const TMsgDlgBtn defaultButton = buttons.testFlag(mbOK) ? mbOK : buttons.testFlag(mbYes) ? mbYes : mbRetry;
    const TMsgDlgBtn cancelButton = buttons.testFlag(mbCancel) ? mbCancel : buttons.testFlag(mbNo) ? mbNo : mbOK;
    for (int i = 0; i < shown.size(); ++i) {
        const TMsgDlgBtn b = shown.at(i);
        auto *button = new QPushButton(MsgDlgButtonCaption(b, language), this);
        button->setObjectName(MsgDlgButtonName(b));
        button->setGeometry(m_layout.buttons.at(i));
        button->setAccessibleName(stripAccelerator(MsgDlgButtonCaption(b, language == 0 ? 1 : language)));
        const int result = MsgDlgButtonResult(b);
        button->setProperty("modalResult", result);
        button->setAutoDefault(false);
        if (b == defaultButton) {
            button->setDefault(true);
            m_default = button;
        }
        if (b == cancelButton)
            m_cancel = button;
        if (b == mbHelp)
            connect(button, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(m_helpContext); });
        else
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    centreOnScreen();
}

void TMessageForm::centreOnScreen()
{
    centreOn(this);
}

void TMessageForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_default)
        m_default->setFocus();
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape presses the cancel button; without one it does nothing.
        if (m_cancel)
            m_cancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    QDialog::done(mrCancel);
}

TMessageForm *CreateMessageDialog(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language)
{
    return new TMessageForm(message, type, buttons, language);
}

int MessageDlg(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language, int helpContext)
{
    return MessageDlgPos(message, type, buttons, language, helpContext, -1, -1);
}

int MessageDlgPos(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int language, int helpContext,
                  int x, int y)
{
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(message, type, buttons, language));
    form->setHelpContext(helpContext);
    QPoint pos = form->pos();
    if (x >= 0)
        pos.setX(x);
    if (y >= 0)
        pos.setY(y);
    form->move(pos);
    return form->exec();
}

TInputQueryForm::TInputQueryForm(const QString &caption, const QString &prompt, const QString &value, int language,
                                 QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow(), fixedDialogFlags())
{
    setWindowTitle(caption);
    const QSize units = DialogUnits(font());
    const int w = units.width(), h = units.height();
    setFixedSize(MulDiv(180, w, 4), MulDiv(63, h, 8));

    m_prompt = new QLabel(prompt, this);
    m_prompt->setObjectName(QStringLiteral("Prompt"));
    m_prompt->move(MulDiv(8, w, 4), MulDiv(8, h, 8));
    m_prompt->adjustSize();

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->setMaxLength(255);
    m_edit->setGeometry(MulDiv(8, w, 4), MulDiv(19, h, 8), MulDiv(164, w, 4), m_edit->sizeHint().height());
    m_edit->setText(value);
    m_edit->selectAll();
    m_edit->setAccessibleName(stripAccelerator(prompt));
    m_prompt->setBuddy(m_edit);

    const QSize buttonSize(MulDiv(50, w, 4), MulDiv(14, h, 8));
    const int top = MulDiv(41, h, 8);
    auto *ok = new QPushButton(MsgDlgButtonCaption(mbOK, language), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(QRect(QPoint(MulDiv(38, w, 4), top), buttonSize));
    ok->setDefault(true);
    ok->setAccessibleName(MsgDlgButtonCaption(mbOK, language == 0 ? 1 : language));
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    auto *cancel = new QPushButton(MsgDlgButtonCaption(mbCancel, language), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(QRect(QPoint(MulDiv(92, w, 4), top), buttonSize));
    cancel->setAccessibleName(MsgDlgButtonCaption(mbCancel, language == 0 ? 1 : language));
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    setTabOrder(m_edit, ok);
    setTabOrder(ok, cancel);
    m_edit->setFocus();
    centreOn(this);
}

QString TInputQueryForm::Value() const
{
    return m_edit->text();
}

void TInputQueryForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    done(mrCancel);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value, int language)
{
    TInputQueryForm form(caption, prompt, value, language);
    // Escape arrives as reject(): the cancel result.
    if (form.exec() != mrOk)
        return false;
    value = form.Value();
    return true;
}

QString BrowseForFolder(const QString &title, const QString &initialFolder, QWidget *owner)
{
    const QString start = !initialFolder.isEmpty() && QDir(initialFolder).exists() ? initialFolder : QDir::homePath();
    const QUrl url = QFileDialog::getExistingDirectoryUrl(owner, title, QUrl::fromLocalFile(start),
                                                          QFileDialog::ShowDirsOnly, {QStringLiteral("file")});
    if (url.isEmpty() || !url.isLocalFile())
        return QString();
    return withoutTrailingSlash(url.toLocalFile());
}
