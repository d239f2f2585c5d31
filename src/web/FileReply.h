// SPDX-License-Identifier: GPL-3.0-or-later
// FileReply.h: the reply the web engine reads a large local file from. The
// engine reads it on its own I/O thread whenever its pipe to the page has room,
// and waits for readyRead only when a read gives nothing; each such wait is a
// trip through the user-interface thread, which is busy while a big page lays
// out. So workers read far ahead of the engine, in large blocks, and readyRead
// is posted only when the engine is actually waiting.
//
// What stays slower than a file: address is the engine's side: its pipe for
// a scheme's reply holds 64 KiB, and the page lays itself out again after
// nearly every piece (about 80 times for a 5 MB page, against 3 to 6 over
// file:), so the cost grows faster than the page. Pacing the reply does not
// change that.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMutex>

#include <deque>
#include <memory>

// The open file and what has been read of it, shared by the reply and its
// readers; closes the file with the last of them.
struct TFileStream
{
    static constexpr qint64 FirstBlock = qint64(256) * 1024; // what the page shows first comes soon
    static constexpr qint64 BlockSize = qint64(2) * 1024 * 1024;
    static constexpr qint64 AheadLimit = qint64(32) * 1024 * 1024;

    explicit TFileStream(int fd = -1) : fd(fd) {}
    ~TFileStream();
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    int fd;
    qint64 offset = 0; // next byte to read
    qint64 end = 0;    // the size when opened: the engine announced that many bytes

    QMutex mutex;
    std::deque<QByteArray> blocks; // read, not yet taken by the engine
    qint64 frontTaken = 0;         // bytes of the first block already taken
    qint64 buffered = 0;           // bytes in blocks not yet taken
    bool reading = false;          // a reader is queued or running
    bool atEnd = false;
    bool failed = false;
    bool closed = false;
    bool engineWaits = false; // the last read gave nothing: readyRead is owed
    QObject *owner = nullptr; // the reply, while it exists

    // Reads the first block on the calling thread, so the reply starts with data.
    void readFirst();
};

class TFileReply : public QIODevice
{
public:
    TFileReply(std::shared_ptr<TFileStream> stream, qint64 size, qint64 start, QObject *parent);
    ~TFileReply() override;

    bool isSequential() const override { return true; }
    // The whole file: the engine computes a range's bounds from it.
    qint64 size() const override { return m_size; }
    // The engine seeks to a range's start; reading began there.
    bool seek(qint64 pos) override { return pos == m_start; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<TFileStream> m_stream;
    qint64 m_size;
    qint64 m_start;
};
