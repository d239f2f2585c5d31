// SPDX-License-Identifier: GPL-3.0-or-later
// LocalScheme.h: how local files reach the web engine. The engine never loads
// file: URLs (with them every local document would be one origin); it loads
// pagelens://<token>/<full path>, where the token names a folder. A document
// always gets the token of its own folder, so each folder is an origin of its
// own: the document reads files in its folder tree, but a frame of a document
// elsewhere is a foreign origin. Tokens are random per run and per view, so a
// page cannot name another folder's origin.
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

#include <memory>

class QWebEngineUrlRequestJob;

// What a request to a local file is for, as the request interceptor saw it; the
// handler decides by it what a file outside the reader's folder tree may be.
enum class TLocalRequestKind {
    Document, // main frame, frame or object: gets its own folder's origin
    Stylesheet,
    Script,
    Image, // also an SVG drawing that <use> shows, and a favicon
    Font,
    Read, // what the page reads back: fetch, XMLHttpRequest, JSON import,
          // worker, media, text track, beacon ...
};

// The folders the view has handed out tokens for. Thread-safe: the engine asks
// on its threads, the handler on its workers.
class TLocalOrigins
{
public:
    TLocalOrigins();

    static constexpr const char Scheme[] = "pagelens";

    // The URL of a local file (an absolute, clean path) under its folder's token.
    QUrl UrlOfFile(const QString &path, const QString &anchor = QString());
    // The token of a folder, made on first use.
    QString TokenOf(const QString &folder);
    // The folder of a token, empty for a token this view never handed out.
    QString FolderOf(const QString &token) const;

    // A secret of this view that only the request interceptor and the handler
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
    QHash<QString, QString> m_tokenOfFolder;
    QHash<QString, QString> m_folderOfToken;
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
