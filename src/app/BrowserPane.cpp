// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BrowserPane.h"

#include "framework/NativeNames.h"

#include "app/Common.h"
#include "framework/LinkText.h"
#include "web/PageDownloads.h"
#include "web/PageFind.h"
#include "web/PageMenu.h"
#include "web/PagePrint.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStackedLayout>
#include <QUrl>
#include <QWidget>

namespace {

QAction *makeAction(QObject *parent, const char *name, const QString &text, const char *icon)
{
    auto *action = new QAction(QIcon::fromTheme(QLatin1String(icon)), text, parent);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(false);
    return action;
}

} // namespace

TBrowserPane::TBrowserPane(QWidget *parentWidget, QObject *parent) : QObject(parent)
{
    m_viewerPane = new QWidget(parentWidget);
    m_viewerPane->setObjectName(QStringLiteral("ViewerPane"));
    m_stack = new QStackedLayout(m_viewerPane);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setStackingMode(QStackedLayout::StackOne);

    m_webBrowser = new TWb2(m_viewerPane);
    m_stack->addWidget(m_webBrowser);
    auto *blank = new QWidget(m_viewerPane);
    blank->setObjectName(QStringLiteral("BlankFace"));
    m_emptyFace = blank;
    m_stack->addWidget(blank);
    bringToFront(blank);

    m_backAction = makeAction(this, "BackBtn", tr("Back"), "go-previous");
    m_forwardAction = makeAction(this, "ForwardBtn", tr("Forward"), "go-next");
    m_refreshAction = makeAction(this, "RefreshBtn", tr("Refresh"), "view-refresh");
    m_fontSizeAction = makeAction(this, "FontSizeBtn", tr("Font Size"), "format-font-size-more");
    m_findAction = makeAction(this, "FindBtn", tr("Find"), "edit-find");
    connect(m_backAction, &QAction::triggered, this, &TBrowserPane::BackBtnClick);
    connect(m_forwardAction, &QAction::triggered, this, &TBrowserPane::ForwardBtnClick);
    connect(m_refreshAction, &QAction::triggered, this, &TBrowserPane::RefreshBtnClick);
    connect(m_fontSizeAction, &QAction::triggered, this, &TBrowserPane::FontSizeBtnClick);
    connect(m_findAction, &QAction::triggered, this, &TBrowserPane::FindBtnClick);

    m_find = new TPageFind(m_webBrowser, this);
    m_downloads = new TPageDownloads(m_webBrowser, this);
    m_print = new TPagePrint(m_webBrowser, this);
    m_menu = new TPageMenu(m_webBrowser, m_downloads, m_print, this);
    connect(m_print, &TPagePrint::message, this, &TBrowserPane::ShowStatusMessage);
    connect(m_downloads, &TPageDownloads::message, this, &TBrowserPane::ShowStatusMessage);
    connect(m_menu, &TPageMenu::message, this, &TBrowserPane::ShowStatusMessage);

    connect(m_webBrowser, &TWb2::BeforeNavigate, this, &TBrowserPane::WebBrowserBeforeNavigate);
    connect(m_webBrowser, &TWb2::NavigateComplete, this, &TBrowserPane::WebBrowserNavigateComplete);
    connect(m_webBrowser, &TWb2::DocumentShown, this, &TBrowserPane::documentShown);
    connect(m_webBrowser, &TWb2::TitleChange, this, &TBrowserPane::WebBrowserTitleChange);
    connect(m_webBrowser, &TWb2::StatusTextChange, this, &TBrowserPane::WebBrowserStatusTextChange);
    connect(m_webBrowser, &TWb2::CommandStateChange, this, &TBrowserPane::WebBrowserCommandStateChange);
    connect(m_webBrowser, &TWb2::DownloadBegin, this, &TBrowserPane::WebBrowserDownloadBegin);
}

void TBrowserPane::SetEmptyFace(QWidget *face)
{
    if (!face || face == m_emptyFace)
        return;
    QWidget *old = m_emptyFace;
    face->setParent(m_viewerPane);
    m_stack->addWidget(face);
    m_emptyFace = face;
    if (!m_documentOpened)
        bringToFront(face);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
}

bool TBrowserPane::BrowserInFront() const
{
    return m_stack->currentWidget() == m_webBrowser;
}

void TBrowserPane::bringToFront(QWidget *widget)
{
    m_stack->setCurrentWidget(widget);
}

bool TBrowserPane::OpenDocument(const QString &address)
{
    QString path;
    QString anchor;
    if (!SplitDocumentAddress(address, &path, &anchor))
        return false;
    path = QFileInfo(path).absoluteFilePath();
    // Should the engine not show it (a PDF), the desktop will.
    m_downloads->ExpectDocument(path);
    m_webBrowser->NavigateFile(path, anchor);
    m_documentOpened = true;
    bringToFront(m_webBrowser);
    return true;
}

QString TBrowserPane::CurrentAddress() const
{
    return m_webBrowser->LocationURL();
}

void TBrowserPane::SetOffline(bool on)
{
    if (on == m_offline && !m_applyingSettings)
        return;
    m_offline = on;
    m_webBrowser->SetOffline(on);
}

void TBrowserPane::SetSilent(bool on)
{
    if (on == m_silent && !m_applyingSettings)
        return;
    m_silent = on;
    m_webBrowser->SetSilent(on);
}

void TBrowserPane::UpdateCaption(const QString &title)
{
    m_documentTitle = title;
    Q_EMIT captionChanged(Caption());
}

