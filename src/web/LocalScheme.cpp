// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/LocalScheme.h"

#include "web/FileReply.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return raw.toHex();
}

bool isInside(const QString &file, const QString &folder)
{
    if (file.isEmpty() || folder.isEmpty())
        return false;
    if (file == folder || folder == QLatin1String("/"))
        return true;
    return file.startsWith(folder + QLatin1Char('/'));
}

// The file an open descriptor reads, symbolic links and ".." resolved; so a
// link that leads out of a folder is judged by where it leads.
QString realPathOf(int fd, const QString &path)
{
    const QString target = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    return target.isEmpty() ? QFileInfo(path).canonicalFilePath() : target;
}

// What a document may load from outside its folder tree: its pictures, styles,
// scripts and fonts, each only as what it claims to be. Everything the page
// could read back (a request by script, a JSON import, a worker, a media or
// text track) stays inside.
bool isAssetFor(TLocalRequestKind kind, const QString &mime, const QString &path)
{
    switch (kind) {
    case TLocalRequestKind::Stylesheet: return mime == QLatin1String("text/css");
    case TLocalRequestKind::Script:
        return mime == QLatin1String("application/javascript") || mime == QLatin1String("text/javascript")
               || mime == QLatin1String("application/x-javascript") || mime == QLatin1String("application/ecmascript")
               || mime == QLatin1String("text/ecmascript");
    case TLocalRequestKind::Image: return mime.startsWith(QLatin1String("image/"));
    case TLocalRequestKind::Font: {
        static const QStringList suffixes = {QStringLiteral("ttf"),  QStringLiteral("otf"),   QStringLiteral("ttc"),
                                             QStringLiteral("woff"), QStringLiteral("woff2"), QStringLiteral("eot")};
        return mime.startsWith(QLatin1String("font/")) || suffixes.contains(QFileInfo(path).suffix().toLower());
    }
    case TLocalRequestKind::Document:
    case TLocalRequestKind::Read: break;
    }
    return false;
}

QString mimeTypeOf(const QString &path, const QByteArray &head)
{
    static const QMimeDatabase db; // thread-safe
    const QString name = QFileInfo(path).fileName();
    QString mime = head.isEmpty() ? db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name()
                                  : db.mimeTypeForFileNameAndData(name, head).name();
    if (mime == QLatin1String("application/x-asp"))
        mime = QStringLiteral("text/html"); // ASP pages are shown as the HTML they are
    return mime;
}

qint64 rangeStart(const QByteArray &range)
{
    // "bytes=N-" or "bytes=N-M"; the engine asks for one range at a time.
    if (!range.startsWith("bytes="))
        return 0;
    const qsizetype dash = range.indexOf('-');
    bool ok = false;
    const qint64 start = range.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok && start > 0 ? start : 0;
}

struct TFileRequest
{
    QString path;
    TLocalRequestKind kind;
    QString readerFolder; // the folder tree the asking document reads freely
    qint64 start = 0;     // first byte of a range request
};

} // namespace

struct TLocalSchemeHandler::TAnswer
{
    QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
    QByteArray mime;
    QByteArray data;                     // the whole file, or
    std::shared_ptr<TFileStream> stream; // a stream of it
    qint64 size = 0;
    qint64 start = 0;
};

namespace {

// Runs on a worker: opening never waits (O_NONBLOCK), and anything that is not
// a regular file (a FIFO, a device, a socket, a folder) fails at once.
void answerRequest(const TFileRequest &request, TLocalSchemeHandler::TAnswer &answer)
{
    using Job = QWebEngineUrlRequestJob;
    const int fd = ::open(QFile::encodeName(request.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        answer.error = errno == ENOENT || errno == ENOTDIR ? Job::UrlNotFound : Job::RequestDenied;
        return;
    }
    auto state = std::make_shared<TFileStream>(fd); // closes it
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        answer.error = Job::RequestDenied;
        return;
    }
    const bool readable =
        request.kind == TLocalRequestKind::Document
        || isInside(realPathOf(fd, request.path), QFileInfo(request.readerFolder).canonicalFilePath());

    const qint64 size = info.st_size;
    const bool whole = size <= TLocalSchemeHandler::WholeFileLimit;
    QByteArray head(whole ? size : 4096, Qt::Uninitialized);
    qint64 got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(head.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            answer.error = Job::RequestFailed;
            return;
        }
        if (n == 0)
            break;
        got += n;
    }
    head.truncate(got);
    const QString mime = mimeTypeOf(request.path, head);
    if (!readable && !isAssetFor(request.kind, mime, request.path)) {
        answer.error = Job::RequestDenied;
        return;
    }
    answer.mime = mime.toUtf8();
    if (whole) {
        answer.data = head;
        return;
    }
    state->end = size;
    state->offset = qMin(request.start, size);
    state->readFirst();
    answer.stream = std::move(state);
    answer.size = size;
    answer.start = answer.stream->offset;
}

} // namespace

TLocalOrigins::TLocalOrigins() : m_secret(randomHex(16))
{}

QString TLocalOrigins::TokenOf(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    auto found = m_tokenOfFolder.constFind(folder);
    if (found != m_tokenOfFolder.constEnd())
        return *found;
    // A letter first: a host of digits alone would read as an IP address.
    QString token = QLatin1Char('f') + QString::fromLatin1(randomHex(16));
    m_tokenOfFolder.insert(folder, token);
    m_folderOfToken.insert(token, folder);
    return token;
}

