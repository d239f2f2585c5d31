// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/Wb2.h"

#include "framework/DesktopOpen.h"
#include "framework/LinkText.h"
#include "web/LocalScheme.h"
#include "web/RequestGuard.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr const char PhoneScheme[] = "phone";

// Runs in every frame, in a world of its own that page scripts cannot reach,
// and tells the view which link the user activated: a trusted press (mouse or
// Enter) and the trusted click that follows on the same link, whose href the
// page has not changed in between. The note goes out as a console message that
// carries this view's secret, which arrives before the navigation the click
// starts. Keyboard activation of a link dispatches a trusted click too. Enter
// counts only on a link the user focused, by pressing on it or by Tab: a
// page's focus() moves the focus the same way, so a focus that comes at any
// other moment is the page's. The main frame's note "document" says that a
// new document stands there, before any of its scripts run.
constexpr const char LinkWorldScript[] = R"JS(
(function () {
    'use strict';
    var marker = '@MARKER@';
    var pressed = null;
    var focusedByUser = null; // the link the user's press or Tab put the focus on
    var pointed = null;       // the link under a press, while its focus may follow
    var tabbing = false;      // while a Tab moves the focus
    if (window === window.top)
        console.log(marker + JSON.stringify(['document', location.href]));
    function linkIn(path) {
        for (var i = 0; i < path.length; ++i) {
            var node = path[i];
            if (node.nodeType === 1 && (node.localName === 'a' || node.localName === 'area')
                    && node.hasAttribute('href'))
                return node;
        }
        return null;
    }
    function press(event) {
        if (!event.isTrusted)
            return;
        var link = linkIn(event.composedPath());
        if (event.type === 'keydown' && link !== focusedByUser)
            link = null;
        pressed = link ? { link: link, href: String(link.href) } : null;
    }
    function activate(event) {
        if (!event.isTrusted || (event.type === 'auxclick' && event.button !== 1))
            return;
        var was = pressed;
        pressed = null;
        var link = linkIn(event.composedPath());
        if (!link || !was || was.link !== link || String(link.href) !== was.href)
            return;
        // As the address parser does: no blanks or controls at either end.
        var raw = link.getAttribute('href').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');
        console.log(marker + JSON.stringify([raw, was.href]));
    }
    function soon(f) {
        setTimeout(f, 0);
    }
    // Focus events tell a move of the focus, the user's or a script's: only
    // one that comes within the press on that link, or within a Tab before
    // the key is let go, is the user's.
    window.addEventListener('mousedown', function (event) {
        if (event.isTrusted) {
            pointed = linkIn(event.composedPath());
            focusedByUser = pointed;
            soon(function () { pointed = null; });
        }
        press(event);
    }, true);
    window.addEventListener('keydown', function (event) {
        if (event.isTrusted && event.key === 'Tab') {
            tabbing = true;
            soon(function () { tabbing = false; });
        }
        if (event.key === 'Enter')
            press(event);
    }, true);
    window.addEventListener('keyup', function () {
        tabbing = false;
    }, true);
    window.addEventListener('focusin', function (event) {
        var link = linkIn(event.composedPath());
        focusedByUser = event.isTrusted && link && (tabbing || link === pointed) ? link : null;
    }, true);
    window.addEventListener('click', activate, true);
    window.addEventListener('auxclick', activate, true);
})();
)JS";

// Pages get no WebRTC: a peer connection reaches relays over TCP past every
// request rule, and gathering joins the network's multicast group. Removed
// in every frame before the page's scripts run.
constexpr const char NoPeerConnectionsScript[] = R"JS(
(function () {
    'use strict';
    var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel', 'RTCSessionDescription',
        'RTCIceCandidate', 'RTCRtpSender', 'RTCRtpReceiver', 'RTCRtpTransceiver', 'RTCDtlsTransport',
        'RTCIceTransport', 'RTCSctpTransport', 'RTCCertificate', 'RTCDTMFSender', 'RTCStatsReport',
        'RTCPeerConnectionIceEvent', 'RTCPeerConnectionIceErrorEvent', 'RTCTrackEvent',
        'RTCDataChannelEvent', 'RTCDTMFToneChangeEvent', 'RTCError', 'RTCErrorEvent',
        'RTCEncodedAudioFrame', 'RTCEncodedVideoFrame'];
    function strip(w) {
        for (var i = 0; i < names.length; ++i) {
            try {
                delete w[names[i]];
            } catch (e) {
            }
        }
    }
    strip(window);
    // A frame that no load has filled (made by a script, about:blank) gets no
    // injection of its own: its window is cleaned from here as it comes. The
    // engine loads such a frame's blank document within the insertion itself,
    // so its load event, seen here on the way down, comes before the page's
    // script can reach into it. No mutation events: listening to every
    // inserted node slows the parsing of a big page by half.
    var lengthOf = Object.getOwnPropertyDescriptor(window, 'length').get;
    function sweep() {
        var count = lengthOf.call(window);
        for (var i = 0; i < count; ++i) {
            try {
                strip(window[i]);
            } catch (e) {
            }
        }
    }
    document.addEventListener('load', sweep, true);
})();
)JS";

