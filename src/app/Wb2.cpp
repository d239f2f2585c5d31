#include "app/Wb2.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWheelEvent>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <cmath>
#include <memory>

namespace {

constexpr const char PhoneScheme[] = "phone";

// Runs in every frame, in a world of its own that page scripts cannot reach. The
// engine hands navigations over as QUrl, which rewrites a numeric host
// ("phone://0123" becomes "phone://0.0.0.83"), so the href of a phone link the
// user activates is noted here as the page wrote it and fetched once the
// navigation arrives. Keyboard activation of a link dispatches a trusted click.
constexpr const char PhoneLinkScript[] = R"JS(
(function () {
    'use strict';
    var noted = null;
    window.pagelensNotePhoneLink = function (raw, href) {
        noted = { raw: raw, href: href, time: performance.now() };
    };
    window.pagelensTakePhoneLink = function () {
        var link = noted;
        noted = null;
        return link ? [link.raw, link.href, performance.now() - link.time] : null;
    };
    function linkOf(event) {
        var path = event.composedPath();
        for (var i = 0; i < path.length; ++i) {
            var node = path[i];
            if (node.nodeType === 1 && (node.localName === 'a' || node.localName === 'area')
                    && node.hasAttribute('href'))
                return node;
        }
        return null;
    }
    function note(event) {
        if (!event.isTrusted)
            return;
        var link = linkOf(event);
        if (!link)
            return;
        // As the address parser does: no blanks or controls at either end.
        var raw = link.getAttribute('href').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');
        if (!/^phone:/i.test(raw))
            return;
        // Only the main frame is asked; a frame of the same origin tells it.
        var keeper = window;
        try {
            if (window.top !== window && typeof window.top.pagelensNotePhoneLink === 'function')
                keeper = window.top;
        } catch (e) {
        }
        keeper.pagelensNotePhoneLink(raw, String(link.href));
    }
    window.addEventListener('click', note, true);
    window.addEventListener('auxclick', note, true);
})();
)JS";


bool isLocalScheme(const QString &scheme)
{
    return scheme == QLatin1String("file") || scheme == QLatin1String("data")
        || scheme == QLatin1String("blob") || scheme == QLatin1String("qrc")
        || scheme == QLatin1String("about");
}

// Canonical paths, so neither ".." nor a symbolic link leads out of the folder.
bool isInsideFolderOf(const QString &target, const QString &pagePath)
{
    const QString folder = QFileInfo(pagePath).absoluteDir().canonicalPath();
    const QString file = QFileInfo(target).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty())
        return false;
    if (file == folder)
        return true;
    return file.startsWith(folder.endsWith(QLatin1Char('/')) ? folder
                                                             : folder + QLatin1Char('/'));
}

} // namespace

// Offline refuses everything that would leave the machine; local pages may not
// read files outside their own folder tree, nor any remote resource, by script.
class TWb2Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    std::atomic<bool> offline{false};

    void setPageUrl(const QUrl &url)
    {
        QMutexLocker lock(&m_mutex);
        m_pageUrl = url;
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const bool local = isLocalScheme(url.scheme().toLower());
        if (offline && !local) {
            info.block(true);
            return;
        }
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeXhr)
            return;
        QUrl page = info.firstPartyUrl();
        if (!page.isValid() || page.isEmpty()) {
            QMutexLocker lock(&m_mutex);
            page = m_pageUrl;
        }
        if (!page.isLocalFile())
            return;               // remote pages keep the web's own rules
        if (url.isLocalFile()) {
            if (!isInsideFolderOf(url.toLocalFile(), page.toLocalFile()))
                info.block(true);
        } else if (!local) {
            info.block(true);
        }
    }

private:
    QMutex m_mutex;
    QUrl m_pageUrl;
};


class TWb2Page : public QWebEnginePage
{
public:
    TWb2Page(QWebEngineProfile *profile, TWb2 *view) : QWebEnginePage(profile, view), m_view(view)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_view->pageAcceptsNavigation(url, type, isMainFrame);
    }

    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        if (!m_view->Silent())
            QWebEnginePage::javaScriptAlert(origin, msg);
    }

    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        return !m_view->Silent() && QWebEnginePage::javaScriptConfirm(origin, msg);
    }

    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue,
                          QString *result) override
    {
        return !m_view->Silent()
            && QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
    }

private:
    TWb2 *m_view;
};

