// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/LocalScheme.h"

#include "web/FileReply.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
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

// The file an open descriptor reads, symbolic links and ".." resolved; so a
// link that leads out of a folder is judged by where it leads.
QString realPathOf(int fd, const QString &path)
{
    const QString target = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    return target.isEmpty() ? QFileInfo(path).canonicalFilePath() : target;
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

// A Range header as the engine reads it (one range of bytes; several are
// ignored by the engine). The engine's own check of a range against the size
// fails after it has let go of the request, so every range it would take is
// judged here first, against the file's size.
struct TByteRange
{
    bool present = false; // a Range header at all
    bool valid = false;   // one well-formed range of bytes
    qint64 first = -1;    // -1: a suffix range
    qint64 last = -1;     // -1: to the end
    qint64 suffix = -1;

    static TByteRange Parse(const QByteArray &header)
    {
        TByteRange range;
        range.present = !header.isNull();
        if (!range.present)
            return range;
        const QByteArray text = header.trimmed();
        const qsizetype eq = text.indexOf('=');
        if (eq < 0 || text.left(eq).trimmed().toLower() != "bytes")
            return range;
        const QByteArray spec = text.mid(eq + 1).trimmed();
        if (spec.contains(','))
            return range;
        const qsizetype dash = spec.indexOf('-');
        if (dash < 0)
            return range;
        const QByteArray from = spec.left(dash).trimmed();
        const QByteArray to = spec.mid(dash + 1).trimmed();
        auto number = [](const QByteArray &digits, qint64 *value) {
            if (digits.isEmpty() || digits.size() > 18)
                return false;
            for (const char c : digits)
                if (c < '0' || c > '9')
                    return false;
            *value = digits.toLongLong();
            return true;
        };
        if (from.isEmpty()) {
            range.valid = number(to, &range.suffix) && range.suffix > 0;
            return range;
        }
        if (!number(from, &range.first))
            return range;
        if (!to.isEmpty() && (!number(to, &range.last) || range.last < range.first))
            return range;
        range.valid = true;
        return range;
    }

    // Whether a file of this size can answer it (as 206, or as a whole file
    // when no range was asked).
    bool SatisfiableBy(qint64 size) const
    {
        if (!present)
            return true;
        if (!valid)
            return false;
        return first < 0 ? size > 0 : first < size;
    }
    qint64 Start(qint64 size) const
    {
        if (!present || !valid)
            return 0;
        return first < 0 ? size - qMin(size, suffix) : first;
    }
};

struct TFileRequest
{
    QString path;
    TLocalRequestKind kind;
    bool ownLoad = false; // the program's own: no page asked
    TSite reader;         // the site of the page that asks
    TByteRange range;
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

// The page shown in the main frame for a document that cannot be shown: the
// engine's own would name the internal address.
QByteArray errorPage(const QString &path, const QString &reason)
{
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    const QString heading = QCoreApplication::translate("TLocalSchemeHandler", "%1 cannot be shown");
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%2</h1><p>%3</p><p>%4</p></body></html>")
        .arg(name.toHtmlEscaped(), heading.arg(name.toHtmlEscaped()), path.toHtmlEscaped(), reason.toHtmlEscaped())
        .toUtf8();
}

void answerFileRequest(const TFileRequest &request, TLocalSchemeHandler::TAnswer &answer);

// Runs on a worker. A main frame's document that cannot be shown gets a page
// saying so; everything else gets the engine's failure.
void answerRequest(const TFileRequest &request, TLocalSchemeHandler::TAnswer &answer)
{
    using Job = QWebEngineUrlRequestJob;
    answerFileRequest(request, answer);
    if (request.kind != TLocalRequestKind::Document || answer.error == Job::NoError)
        return;
    QString reason;
    switch (answer.error) {
    case Job::UrlNotFound:
        reason = QCoreApplication::translate("TLocalSchemeHandler", "The file does not exist.");
        break;
    case Job::RequestDenied:
        reason = QCoreApplication::translate("TLocalSchemeHandler", "It is not a file that can be read.");
        break;
    default: reason = QCoreApplication::translate("TLocalSchemeHandler", "It could not be read."); break;
    }
    answer.error = Job::NoError;
    answer.mime = QByteArrayLiteral("text/html");
    answer.data = errorPage(request.path, reason);
}

// Opening never waits (O_NONBLOCK), and anything that is not a regular file (a
// FIFO, a device, a socket, a folder) fails at once. A page asking for a file
// outside its site gets the answer a missing file gets.
void answerFileRequest(const TFileRequest &request, TLocalSchemeHandler::TAnswer &answer)
{
    using Job = QWebEngineUrlRequestJob;
    const bool anywhere = request.ownLoad || request.kind == TLocalRequestKind::Document;
    // The name asked for (its folders resolved) must lie in the site...
    if (!anywhere && !request.reader.Contains(TSiteRule::ResolvedFolderPath(request.path))) {
        answer.error = Job::UrlNotFound;
        return;
    }
    const int fd = ::open(QFile::encodeName(request.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        answer.error = anywhere && errno != ENOENT && errno != ENOTDIR ? Job::RequestDenied : Job::UrlNotFound;
        return;
    }
    auto state = std::make_shared<TFileStream>(fd); // closes it
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        answer.error = anywhere ? Job::RequestDenied : Job::UrlNotFound;
        return;
    }
    // ... and so must the file it leads to, unless a link of the site leads to
    // the system's packaged web libraries (root's files).
    const QString target = realPathOf(fd, request.path);
    if (!anywhere && !request.reader.Contains(target) && !(info.st_uid == 0 && TSiteRule::IsSharedAsset(target))) {
        answer.error = Job::UrlNotFound;
        return;
    }

    const qint64 size = info.st_size;
    if (!request.range.SatisfiableBy(size)) {
        answer.error = Job::RequestFailed; // the scheme cannot say 416
        return;
    }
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
    // The type of what it is: the target's name and contents, not a link's name.
    answer.mime = mimeTypeOf(target.isEmpty() ? request.path : target, head).toUtf8();
    if (whole) {
        answer.data = head;
        return;
    }
    state->end = size;
    state->offset = qMin(request.range.Start(size), size);
    state->readFirst();
    answer.stream = std::move(state);
    answer.size = size;
    answer.start = answer.stream->offset;
}

} // namespace

TLocalOrigins::TLocalOrigins(const QByteArray &siteSecret, const TSiteRule &rule)
    : m_siteSecret(siteSecret), m_rule(rule), m_secret(randomHex(16))
{}

QString TLocalOrigins::SiteSecretPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/site-secret");
}