// The engine's fetch() knows no scheme of an application's own, and
// documentation search pages fetch their result pages for summaries. In the
// page's own world, fetch() of a local file is made an XMLHttpRequest, which
// the same rules govern: it adds nothing a page could not do itself.
constexpr const char LocalFetchScript[] = R"JS(
(function () {
    'use strict';
    var original = window.fetch;
    if (typeof original !== 'function' || location.protocol !== '@SCHEME@:')
        return;
    window.fetch = function (input, init) {
        var request;
        try {
            request = new Request(input, init);
        } catch (e) {
            return original.apply(this, arguments);
        }
        if (new URL(request.url).protocol !== '@SCHEME@:' || request.method !== 'GET')
            return original.apply(this, arguments);
        return new Promise(function (resolve, reject) {
            var x = new XMLHttpRequest();
            x.open('GET', request.url);
            x.responseType = 'arraybuffer';
            x.onload = function () {
                resolve(new Response(x.response, {
                    status: x.status, statusText: x.statusText,
                    headers: {'Content-Type': x.getResponseHeader('Content-Type') || ''}}));
            };
            x.onerror = function () { reject(new TypeError('Failed to fetch')); };
            x.send();
        });
    };
})();
)JS";

// The engine keeps no cookie for a scheme of an application's own (Qt 6.4), and
// documentation keeps settings in document.cookie (Doxygen its tree's width).
// In the page's own world, document.cookie of a local page is kept in the
// site's storage: session cookies in sessionStorage, the others in
// localStorage until they expire. It adds nothing a page could not do itself.
constexpr const char LocalCookieScript[] = R"JS(
(function () {
    'use strict';
    if (location.protocol !== '@SCHEME@:')
        return;
    var key = 'pagelens.cookies';
    function stores() {
        try {
            return [window.sessionStorage, window.localStorage];
        } catch (e) {
            return [];
        }
    }
    function load(store) {
        try {
            return JSON.parse(store.getItem(key)) || {};
        } catch (e) {
            return {};
        }
    }
    function save(store, jar) {
        try {
            if (Object.keys(jar).length)
                store.setItem(key, JSON.stringify(jar));
            else
                store.removeItem(key);
        } catch (e) {
        }
    }
    Object.defineProperty(Document.prototype, 'cookie', {
        configurable: true,
        enumerable: true,
        get: function () {
            var now = Date.now(), all = {};
            stores().forEach(function (store) {
                var jar = load(store), changed = false;
                Object.keys(jar).forEach(function (name) {
                    if (jar[name].e && jar[name].e <= now) {
                        delete jar[name];
                        changed = true;
                    } else {
                        all[name] = jar[name].v;
                    }
                });
                if (changed)
                    save(store, jar);
            });
            return Object.keys(all).map(function (name) { return name ? name + '=' + all[name] : all[name]; }).join('; ');
        },
        set: function (text) {
            var parts = String(text).split(';');
            var first = parts.shift();
            var eq = first.indexOf('=');
            var name = (eq < 0 ? '' : first.slice(0, eq)).trim();
            var value = (eq < 0 ? first : first.slice(eq + 1)).trim();
            var expires = 0, now = Date.now();
            parts.forEach(function (part) {
                var at = part.indexOf('=');
                var attribute = (at < 0 ? part : part.slice(0, at)).trim().toLowerCase();
                var given = at < 0 ? '' : part.slice(at + 1).trim();
                if (attribute === 'max-age' && /^-?[0-9]+$/.test(given))
                    expires = Number(given) <= 0 ? -1 : now + Number(given) * 1000;
                else if (attribute === 'expires' && expires === 0 && !isNaN(Date.parse(given)))
                    expires = Date.parse(given) <= now ? -1 : Date.parse(given);
            });
            stores().forEach(function (store, persistent) {
                var jar = load(store);
                delete jar[name];
                if (expires >= 0 && (expires > 0) === Boolean(persistent))
                    jar[name] = {v: value, e: expires};
                save(store, jar);
            });
        }
    });
})();
)JS";