QString TBrowserPane::Caption() const
{
    if (m_documentTitle.isEmpty())
        return ApplicationTitle();
    // A title made of a file name may hold a newline or a kept byte.
    return QStringLiteral("%1 - %2").arg(VisibleName(m_documentTitle), ApplicationTitle());
}

int TBrowserPane::GetZoom() const
{
    return m_webBrowser->GetZoom();
}

void TBrowserPane::SetZoom(int step)
{
    if (!m_applyingSettings && step == GetZoom())
        return;
    if (step > 4)
        step = 0;
    else if (step < 0)
        step = 4;
    m_webBrowser->SetZoom(step);
}

void TBrowserPane::StepFontSize(bool down)
{
    SetZoom(GetZoom() + (down ? -1 : 1));
}

// Unlike the button, the keys stop at the ends instead of going round.
void TBrowserPane::zoomIn()
{
    if (GetZoom() < 4)
        SetZoom(GetZoom() + 1);
}

void TBrowserPane::zoomOut()
{
    if (GetZoom() > 0)
        SetZoom(GetZoom() - 1);
}

void TBrowserPane::zoomReset()
{
    SetZoom(2); // 100 %
}

void TBrowserPane::ShowFindDialog()
{
    if (m_webBrowser->HasDocument())
        m_find->ShowDialog();
}

void TBrowserPane::findNext()
{
    if (m_webBrowser->HasDocument())
        m_find->FindAgain(false);
}

void TBrowserPane::findPrevious()
{
    if (m_webBrowser->HasDocument())
        m_find->FindAgain(true);
}

void TBrowserPane::FindText(const QString &text)
{
    m_find->Find(text, false, false);
}

bool TBrowserPane::OwnsWindow(const QWidget *window) const
{
    return m_find->IsDialog(window);
}

void TBrowserPane::ShowStatusMessage(const QString &text)
{
    WebBrowserStatusTextChange(text);
}

void TBrowserPane::SetRunPolicy(std::function<bool(const QString &path)> policy)
{
    m_downloads->SetRunPolicy(std::move(policy));
}

void TBrowserPane::WebBrowserBeforeNavigate(const QString &address, bool *cancel, bool isMainFrame,
                                            QWebEnginePage::NavigationType navigationType, bool userInitiated)
{
    Q_EMIT beforeNavigate(address, cancel, isMainFrame, navigationType, userInitiated);
    // A document the user chose by a link, that the engine may not show.
    if (!*cancel && isMainFrame && userInitiated)
        m_downloads->ExpectDocument(address);
}

void TBrowserPane::CopySelection()
{
    if (m_webBrowser->HasDocument())
        m_webBrowser->Copy();
}

void TBrowserPane::PrintPage()
{
    if (m_webBrowser->HasDocument())
        m_print->Print();
}

void TBrowserPane::SaveAsPdf()
{
    if (m_webBrowser->HasDocument())
        m_print->SaveAsPdf();
}

void TBrowserPane::WebBrowserNavigateComplete(const QString &address)
{
    m_lastAddress = address;
    // A title made of the address may have come before the address was known.
    if (!m_engineTitle.isEmpty())
        UpdateCaption(shownTitle(m_engineTitle));
    Q_EMIT navigateCompleted(address);
}

void TBrowserPane::WebBrowserTitleChange(const QString &title)
{
    m_engineTitle = title;
    UpdateCaption(shownTitle(title));
}

// A page without a title gets one the engine makes of its address: the file
// name percent-encoded ('a=b%2523c.htm' for 'a=b%23c.htm'), the anchor after
// it, or the whole address. The caption shows the name as it is on disk.
QString TBrowserPane::shownTitle(const QString &title) const
{
    const QString address = m_webBrowser->LocationURL();
    if (title.isEmpty() || !address.startsWith(QLatin1Char('/')))
        return title;
    const QString document = DocumentOf(address);
    const QString name = FileNameOfPath(document);
    const QString anchor = address.mid(document.size()); // "#..." or empty
    const QString decoded = QUrl::fromPercentEncoding(title.toUtf8());
    for (const QString &form : {name, document}) {
        for (const QString &shown : {form, form + anchor}) {
            if (decoded == shown
                || (form == document && decoded.endsWith(shown)
                    && decoded.left(decoded.size() - shown.size()).contains(QLatin1String("://"))))
                return name;
        }
    }
    return title;
}

void TBrowserPane::WebBrowserStatusTextChange(const QString &text)
{
    // Names come from pages: a direction override must not make them read
    // as something else.
    m_statusText = VisibleText(text);
    Q_EMIT statusTextChanged(m_statusText);
}

void TBrowserPane::WebBrowserCommandStateChange(int command, bool enable)
{
    switch (command) {
    case TWb2::cmdAll: {
        const bool hasDocument = !m_webBrowser->LocationURL().isEmpty();
        m_refreshAction->setEnabled(hasDocument);
        m_fontSizeAction->setEnabled(hasDocument);
        m_findAction->setEnabled(hasDocument);
        break;
    }
    case TWb2::cmdForward: m_forwardAction->setEnabled(enable); break;
    case TWb2::cmdBack: m_backAction->setEnabled(enable); break;
    default: break;
    }
}

void TBrowserPane::WebBrowserDownloadBegin()
{}

void TBrowserPane::BackBtnClick()
{
    m_webBrowser->GoBack();
}
void TBrowserPane::ForwardBtnClick()
{
    m_webBrowser->GoForward();
}
void TBrowserPane::RefreshBtnClick()
{
    m_webBrowser->Refresh();
}

void TBrowserPane::FontSizeBtnClick()
{
    StepFontSize(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

void TBrowserPane::FindBtnClick()
{
    ShowFindDialog();
}
