// SPDX-License-Identifier: GPL-3.0-or-later
// LocalScheme.h: how local files reach the web engine. The engine never loads
// file: URLs (with them every local document would be one origin); it loads
// pagelens://<token>/<full path>, where the token names the document's site
// (Sites.h). The token is a keyed hash of the site under a secret kept in the
// user's data folder: the same site has the same origin in every run, so what
// it stores lasts, and a page cannot name another site's origin.
//
// Inside its site a page reads every file; outside it nothing: the engine's
// loader for this scheme counts every answer as same-origin (no opaque
// responses on Qt 6.4), so a file outside the asking page's site is answered
// as a missing one, whatever it was asked for. A file is judged by what it
// resolves to, never by the name of a link to it.
//
// The handler opens files on worker threads, non-blocking, serves regular files
// only and streams large ones, so neither a FIFO, a device nor a slow disk can
// hold the user-interface thread or the engine.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "web/Sites.h"

#include <memory>

class QWebEngineUrlRequestJob;

// What a request to a local file is for, as the request interceptor saw it.
// Only a main frame's document may lie outside the asking page's site.
enum class TLocalRequestKind {
    Document, // the main frame: gets its own site's origin
    Frame,    // a frame or an object: inside the site of the page that asks
    Stylesheet,
    Script,
    Image, // also an SVG drawing that <use> shows, and a favicon
    Font,
    Read, // what the page reads back: fetch, XMLHttpRequest, JSON import,
          // worker, media, text track, beacon ...
};

// The sites handed out tokens in this run. Thread-safe: the engine asks on
// its threads, the handler on its workers.
class TLocalOrigins
{
public:
    // siteSecret keys the tokens; the default is the one kept for this user.
    explicit TLocalOrigins(const QByteArray &siteSecret = StoredSiteSecret(),
                           const TSiteRule &rule = TSiteRule::FromSystem());

    static constexpr const char Scheme[] = "pagelens";

    // The secret in the user's data folder, made once (mode 0600); a file that
    // is not one is replaced. Without a writable data folder, one for this run.
    static QByteArray StoredSiteSecret();
    static QString SiteSecretPath();

    // The URL of a local file (an absolute, clean path) under its site's token.
    QUrl UrlOfFile(const QString &path, const QString &anchor = QString());
    // The same file under a given token (a frame keeps its page's origin).
    static QUrl UrlOfFileIn(const QString &token, const QString &path, const QString &anchor = QString());
    TSite SiteOf(const QString &path) const { return m_rule.SiteOf(path); }
    // A new secret: every site a new origin from now on.
    void SetSiteSecret(const QByteArray &secret);
    // The token of a site: the same in every run.
    QString TokenOf(const TSite &site);
    // The site of a token, invalid for a token not handed out in this run.
    TSite SiteOfToken(const QString &token) const;

    // A secret of this run that only the request interceptor and the handler
    // know: the interceptor signs each request's kind with it.
    QByteArray Secret() const { return m_secret; }
    QByteArray KindHeaderValue(TLocalRequestKind kind) const;
    TLocalRequestKind KindOf(const QByteArray &headerValue) const;
    static QByteArray KindHeader() { return QByteArrayLiteral("X-Pagelens-Request"); }

    static bool IsLocalUrl(const QUrl &url);
    // The file path a local URL names, exactly as it was given (names with "#",
    // "%", "?" or blanks come back unchanged).
    static QString PathOfUrl(const QUrl &url);
    // The folder of an absolute path, by its text alone ('/a/b.htm' -> '/a', '/b' -> '/').
    static QString FolderOfPath(const QString &path);

private:
    mutable QMutex m_mutex;
    QHash<QString, TSite> m_siteOfToken;
    QByteArray m_siteSecret;
    TSiteRule m_rule;
    QByteArray m_secret;
};

// The pagelens: scheme's handler.
class TLocalSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    // Files up to this size are read whole; larger ones are streamed.
    static constexpr qint64 WholeFileLimit = qint64(1024) * 1024;

    explicit TLocalSchemeHandler(std::shared_ptr<TLocalOrigins> origins, QObject *parent = nullptr);
    ~TLocalSchemeHandler() override;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // Registers the scheme (and "phone:") with the engine; before the first
    // profile exists, so the engine knows its origins.
    static void RegisterSchemes();

    struct TAnswer; // what a worker found for one request

private:
    struct TRelay;
    void deliver(QWebEngineUrlRequestJob *job, TAnswer &answer);

    std::shared_ptr<TLocalOrigins> m_origins;
    std::shared_ptr<TRelay> m_relay;
};

// "phone:" links go to the dialling service from the program itself; a scheme
// with a handler of its own is never handed to the desktop by the engine.
class TNoLoadSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