// Schemes the engine shows itself; anything else it would hand to the desktop.
bool engineShows(const QUrl &url)
{
    static const QStringList shown = {
        QString::fromLatin1(TLocalOrigins::Scheme),
        QStringLiteral("file"),
        QStringLiteral("http"),
        QStringLiteral("https"),
        QStringLiteral("data"),
        QStringLiteral("blob"),
        QStringLiteral("about"),
        QStringLiteral("qrc"),
        QStringLiteral("javascript"),
    };
    return shown.contains(url.scheme());
}

// The first profile starts the engine, which reads its switches from the
// environment then; they are set for that moment only, so that programs the
// user starts from here do not inherit them.
QWebEngineProfile *newProfile()
{
    static bool started = false;
    // On disk (the data and cache folders), so what sites store lasts.
    const QString name = QStringLiteral("sites");
    if (started)
        return new QWebEngineProfile(name);
    started = true;
    const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const bool had = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS");
    QByteArray flags = before;
    if (!flags.contains("--disable-reading-from-canvas"))
        flags += " --disable-reading-from-canvas";
    // No UDP for WebRTC: no STUN, no name lookups for it, no mDNS on the network.
    if (!flags.contains("--force-webrtc-ip-handling-policy"))
        flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    // Pictures are read back by no other way either: WebCodecs (VideoFrame,
    // ImageDecoder) copies a shown picture's pixels whatever canvas says.
    flags += " --disable-blink-features=WebCodecs,ImageDecoder,WebGL,WebGL2,WebGPU";
    // No mDNS responder, which joins the multicast group of every interface.
    static const QByteArray disable = "--disable-features=";
    const qsizetype features = flags.indexOf(disable);
    if (features < 0)
        flags += " " + disable + "WebRtcHideLocalIpsWithMdns";
    else
        flags.insert(features + disable.size(), "WebRtcHideLocalIpsWithMdns,");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    auto *profile = new QWebEngineProfile(name);
    if (had)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", before);
    else
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return profile;
}

// The folder of the profile's storage, kept apart from the secret.
QString storagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/QtWebEngine/sites");
}
QString forgetMarkPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/forget-sites");
}

} // namespace

class TWb2Page : public QWebEnginePage
{
public:
    TWb2Page(QWebEngineProfile *profile, TWb2 *view) : QWebEnginePage(profile, view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_view->pageAcceptsNavigation(url, type, isMainFrame);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (message.startsWith(m_view->m_activationMarker)) {
            const QJsonArray note =
                QJsonDocument::fromJson(message.mid(m_view->m_activationMarker.size()).toUtf8()).array();
            if (note.size() == 2 && note.at(0).toString() == QLatin1String("document"))
                Q_EMIT m_view->DocumentCreated(TWb2::AddressOfUrl(QUrl(note.at(1).toString())));
            else if (note.size() == 2)
                m_view->noteActivation(note.at(0).toString(), note.at(1).toString());
            return;
        }
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

    // The engine's own dialogs name the page by its internal address; these
    // name the document as the program does.
    void javaScriptAlert(const QUrl &, const QString &msg) override
    {
        if (!m_view->Silent())
            QMessageBox::information(m_view, caption(QCoreApplication::translate("TWb2", "Alert")),
                                     msg.toHtmlEscaped());
    }

    bool javaScriptConfirm(const QUrl &, const QString &msg) override
    {
        return !m_view->Silent()
               && QMessageBox::information(m_view, caption(QCoreApplication::translate("TWb2", "Confirm")),
                                           msg.toHtmlEscaped(), QMessageBox::Ok, QMessageBox::Cancel)
                      == QMessageBox::Ok;
    }

    bool javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result) override
    {
        if (m_view->Silent())
            return false;
        bool ok = false;
        *result = QInputDialog::getText(m_view, caption(QCoreApplication::translate("TWb2", "Prompt")),
                                        msg.toHtmlEscaped(), QLineEdit::Normal, defaultValue, &ok);
        return ok;
    }

private:
    QString caption(const QString &what) const
    {
        const QString address = m_view->LocationURL();
        return address.isEmpty() ? QCoreApplication::translate("TWb2", "JavaScript %1").arg(what)
                                 : QCoreApplication::translate("TWb2", "JavaScript %1 - %2").arg(what, address);
    }