QString TLocalOrigins::FolderOf(const QString &token) const
{
    QMutexLocker lock(&m_mutex);
    return m_folderOfToken.value(token);
}

QUrl TLocalOrigins::UrlOfFile(const QString &path, const QString &anchor)
{
    // Everything but unreserved characters and "/" is escaped, so the engine's
    // URL parser changes nothing ("\" would become "/", "%41" stays as given).
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setHost(TokenOf(FolderOfPath(path)));
    url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")), QUrl::TolerantMode);
    if (!anchor.isEmpty())
        url.setFragment(anchor, QUrl::DecodedMode);
    return url;
}

QByteArray TLocalOrigins::KindHeaderValue(TLocalRequestKind kind) const
{
    return m_secret + ' ' + QByteArray::number(int(kind));
}

TLocalRequestKind TLocalOrigins::KindOf(const QByteArray &headerValue) const
{
    // Without this view's secret the page made the header up: the kind that may
    // load least.
    const QList<QByteArray> parts = headerValue.split(' ');
    bool ok = false;
    const int kind = parts.value(1).toInt(&ok);
    if (parts.size() != 2 || parts.first() != m_secret || !ok || kind < 0 || kind > int(TLocalRequestKind::Read))
        return TLocalRequestKind::Read;
    return TLocalRequestKind(kind);
}

bool TLocalOrigins::IsLocalUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String(Scheme);
}

QString TLocalOrigins::PathOfUrl(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded);
}

QString TLocalOrigins::FolderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// How a worker hands its answer back: through the handler while it exists.
struct TLocalSchemeHandler::TRelay
{
    QMutex mutex;
    TLocalSchemeHandler *handler = nullptr;
};

TLocalSchemeHandler::TLocalSchemeHandler(std::shared_ptr<TLocalOrigins> origins, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_origins(std::move(origins)), m_relay(std::make_shared<TRelay>())
{
    m_relay->handler = this;
}

TLocalSchemeHandler::~TLocalSchemeHandler()
{
    QMutexLocker lock(&m_relay->mutex);
    m_relay->handler = nullptr; // answers still on their way are dropped
}

void TLocalSchemeHandler::RegisterSchemes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QWebEngineUrlScheme local(TLocalOrigins::Scheme);
        local.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        local.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
        // file: addresses in pages reach the request interceptor, which maps them here.
        local.setFlags(QWebEngineUrlScheme::LocalAccessAllowed);
        QWebEngineUrlScheme::registerScheme(local);
        QWebEngineUrlScheme phone("phone");
        phone.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(phone);
    });
}

void TLocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    TFileRequest request;
    request.path = TLocalOrigins::PathOfUrl(url);
    if (!request.path.startsWith(QLatin1Char('/'))) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    const QMap<QByteArray, QByteArray> headers = job->requestHeaders();
    request.kind = m_origins->KindOf(headers.value(TLocalOrigins::KindHeader()));
    if (request.kind == TLocalRequestKind::Document
        && m_origins->FolderOf(url.host()) != TLocalOrigins::FolderOfPath(request.path)) {
        // The origin of its own folder; a search page reads its words from the query.
        QUrl own = m_origins->UrlOfFile(request.path);
        if (url.hasQuery())
            own.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
        job->redirect(own);
        return;
    }
    const QUrl initiator = job->initiator();
    if (TLocalOrigins::IsLocalUrl(initiator))
        request.readerFolder = m_origins->FolderOf(initiator.host());
    else if (initiator.isEmpty())
        // No web content asked (a page's own requests carry an origin, "null"
        // at least): the program's own load, a save or download the user chose.
        request.readerFolder = TLocalOrigins::FolderOfPath(request.path);
    request.start = rangeStart(headers.value(QByteArrayLiteral("Range")));

    // Workers of the application's pool, which the application waits for at its
    // end; no task waits on anything but a regular file's read.
    QPointer<QWebEngineUrlRequestJob> target(job);
    QThreadPool::globalInstance()->start([request, target, relay = m_relay] {
        auto answer = std::make_shared<TAnswer>();
        answerRequest(request, *answer);
        QMutexLocker lock(&relay->mutex);
        if (TLocalSchemeHandler *handler = relay->handler) {
            // Posted while the handler cannot go away; dropped if it goes first.
            QMetaObject::invokeMethod(
                handler,
                [handler, target, answer] {
                    if (target)
                        handler->deliver(target, *answer);
                },
                Qt::QueuedConnection);
        }
    });
}

void TLocalSchemeHandler::deliver(QWebEngineUrlRequestJob *job, TAnswer &answer)
{
    if (answer.error != QWebEngineUrlRequestJob::NoError) {
        job->fail(answer.error);
        return;
    }
    QIODevice *device;
    if (answer.stream) {
        device = new TFileReply(std::move(answer.stream), answer.size, answer.start, job);
    } else {
        auto *buffer = new QBuffer(job);
        buffer->setData(answer.data);
        buffer->open(QIODevice::ReadOnly);
        device = buffer;
    }
    job->reply(answer.mime, device);
}

void TNoLoadSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
}