QByteArray TLocalOrigins::StoredSiteSecret()
{
    constexpr qsizetype Size = 32;
    const QString path = SiteSecretPath();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        QByteArray secret(Size + 1, Qt::Uninitialized);
        struct stat info;
        const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
        const ssize_t n = regular ? ::read(fd, secret.data(), size_t(secret.size())) : -1;
        ::close(fd);
        if (n == Size)
            return secret.left(Size);
    }
    // None yet, or not one: a new secret, written whole under a temporary name.
    QByteArray secret(Size, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), Size / 4);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray temporary = name + ".new";
    ::unlink(temporary.constData());
    const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out >= 0) {
        const bool written = ::write(out, secret.constData(), size_t(Size)) == Size && ::fsync(out) == 0;
        ::close(out);
        if (!written || ::rename(temporary.constData(), name.constData()) != 0)
            ::unlink(temporary.constData());
    }
    return secret;
}

void TLocalOrigins::SetSiteSecret(const QByteArray &secret)
{
    QMutexLocker lock(&m_mutex);
    m_siteSecret = secret;
}

QString TLocalOrigins::TokenOf(const TSite &site)
{
    QMutexLocker lock(&m_mutex);
    const QByteArray mac =
        QMessageAuthenticationCode::hash(site.Key().toUtf8(), m_siteSecret, QCryptographicHash::Sha256);
    // A letter first: a host of digits alone would read as an IP address.
    const QString token = QLatin1Char('s') + QString::fromLatin1(mac.left(16).toHex());
    m_siteOfToken.insert(token, site);
    return token;
}

TSite TLocalOrigins::SiteOfToken(const QString &token) const
{
    QMutexLocker lock(&m_mutex);
    return m_siteOfToken.value(token);
}

QUrl TLocalOrigins::UrlOfFile(const QString &path, const QString &anchor)
{
    return UrlOfFileIn(TokenOf(SiteOf(path)), path, anchor);
}

QUrl TLocalOrigins::UrlOfFileIn(const QString &token, const QString &path, const QString &anchor)
{
    // Everything but unreserved characters and "/" is escaped, so the engine's
    // URL parser changes nothing ("\" would become "/", "%41" stays as given).
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setHost(token);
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
        // file: addresses in pages reach the request interceptor, which maps
        // them here. A secure context, as a page of a web server would be:
        // cookies, service workers and the storage APIs that need one.
        local.setFlags(QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::SecureScheme
                       | QWebEngineUrlScheme::ServiceWorkersAllowed);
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
    if (request.kind == TLocalRequestKind::Document && request.path.endsWith(QLatin1Char('/'))) {
        // A folder's address ("about/" in a site with directory pages) is its
        // index page, as a web server would answer.
        for (const char *index : {"index.html", "index.htm"}) {
            const QString page = request.path + QLatin1String(index);
            if (QFileInfo(page).isFile()) {
                QUrl there = TLocalOrigins::UrlOfFileIn(m_origins->TokenOf(m_origins->SiteOf(page)), page);
                if (url.hasQuery())
                    there.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
                job->redirect(there);
                return;
            }
        }
    }
    if (request.kind == TLocalRequestKind::Document) {
        const QString own = m_origins->TokenOf(m_origins->SiteOf(request.path));
        if (url.host() != own) {
            // The origin of its own site; a search page reads its words from the query.
            QUrl there = TLocalOrigins::UrlOfFileIn(own, request.path);
            if (url.hasQuery())
                there.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
            job->redirect(there);
            return;
        }
    }
    const QUrl initiator = job->initiator();
    if (TLocalOrigins::IsLocalUrl(initiator))
        request.reader = m_origins->SiteOfToken(initiator.host());
    else
        // No web content asked (a page's own requests carry an origin, "null"
        // at least): the program's own load, a save or download the user chose.
        request.ownLoad = initiator.isEmpty();
    request.range = TByteRange::Parse(headers.value(QByteArrayLiteral("Range"), QByteArray()));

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