    TWb2 *m_view;
};

namespace {

// The control's own log-in dialog; the engine waits for it.
void askForCredentials(QWidget *parent, const QString &where, QAuthenticator *auth)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("TWb2", "Authentication required"));
    auto *form = new QFormLayout(&dialog);
    auto *info = new QLabel(QCoreApplication::translate("TWb2", "%1 asks for a user name and password.").arg(where));
    info->setWordWrap(true);
    form->addRow(info);
    if (!auth->realm().isEmpty())
        form->addRow(QCoreApplication::translate("TWb2", "Realm:"), new QLabel(auth->realm().toHtmlEscaped()));
    auto *user = new QLineEdit;
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QCoreApplication::translate("TWb2", "User name:"), user);
    form->addRow(QCoreApplication::translate("TWb2", "Password:"), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() == QDialog::Accepted) {
        auth->setUser(user->text());
        auth->setPassword(password->text());
    } else {
        *auth = QAuthenticator(); // a null authenticator cancels the request
    }
}

} // namespace

// The engine's side of every view: one profile on disk, shared, with the local
// scheme's handler and the request guard. It goes with the last view.
struct TWb2::TContext
{
    TContext()
    {
        if (QFileInfo::exists(forgetMarkPath())) {
            // What sites stored is forgotten before the engine opens it again.
            QDir(storagePath()).removeRecursively();
            QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1String("/QtWebEngine/sites"))
                .removeRecursively();
            QFile::remove(forgetMarkPath());
        }
        origins = std::make_shared<TLocalOrigins>();
        profile = newProfile();
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        QWebEngineSettings *settings = profile->settings();
        // Local documents come through the local scheme, never as file: URLs.
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // WebGL reads a picture's pixels back whatever the canvas switch says.
        settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        // Every address the engine would hand to the desktop comes to
        // acceptNavigationRequest() first, which refuses it: the engine hands on
        // nothing by itself.
        settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);

        profile->installUrlSchemeHandler(TLocalOrigins::Scheme, new TLocalSchemeHandler(origins, profile));
        profile->installUrlSchemeHandler(PhoneScheme, new TNoLoadSchemeHandler(profile));
        guard = new TRequestGuard(origins, profile);
        profile->setUrlRequestInterceptor(guard);
        // Downloads are the browser pane's (TPageDownloads): a page's own are
        // refused, and one that no handler accepts is cancelled by the engine.
    }
    ~TContext() { delete profile; }

    std::shared_ptr<TLocalOrigins> origins;
    QWebEngineProfile *profile = nullptr;
    TRequestGuard *guard = nullptr;
    int offlineViews = 0; // the guard refuses the web while any view is offline
};

namespace {
std::weak_ptr<TWb2::TContext> sharedContext;
}

