#include "app/BrowserPane.h"

#include "app/Common.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStackedLayout>
#include <QWidget>

namespace {

// The document and anchor of an address. The usual cut is at the first "#";
// a name that itself holds "#" would never open that way, so when the cut names
// no file, the whole address, then each longer prefix ending before a "#", is
// tried as the file and what follows as the anchor.
bool splitDocumentAddress(const QString &address, QString *path, QString *anchor)
{
    const QString file = AddressFile(address);
    if (!file.isEmpty() && IsExistingFile(file)) {
        *path = file;
        *anchor = AddressAnchor(address);
        return true;
    }
    if (IsExistingFile(address)) {
        *path = address;
        anchor->clear();
        return true;
    }
    for (qsizetype cut = address.lastIndexOf(QLatin1Char('#')); cut > 0;
         cut = address.lastIndexOf(QLatin1Char('#'), cut - 1)) {
        qsizetype end = cut;
        while (end > 0 && address.at(end - 1) == QLatin1Char('#'))
            --end;             // a run of "#" is one cut
        const QString candidate = address.left(end);
        if (!candidate.isEmpty() && IsExistingFile(candidate)) {
            *path = candidate;
            *anchor = AddressFile(address.mid(end)); // first field after the "#" run
            return true;
        }
        if (end == 0)
            break;
        cut = end;
    }
    return false;
}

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

    m_backAction = makeAction(this, "BackBtn", QStringLiteral("Back"), "go-previous");
    m_forwardAction = makeAction(this, "ForwardBtn", QStringLiteral("Forward"), "go-next");
    m_refreshAction = makeAction(this, "RefreshBtn", QStringLiteral("Refresh"), "view-refresh");
    m_fontSizeAction =
        makeAction(this, "FontSizeBtn", QStringLiteral("Font Size"), "format-font-size-more");
    m_findAction = makeAction(this, "FindBtn", QStringLiteral("Find"), "edit-find");
    connect(m_backAction, &QAction::triggered, this, &TBrowserPane::BackBtnClick);
    connect(m_forwardAction, &QAction::triggered, this, &TBrowserPane::ForwardBtnClick);
    connect(m_refreshAction, &QAction::triggered, this, &TBrowserPane::RefreshBtnClick);
    connect(m_fontSizeAction, &QAction::triggered, this, &TBrowserPane::FontSizeBtnClick);
    connect(m_findAction, &QAction::triggered, this, &TBrowserPane::FindBtnClick);

    connect(m_webBrowser, &TWb2::BeforeNavigate, this, &TBrowserPane::beforeNavigate);
    connect(m_webBrowser, &TWb2::NavigateComplete, this,
            &TBrowserPane::WebBrowserNavigateComplete);
    connect(m_webBrowser, &TWb2::TitleChange, this, &TBrowserPane::WebBrowserTitleChange);
    connect(m_webBrowser, &TWb2::StatusTextChange, this,
            &TBrowserPane::WebBrowserStatusTextChange);
    connect(m_webBrowser, &TWb2::CommandStateChange, this,
            &TBrowserPane::WebBrowserCommandStateChange);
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
    if (!splitDocumentAddress(address, &path, &anchor))
        return false;
    m_webBrowser->NavigateFile(QFileInfo(path).absoluteFilePath(), anchor);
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
    return QStringLiteral("%1 - %2").arg(m_documentTitle, ApplicationTitle());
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

void TBrowserPane::ShowFindDialog()
{
    if (m_webBrowser->HasDocument())
        m_webBrowser->ShowFind();
}

void TBrowserPane::CopySelection()
{
    if (m_webBrowser->HasDocument())
        m_webBrowser->Copy();
}

void TBrowserPane::WebBrowserNavigateComplete(const QString &address)
{
    m_lastAddress = address;
    Q_EMIT navigateCompleted(address);
}

void TBrowserPane::WebBrowserTitleChange(const QString &title)
{
    UpdateCaption(title);
}

void TBrowserPane::WebBrowserStatusTextChange(const QString &text)
{
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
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
    case TWb2::cmdForward:
        m_forwardAction->setEnabled(enable);
        break;
    case TWb2::cmdBack:
        m_backAction->setEnabled(enable);
        break;
    default:
        break;
    }
}

void TBrowserPane::WebBrowserDownloadBegin() {}

void TBrowserPane::BackBtnClick() { m_webBrowser->GoBack(); }
void TBrowserPane::ForwardBtnClick() { m_webBrowser->GoForward(); }
void TBrowserPane::RefreshBtnClick() { m_webBrowser->Refresh(); }

void TBrowserPane::FontSizeBtnClick()
{
    StepFontSize(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

void TBrowserPane::FindBtnClick()
{
    ShowFindDialog();
}
