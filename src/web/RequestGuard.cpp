// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/RequestGuard.h"

#include <QDir>
#include <QWebEngineUrlRequestInfo>

namespace {

using Info = QWebEngineUrlRequestInfo;

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws")
           || scheme == QLatin1String("wss");
}

// The URL a blob: or filesystem: address was made under.
QUrl innerUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("blob") || scheme == QLatin1String("filesystem"))
        return QUrl(url.path());
    return url;
}

// Who asks: the requesting document's origin, or, when it has none to tell
// (an opaque data: or sandboxed frame, or the program's own load), the top
// document. Anything that is not a web address counts as a local page.
bool askedByWebPage(const Info &info)
{
    const QUrl initiator = innerUrl(info.initiator());
    if (initiator.isValid() && !initiator.isEmpty() && initiator.toString() != QLatin1String("null"))
        return isWeb(initiator);
    return isWeb(innerUrl(info.firstPartyUrl()));
}

bool isDocument(Info::ResourceType type)
{
    return type == Info::ResourceTypeMainFrame || type == Info::ResourceTypeSubFrame || type == Info::ResourceTypeObject
           || type == Info::ResourceTypeNavigationPreloadMainFrame
           || type == Info::ResourceTypeNavigationPreloadSubFrame;
}

// What a page shows from where it came; the rest it could read back.
bool isShown(Info::ResourceType type)
{
    switch (type) {
    case Info::ResourceTypeMainFrame:
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeStylesheet:
    case Info::ResourceTypeScript:
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFontResource:
    case Info::ResourceTypeMedia:
    case Info::ResourceTypeFavicon: return true;
    default: return false;
    }
}

TLocalRequestKind kindOf(Info::ResourceType type)
{
    if (type == Info::ResourceTypeMainFrame || type == Info::ResourceTypeNavigationPreloadMainFrame)
        return TLocalRequestKind::Document;
    if (isDocument(type))
        return TLocalRequestKind::Frame;
    switch (type) {
    case Info::ResourceTypeStylesheet: return TLocalRequestKind::Stylesheet;
    case Info::ResourceTypeScript: return TLocalRequestKind::Script;
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFavicon: return TLocalRequestKind::Image;
    case Info::ResourceTypeFontResource: return TLocalRequestKind::Font;
    default: return TLocalRequestKind::Read;
    }
}

// The same address under another origin: its query and anchor stay (a search
// page reads its words from the query).
QUrl withQueryAndAnchor(QUrl target, const QUrl &from)
{
    if (from.hasQuery())
        target.setQuery(from.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (from.hasFragment())
        target.setFragment(from.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return target;
}

bool isOwnLoad(const QWebEngineUrlRequestInfo &info)
{
    // The program's own navigations (open, back, forward, refresh) have no initiator.
    return info.resourceType() == Info::ResourceTypeMainFrame && info.initiator().isEmpty();
}

} // namespace

TRequestGuard::TRequestGuard(std::shared_ptr<TLocalOrigins> origins, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_origins(std::move(origins))
{}

bool TRequestGuard::IsRemote(const QUrl &url)
{
    static const QStringList local = {
        QString::fromLatin1(TLocalOrigins::Scheme),
        QStringLiteral("file"),
        QStringLiteral("data"),
        QStringLiteral("blob"),
        QStringLiteral("about"),
        QStringLiteral("qrc"),
        QStringLiteral("phone"),
        QStringLiteral("chrome"),
        QStringLiteral("chrome-error"),
        QStringLiteral("devtools"),
    };
    return !local.contains(url.scheme());
}

void TRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    const Info::ResourceType type = info.resourceType();
    if (IsRemote(url)) {
        if (m_offline || (!isShown(type) && !askedByWebPage(info)))
            info.block(true);
        return;
    }
    if (url.isLocalFile()) {
        // A file: address in a page: the same file through the local scheme.
        if (askedByWebPage(info) && !isOwnLoad(info)) {
            info.block(true);
            return;
        }
        // A frame of the page's own site keeps the page's origin.
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QUrl initiator = info.initiator();
        const bool sameSite = kindOf(type) != TLocalRequestKind::Document && TLocalOrigins::IsLocalUrl(initiator)
                              && m_origins->SiteOfToken(initiator.host()).Contains(TSiteRule::ResolvedFolderPath(path));
        info.redirect(withQueryAndAnchor(
            sameSite ? TLocalOrigins::UrlOfFileIn(initiator.host(), path) : m_origins->UrlOfFile(path), url));
        return;
    }
    if (!TLocalOrigins::IsLocalUrl(url))
        return;
    if (askedByWebPage(info) && !isOwnLoad(info)) {
        info.block(true); // a web page names no local file
        return;
    }
    const QString path = TLocalOrigins::PathOfUrl(url);
    if (kindOf(type) == TLocalRequestKind::Document && path.startsWith(QLatin1Char('/'))) {
        // The main frame's document has the origin of its own site.
        const QString own = m_origins->TokenOf(m_origins->SiteOf(path));
        if (url.host() != own) {
            info.redirect(withQueryAndAnchor(TLocalOrigins::UrlOfFileIn(own, path), url));
            return;
        }
    }
    info.setHttpHeader(TLocalOrigins::KindHeader(), m_origins->KindHeaderValue(kindOf(type)));
}