TWb2::TWb2(QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("WebBrowser"));
    PrepareEngine();

    m_context = sharedContext.lock();
    if (!m_context) {
        m_context = std::make_shared<TContext>();
        sharedContext = m_context;
    }
    m_origins = m_context->origins;
    m_profile = m_context->profile;
    m_guard = m_context->guard;

    m_page = new TWb2Page(m_profile, this);
    setPage(m_page);

    m_activationMarker = QStringLiteral("pagelens-activation %1 ")
                             .arg(QString::number(QRandomGenerator::system()->generate64(), 16)
                                  + QString::number(QRandomGenerator::system()->generate64(), 16));
    // Each before the page's own scripts, in every frame.
    auto addScript = [this](const QString &name, const QString &source, quint32 world) {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(true);
        m_page->scripts().insert(script);
    };
    const QLatin1String scheme(TLocalOrigins::Scheme);
    addScript(QStringLiteral("pagelens-link-world"),
              QString::fromUtf8(LinkWorldScript).replace(QLatin1String("@MARKER@"), m_activationMarker),
              QWebEngineScript::ApplicationWorld);
    addScript(QStringLiteral("pagelens-local-fetch"),
              QString::fromUtf8(LocalFetchScript).replace(QLatin1String("@SCHEME@"), scheme),
              QWebEngineScript::MainWorld);
    addScript(QStringLiteral("pagelens-local-cookie"),
              QString::fromUtf8(LocalCookieScript).replace(QLatin1String("@SCHEME@"), scheme),
              QWebEngineScript::MainWorld);
    addScript(QStringLiteral("pagelens-no-peer-connections"), QString::fromUtf8(NoPeerConnectionsScript),
              QWebEngineScript::MainWorld);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &TWb2::pageLoadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &TWb2::pageRequestsWindow);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        // The engine reports the new address when the load commits (a refused
        // load never does): a big page shows long before it has loaded.
        if (m_loading && !m_committed) {
            m_committed = true;
            m_hasDocument = true;
            m_documentUrl = documentOf(url);
            Q_EMIT CommandStateChange(cmdAll, true);
            Q_EMIT DocumentShown(AddressOfUrl(m_documentUrl));
            reportHistory();
            return;
        }
        // An anchor moves within the document without a load: the history
        // has changed all the same. history.pushState() changes the address
        // too, but the document stays the one loaded: only an anchor of it is
        // taken.
        if (!m_hasDocument)
            return;
        if (url.adjusted(QUrl::RemoveFragment) == m_documentUrl.adjusted(QUrl::RemoveFragment))
            m_documentUrl = url;
        reportHistory();
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        // Until a document names itself the engine gives its address: the
        // program sees the file's path (encoded, as the engine would show a
        // file: address), never the internal one.
        QUrl asUrl(title);
        if (!TLocalOrigins::IsLocalUrl(asUrl) && title == m_page->url().toString())
            asUrl = m_page->url();
        if (!TLocalOrigins::IsLocalUrl(asUrl)) {
            Q_EMIT TitleChange(title);
            return;
        }
        QString shown = asUrl.path(QUrl::FullyEncoded);
        if (asUrl.hasFragment())
            shown += QLatin1Char('#') + asUrl.fragment(QUrl::FullyEncoded);
        Q_EMIT TitleChange(shown);
    });
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString &link) {
        Q_EMIT StatusTextChange(link.isEmpty() ? QString() : AddressOfUrl(QUrl(link)));
    });
    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(m_page, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
        if (m_silent || !error.isOverridable()) {
            error.rejectCertificate();
            return;
        }
        error.defer();
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Certificate error"),
                                    tr("The certificate of %1 is not valid:\n%2\n\nContinue anyway?")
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
    connect(m_page, &QWebEnginePage::authenticationRequired, this, [this](const QUrl &url, QAuthenticator *auth) {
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
    // The page must go before its profile, or the engine is left with a dangling page.
    delete m_page;
    m_page = nullptr;
    if (m_offline)
        m_guard->SetOffline(--m_context->offlineViews > 0);
}

void TWb2::ForgetSiteData()
{
    // Every site gets a new origin now, and the old storage goes before the
    // engine opens it next time (its files are open while it runs).
    QFile::remove(TLocalOrigins::SiteSecretPath());
    const QByteArray secret = TLocalOrigins::StoredSiteSecret();
    QDir().mkpath(QFileInfo(forgetMarkPath()).absolutePath());
    QFile mark(forgetMarkPath());
    if (mark.open(QIODevice::WriteOnly))
        mark.close();
    if (const std::shared_ptr<TContext> context = sharedContext.lock()) {
        context->origins->SetSiteSecret(secret);
        context->profile->cookieStore()->deleteAllCookies();
        context->profile->clearHttpCache();
        context->profile->clearAllVisitedLinks();
    }
}

void TWb2::PrepareEngine()
{
    TLocalSchemeHandler::RegisterSchemes();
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

QString TWb2::OfflineRefusal(const QString &address)
{
    return tr("Offline mode is on: %1 was not opened").arg(address);
}

QString TWb2::NotInstalledMessage()
{
    return tr("Pagelens requires installed Qt WebEngine 6.4 or later.");
}

QString TWb2::AddressOfUrl(const QUrl &url)
{
    QString address;
    if (url.isLocalFile())
        address = url.toLocalFile();
    else if (TLocalOrigins::IsLocalUrl(url))
        address = TLocalOrigins::PathOfUrl(url);
    else
        return url.toString();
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
    const QUrl url(address);
    if (url.isLocalFile())
        NavigateFile(url.toLocalFile(), url.fragment(QUrl::FullyDecoded));
    else
        m_page->load(url);
}

void TWb2::NavigateFile(const QString &path, const QString &anchor)
{
    m_page->load(m_origins->UrlOfFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), anchor));
}

void TWb2::GoBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}
void TWb2::GoForward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}
void TWb2::Refresh()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