namespace {

// The control's own log-in dialog; the engine waits for it.
void askForCredentials(QWidget *parent, const QString &where, QAuthenticator *auth)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Authentication required"));
    auto *form = new QFormLayout(&dialog);
    auto *info = new QLabel(QStringLiteral("%1 asks for a user name and password.").arg(where));
    info->setWordWrap(true);
    form->addRow(info);
    if (!auth->realm().isEmpty())
        form->addRow(QStringLiteral("Realm:"), new QLabel(auth->realm().toHtmlEscaped()));
    auto *user = new QLineEdit;
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("User name:"), user);
    form->addRow(QStringLiteral("Password:"), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() == QDialog::Accepted) {
        auth->setUser(user->text());
        auth->setPassword(password->text());
    } else {
        *auth = QAuthenticator();  // a null authenticator cancels the request
    }
}

} // namespace

TWb2::TWb2(QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("WebBrowser"));

    // A private, memory-only profile: nothing is shared between instances or runs.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);

    m_interceptor = new TWb2Interceptor(m_profile);
    m_profile->setUrlRequestInterceptor(m_interceptor);

    m_page = new TWb2Page(m_profile, this);
    setPage(m_page);

    QWebEngineScript phoneLinks;
    phoneLinks.setName(QStringLiteral("pagelens-phone-links"));
    phoneLinks.setSourceCode(QString::fromUtf8(PhoneLinkScript));
    phoneLinks.setInjectionPoint(QWebEngineScript::DocumentCreation);
    phoneLinks.setWorldId(QWebEngineScript::ApplicationWorld);
    phoneLinks.setRunsOnSubFrames(true);
    m_page->scripts().insert(phoneLinks);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &TWb2::pageLoadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &TWb2::pageRequestsWindow);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        m_interceptor->setPageUrl(url);
        // An anchor moves within the document without a load: the history
        // has changed all the same.
        if (m_hasDocument)
            reportHistory();
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, &TWb2::TitleChange);
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString &link) {
        Q_EMIT StatusTextChange(link.isEmpty() ? QString() : AddressOfUrl(QUrl(link)));
    });
    connect(m_page, &QWebEnginePage::certificateError, this,
            [this](QWebEngineCertificateError error) {
                if (m_silent || !error.isOverridable()) {
                    error.rejectCertificate();
                    return;
                }
                error.defer();
                auto *box = new QMessageBox(
                    QMessageBox::Warning, QStringLiteral("Certificate error"),
                    QStringLiteral("The certificate of %1 is not valid:\n%2\n\nContinue anyway?")
                        .arg(error.url().host(), error.description()),
                    QMessageBox::Yes | QMessageBox::No, this);
                box->setDefaultButton(QMessageBox::No);
                box->setAttribute(Qt::WA_DeleteOnClose);
                connect(box, &QMessageBox::finished, this, [error](int result) mutable {
                    if (result == QMessageBox::Yes)
                        error.acceptCertificate();
                    else
                        error.rejectCertificate();
                });
                box->open();
            });
    connect(m_page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *auth) {
                if (m_silent)
                    *auth = QAuthenticator();
                else
                    askForCredentials(this, url.host(), auth);
            });
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *auth, const QString &proxyHost) {
                if (m_silent)
                    *auth = QAuthenticator();
                else
                    askForCredentials(this, proxyHost, auth);
            });

    for (QObject *child : children())
        watchInputOf(child);
}

TWb2::~TWb2()
{
    m_closing = true;
    // The page must go before its profile, or the engine is left with a dangling page.
    delete m_page;
    m_page = nullptr;
    delete m_profile;
}

bool TWb2::IsInstalled()
{
    QStringList candidates;
    const QString fromEnv = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!fromEnv.isEmpty()) {
        candidates << fromEnv;
    } else {
        const QString name = QStringLiteral("/QtWebEngineProcess");
        candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name;
        if (QCoreApplication::instance())
            candidates << QCoreApplication::applicationDirPath() + name;
    }
    for (const QString &path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return true;
    }
    return false;
}

QString TWb2::NotInstalledMessage()
{
    return QStringLiteral("Pagelens requires installed Qt WebEngine 6.4 or later.");
}

QString TWb2::AddressOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return url.toString();
    QString address = url.toLocalFile();
    if (url.hasFragment())
        address += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    return address;
}

QUrl TWb2::UrlOfFile(const QString &path, const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor, QUrl::DecodedMode);
    return url;
}

