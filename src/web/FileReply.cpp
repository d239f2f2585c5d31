// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/FileReply.h"

#include <QMutexLocker>
#include <QThreadPool>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// One block at `offset`; an empty block at the end, false on a read error.
bool readBlock(int fd, qint64 offset, qint64 length, QByteArray &block)
{
    block = QByteArray(length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, block.data() + got, size_t(length - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    block.truncate(got);
    return true;
}

// Takes a block read at the stream's offset. Called with the mutex held.
void append(TFileStream &stream, bool ok, QByteArray &&block)
{
    if (!ok) {
        stream.failed = true;
        return;
    }
    stream.offset += block.size();
    stream.atEnd = block.isEmpty() || stream.offset >= stream.end;
    if (!block.isEmpty()) {
        stream.buffered += block.size();
        stream.blocks.push_back(std::move(block));
    }
}

// Starts a reader unless one runs, the buffer is full enough or the file is
// done. Called with the mutex held. The reader reads block after block without
// the lock until it is far enough ahead.
void readAhead(const std::shared_ptr<TFileStream> &stream)
{
    if (stream->reading || stream->atEnd || stream->failed || stream->closed
        || stream->buffered > TFileStream::AheadLimit / 2)
        return;
    stream->reading = true;
    QThreadPool::globalInstance()->start([stream] {
        QMutexLocker lock(&stream->mutex);
        while (!stream->atEnd && !stream->failed && !stream->closed && stream->buffered < TFileStream::AheadLimit) {
            const qint64 offset = stream->offset;
            const qint64 length = qMin(TFileStream::BlockSize, stream->end - offset);
            lock.unlock();
            QByteArray block;
            const bool ok = readBlock(stream->fd, offset, length, block);
            lock.relock();
            append(*stream, ok, std::move(block));
            if (stream->engineWaits && stream->owner) {
                // Posted while the reply cannot go away; dropped if it goes before it runs.
                stream->engineWaits = false;
                QObject *owner = stream->owner;
                QMetaObject::invokeMethod(
                    owner, [owner] { Q_EMIT static_cast<QIODevice *>(owner)->readyRead(); }, Qt::QueuedConnection);
            }
        }
        stream->reading = false;
    });
}

} // namespace

TFileStream::~TFileStream()
{
    if (fd >= 0)
        ::close(fd);
}

void TFileStream::readFirst()
{
    QByteArray block;
    const bool ok = readBlock(fd, offset, qMin(FirstBlock, end - offset), block);
    QMutexLocker lock(&mutex);
    append(*this, ok, std::move(block));
}

TFileReply::TFileReply(std::shared_ptr<TFileStream> stream, qint64 size, qint64 start, QObject *parent)
    : QIODevice(parent), m_stream(std::move(stream)), m_size(size), m_start(start)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QMutexLocker lock(&m_stream->mutex);
    m_stream->owner = this;
    readAhead(m_stream);
}

TFileReply::~TFileReply()
{
    QMutexLocker lock(&m_stream->mutex);
    m_stream->owner = nullptr;
    m_stream->closed = true;
}

qint64 TFileReply::bytesAvailable() const
{
    QMutexLocker lock(&m_stream->mutex);
    return m_stream->buffered;
}

bool TFileReply::atEnd() const
{
    QMutexLocker lock(&m_stream->mutex);
    return m_stream->atEnd && m_stream->buffered == 0;
}

void TFileReply::close()
{
    {
        QMutexLocker lock(&m_stream->mutex);
        m_stream->closed = true;
    }
    QIODevice::close();
}

qint64 TFileReply::readData(char *data, qint64 maxSize)
{
    QMutexLocker lock(&m_stream->mutex);
    TFileStream &s = *m_stream;
    if (s.buffered == 0) {
        if (s.atEnd || s.failed)
            return -1; // the engine takes -1 at the end as done, else as failure
        s.engineWaits = true;
        readAhead(m_stream);
        return 0; // more comes with readyRead
    }
    qint64 copied = 0;
    while (copied < maxSize && !s.blocks.empty()) {
        const QByteArray &front = s.blocks.front();
        const qint64 n = qMin(maxSize - copied, qint64(front.size()) - s.frontTaken);
        std::memcpy(data + copied, front.constData() + s.frontTaken, size_t(n));
        copied += n;
        s.frontTaken += n;
        if (s.frontTaken == front.size()) {
            s.blocks.pop_front();
            s.frontTaken = 0;
        }
    }
    s.buffered -= copied;
    readAhead(m_stream);
    return copied;
}