QString TWb2::LocationURL() const
{
    if (!m_hasDocument)
        return QString();
    return AddressOfUrl(m_documentUrl);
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

void TWb2::Copy()
{
    m_page->triggerAction(QWebEnginePage::Copy);
}

void TWb2::OpenLink(const QUrl &url)
{
    // What a new window may not open here (see pageRequestsWindow) this may not either.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isEmpty() || scheme == QLatin1String("about") || scheme == QLatin1String("javascript")
        || scheme == QLatin1String("data")
        || !navigationAllowed(url, QWebEnginePage::NavigationTypeLinkClicked, true, true, url.toString()))
        return;
    m_windowLoad = url;
    m_page->load(url);
}

void TWb2::SetOffline(bool on)
{
    const bool goingOffline = on && !m_offline;
    if (on != m_offline)
        m_context->offlineViews += on ? 1 : -1;
    m_offline = on;
    m_guard->SetOffline(m_context->offlineViews > 0);
    m_gate.SetClosed(on);
    // A page keeps what it opened while online (a WebSocket, a WebRTC relay)
    // until it is loaded again.
    if (goingOffline && m_hasDocument)
        m_page->triggerAction(QWebEnginePage::Reload);
}

void TWb2::SetSilent(bool on)
{
    m_silent = on;
}

qint64 TWb2::MsSinceUserInput() const
{
    return m_lastUserInput.isValid() ? m_lastUserInput.elapsed() : -1;
}

bool TWb2::UserInputIsRecent() const
{
    const qint64 ms = MsSinceUserInput();
    return ms >= 0 && ms <= UserInputWindowMs;
}