void TWb2::Navigate(const QString &address)
{
    if (address.startsWith(QLatin1Char('/'))) {
        const QFileInfo whole(address);
        if (whole.isFile() || !address.contains(QLatin1Char('#'))) {
            NavigateFile(address);
            return;
        }
        const qsizetype cut = address.indexOf(QLatin1Char('#'));
        QString anchor = address.mid(cut + 1);
        anchor = anchor.left(anchor.indexOf(QLatin1Char('#')));
        NavigateFile(address.left(cut), anchor);
        return;
    }
    m_page->load(QUrl(address));
}

void TWb2::NavigateFile(const QString &path, const QString &anchor)
{
    m_page->load(UrlOfFile(QFileInfo(path).absoluteFilePath(), anchor));
}

void TWb2::GoBack() { m_page->triggerAction(QWebEnginePage::Back); }
void TWb2::GoForward() { m_page->triggerAction(QWebEnginePage::Forward); }
void TWb2::Refresh() { m_page->triggerAction(QWebEnginePage::Reload); }

QString TWb2::LocationURL() const
{
    if (!m_hasDocument)
        return QString();
    return AddressOfUrl(m_page->url());
}

int TWb2::GetZoom() const
{
    if (!m_hasDocument)
        return DefaultZoomStep;
    const double factor = m_page->zoomFactor();
    int best = 0;
    for (int step = 1; step < 5; ++step) {
        if (std::abs(ZoomFactors[step] - factor) < std::abs(ZoomFactors[best] - factor))
            best = step;
    }
    return best;
}

void TWb2::SetZoom(int step)
{
    if (!m_hasDocument)
        return;
    m_page->setZoomFactor(ZoomFactors[qBound(0, step, 4)]);
}

void TWb2::Copy() { m_page->triggerAction(QWebEnginePage::Copy); }

void TWb2::OpenLink(const QUrl &url)
{
    // What a new window may not open here (see pageRequestsWindow) this may not either.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isEmpty() || scheme == QLatin1String("about")
        || scheme == QLatin1String("javascript") || scheme == QLatin1String("data")
        || !navigationAllowed(url, QWebEnginePage::NavigationTypeLinkClicked, true, true))
        return;
    m_windowLoad = url;
    m_page->load(url);
}

void TWb2::SetOffline(bool on)
{
    m_offline = on;
    m_interceptor->offline = on;
}

void TWb2::SetSilent(bool on) { m_silent = on; }

qint64 TWb2::MsSinceUserInput() const
{
    return m_lastUserInput.isValid() ? m_lastUserInput.elapsed() : -1;
}

bool TWb2::UserInputIsRecent() const
{
    const qint64 ms = MsSinceUserInput();
    return ms >= 0 && ms <= UserInputWindowMs;
}

bool TWb2::pageAcceptsNavigation(const QUrl &url, QWebEnginePage::NavigationType type,
                                 bool isMainFrame)
{
    if (m_windowLoad.isValid() && type == QWebEnginePage::NavigationTypeTyped && isMainFrame) {
        // The load of a window's document, already passed as the link it came from.
        const bool same = url == m_windowLoad;
        m_windowLoad = QUrl();
        if (same)
            return true;
    }
    bool byPage = type == QWebEnginePage::NavigationTypeLinkClicked
               || type == QWebEnginePage::NavigationTypeFormSubmitted
               || type == QWebEnginePage::NavigationTypeOther;
    return navigationAllowed(url, type, isMainFrame, byPage && UserInputIsRecent());
}

bool TWb2::navigationAllowed(const QUrl &url, QWebEnginePage::NavigationType type,
                             bool isMainFrame, bool userInitiated)
{
    // "phone:" links go to the dialling service from the program itself; the
    // engine would hand them to the desktop a second time. (A scheme handler
    // cannot do this: installing one makes the engine parse "phone://0123" as
    // a host.) So they are always refused and the document stays.
    if (url.scheme().compare(QLatin1String(PhoneScheme), Qt::CaseInsensitive) == 0) {
        reportPhoneNavigation(url, type, isMainFrame, userInitiated);
        return false;
    }
    bool cancel = false;
    Q_EMIT BeforeNavigate(AddressOfUrl(url), &cancel, isMainFrame, type, userInitiated);
    return !cancel;
}

namespace {

// The text the user reads in the page: escapes decoded, unless that would make
// controls or broken characters out of them.
QString shownAddress(const QString &raw)
{
    const QString decoded = QUrl::fromPercentEncoding(raw.toUtf8());
    for (const QChar c : decoded) {
        const bool unreadable = c.category() == QChar::Other_Control
                             || c == QChar::ReplacementCharacter;
        if (unreadable && !raw.contains(c))
            return raw;
    }
    return decoded;
}

// Whether the href the page script saw is the target the engine navigates to.
bool sameTarget(const QUrl &seen, const QUrl &target)
{
    if (seen.isValid() != target.isValid())
        return false;
    if (!seen.isValid())   // the message holds the text that failed to parse
        return seen.errorString() == target.errorString();
    return seen == target;
}

} // namespace