namespace {

// The text the user reads in the page: escapes decoded, unless that would make
// controls or broken characters out of them.
QString shownAddress(const QString &raw)
{
    QString decoded = QUrl::fromPercentEncoding(raw.toUtf8());
    for (const QChar c : decoded) {
        const bool unreadable = c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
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
    if (!seen.isValid()) // the message holds the text that failed to parse
        return seen.errorString() == target.errorString();
    return seen == target;
}

} // namespace

bool TWb2::pageAcceptsNavigation(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    if (m_windowLoad.isValid() && type == QWebEnginePage::NavigationTypeTyped && isMainFrame) {
        // The load of a window's document, already passed as the link it came from.
        const bool same = url == m_windowLoad;
        m_windowLoad = QUrl();
        if (same) {
            m_pendingDocument = url;
            return true;
        }
    }
    // The request guard sends a file: address, and a document under another
    // folder's token, on to the document's own origin: the same address, so
    // the redirect was reported already.
    if (type == QWebEnginePage::NavigationTypeRedirect && AddressOfUrl(url) == m_reported[isMainFrame]) {
        if (isMainFrame)
            m_pendingDocument = url;
        return true;
    }
    QString rawHref;
    const bool userInitiated = isMainFrame && type == QWebEnginePage::NavigationTypeLinkClicked && UserInputIsRecent()
                               && takeActivation(url, &rawHref);
    const bool allowed = navigationAllowed(url, type, isMainFrame, userInitiated, rawHref);
    if (allowed && isMainFrame)
        m_pendingDocument = url; // the document the engine loads, whatever address it claims later
    return allowed;
}

bool TWb2::navigationAllowed(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame, bool userInitiated,
                             const QString &rawHref)
{
    bool cancel = false;
    // "phone:" links go to the dialling service from the program itself. The
    // engine's URL rewrites a numeric host ("phone://0123" becomes
    // "phone://0.0.0.83"), so the user's link is reported as the page wrote it.
    if (url.scheme().compare(QLatin1String(PhoneScheme), Qt::CaseInsensitive) == 0) {
        Q_EMIT BeforeNavigate(userInitiated ? shownAddress(rawHref) : AddressOfUrl(url), &cancel, isMainFrame, type,
                              userInitiated);
        return false;
    }
    const QString address = AddressOfUrl(url);
    m_reported[isMainFrame] = address;
    Q_EMIT BeforeNavigate(address, &cancel, isMainFrame, type, userInitiated);
    if (cancel)
        return false;
    if (!engineShows(url)) {
        // Never handed to the desktop by the engine; the user's own mail link,
        // with no mail program chosen, goes to the desktop's, without files.
        if (userInitiated && url.scheme() == QLatin1String("mailto")) {
            const QUrl mail(MailtoWithoutAttachments(url.toString(QUrl::FullyEncoded)), QUrl::StrictMode);
            OpenOnDesktop(
                mail.isValid() ? mail : QUrl(QStringLiteral("mailto:")), this, [this](const QString &failure) {
                    if (!failure.isEmpty())
                        Q_EMIT StatusTextChange(tr("Could not hand the mail address to the desktop: %1").arg(failure));
                });
        }
        return false;
    }
    // Offline, the web is not asked at all: the document stays, and the
    // status says why, instead of the engine's page about a blocked request.
    // A reload goes on, so that a web page shown goes quiet.
    const QString scheme = url.scheme();
    if (m_offline && isMainFrame && type != QWebEnginePage::NavigationTypeReload
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        Q_EMIT StatusTextChange(OfflineRefusal(address));
        return false;
    }
    return true;
}

bool TWb2::TakeUserActivation(const QUrl &target)
{
    QString rawHref;
    return UserInputIsRecent() && takeActivation(target, &rawHref);
}

void TWb2::noteActivation(const QString &rawHref, const QString &href)
{
    m_activation = TActivation{rawHref, QUrl(href), {}};
    m_activation->age.start();
}

bool TWb2::takeActivation(const QUrl &target, QString *rawHref)
{
    if (!m_activation || m_activation->age.elapsed() > UserInputWindowMs || !sameTarget(m_activation->href, target))
        return false;
    *rawHref = m_activation->rawHref;
    m_activation.reset(); // one activation, one navigation
    return true;
}

void TWb2::pageRequestsWindow(QWebEngineNewWindowRequest &request)
{
    // A viewer has one pane: a link's new window opens its document here, through
    // the same before-navigate as any link, and only at the user's own click.
    // Left unhandled, the request falls to createWindow(), which opens nothing.
    const QUrl url = request.requestedUrl();
    const QString scheme = url.scheme().toLower();
    if (!request.isUserInitiated() || !UserInputIsRecent() || !url.isValid() || url.isEmpty()
        || scheme == QLatin1String("about") || scheme == QLatin1String("javascript") || scheme == QLatin1String("data"))
        return;
    QString rawHref;
    const bool userInitiated = takeActivation(url, &rawHref);
    if (!navigationAllowed(url, QWebEnginePage::NavigationTypeLinkClicked, true, userInitiated, rawHref))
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
    const bool committed = m_committed;
    m_loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    m_committed = false;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus: Q_EMIT DownloadBegin(); return;
    case QWebEngineLoadingInfo::LoadStoppedStatus: return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (!info.isErrorPage())
            return; // refused or aborted: the old document stays
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus: break;
    }
    m_hasDocument = true;
    m_documentUrl = documentOf(m_page->url());
    m_pendingDocument = QUrl();
    Q_EMIT NavigateComplete(AddressOfUrl(m_documentUrl));
    if (committed)
        return; // the command states came when the document showed
    Q_EMIT CommandStateChange(cmdAll, true);
    reportHistory();
}

QUrl TWb2::documentOf(const QUrl &shown) const
{
    // The address asked for (before any redirect to its site's origin), with
    // the anchor the engine shows; a claimed address only where nothing was
    // asked for, and only inside the site it claims to be of.
    const auto path = [](const QUrl &url) { return AddressOfUrl(url.adjusted(QUrl::RemoveFragment)); };
    if (m_pendingDocument.isValid()) {
        if (path(m_pendingDocument) == path(shown))
            return shown;
        return m_pendingDocument;
    }
    if (TLocalOrigins::IsLocalUrl(shown)
        && !m_origins->SiteOfToken(shown.host())
                .Contains(TSiteRule::ResolvedFolderPath(TLocalOrigins::PathOfUrl(shown))))
        return m_documentUrl;
    return shown;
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
    if (!widget || widget->isWindow()) // own dialogs are not the page
        return QWebEngineView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin: m_lastUserInput.start(); break;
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
    default: break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