void TWb2::reportPhoneNavigation(const QUrl &url, QWebEnginePage::NavigationType type,
                                 bool isMainFrame, bool userInitiated)
{
    auto report = [this, type, isMainFrame](const QString &address, bool user) {
        bool cancel = false;   // refused in any case
        Q_EMIT BeforeNavigate(address, &cancel, isMainFrame, type, user);
    };
    if (!userInitiated) {
        report(AddressOfUrl(url), false);
        return;
    }
    // Ask the page's link world for the href the user activated; whichever comes
    // first, the answer or the end of the input window, reports the navigation.
    // Without a real activation of that very link it is not the user's: a script
    // may follow a phone link during the user's click on something else, and its
    // number would be the engine's rewritten one.
    auto reported = std::make_shared<bool>(false);
    QPointer<TWb2> self(this);
    auto once = [self, reported, report](const QString &address, bool user) {
        if (*reported || !self || self->m_closing)
            return;
        *reported = true;
        report(address, user);
    };
    m_page->runJavaScript(
        QStringLiteral("typeof pagelensTakePhoneLink === 'function' ? pagelensTakePhoneLink() : null"),
        QWebEngineScript::ApplicationWorld, [once, url](const QVariant &answer) {
            const QVariantList noted = answer.toList();
            if (noted.size() == 3) {
                const double age = noted.at(2).toDouble();
                if (age >= 0 && age <= UserInputWindowMs
                    && sameTarget(QUrl(noted.at(1).toString()), url)) {
                    once(shownAddress(noted.at(0).toString()), true);
                    return;
                }
            }
            once(AddressOfUrl(url), false);
        });
    QTimer::singleShot(UserInputWindowMs, this, [once, url] { once(AddressOfUrl(url), false); });
}

void TWb2::pageRequestsWindow(QWebEngineNewWindowRequest &request)
{
    // A viewer has one pane: a link's new window opens its document here, through
    // the same before-navigate as any link, and only at the user's own click.
    // Left unhandled, the request falls to createWindow(), which opens nothing.
    const QUrl url = request.requestedUrl();
    const QString scheme = url.scheme().toLower();
    if (!request.isUserInitiated() || !UserInputIsRecent() || !url.isValid() || url.isEmpty()
        || scheme == QLatin1String("about") || scheme == QLatin1String("javascript")
        || scheme == QLatin1String("data"))
        return;
    if (!navigationAllowed(url, QWebEnginePage::NavigationTypeLinkClicked, true, true))
        return;
    m_windowLoad = url;
    m_page->load(url);
}

QWebEngineView *TWb2::createWindow(QWebEnginePage::WebWindowType)
{
    return nullptr;
}

void TWb2::pageLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        Q_EMIT DownloadBegin();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (!info.isErrorPage())
            return;           // refused or aborted: the old document stays
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    }
    m_hasDocument = true;
    Q_EMIT NavigateComplete(AddressOfUrl(m_page->url()));
    Q_EMIT CommandStateChange(cmdAll, true);
    reportHistory();
}

void TWb2::reportHistory()
{
    Q_EMIT CommandStateChange(cmdBack, m_page->history()->canGoBack());
    Q_EMIT CommandStateChange(cmdForward, m_page->history()->canGoForward());
}

void TWb2::watchInputOf(QObject *child)
{
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool TWb2::event(QEvent *event)
{
    if (event->type() == QEvent::ChildAdded)
        watchInputOf(static_cast<QChildEvent *>(event)->child());
    return QWebEngineView::event(event);
}

bool TWb2::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->isWindow())      // own dialogs are not the page
        return QWebEngineView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        m_lastUserInput.start();
        break;
    case QEvent::Wheel: {
        // Ctrl+wheel steps through the text sizes, as the keys do, instead
        // of the engine's own finer zoom levels.
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            break;
        m_wheelZoom += wheel->angleDelta().y();
        for (; m_wheelZoom >= QWheelEvent::DefaultDeltasPerStep; m_wheelZoom -= QWheelEvent::DefaultDeltasPerStep)
            SetZoom(GetZoom() + 1);
        for (; m_wheelZoom <= -QWheelEvent::DefaultDeltasPerStep; m_wheelZoom += QWheelEvent::DefaultDeltasPerStep)
            SetZoom(GetZoom() - 1);
        return true;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
