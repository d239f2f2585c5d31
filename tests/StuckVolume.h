// SPDX-License-Identifier: GPL-3.0-or-later
// StuckVolume.h: a network volume that stops answering, for the folder read
// probe (SetFolderReadProbe): the read blocks before looking at its
// `blockAt`-th entry until the test lets it go on.
#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>

struct TStuckVolume
{
    std::mutex mutex;
    std::condition_variable released;
    bool open = true;
    int blockAt = 0;
    std::atomic<int> looked{0};
    std::atomic<int> waiting{0};

    void arm(int n)
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
        blockAt = n;
        looked = 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        released.notify_all();
    }
};

inline TStuckVolume stuckVolume; // outlives every reading thread

inline void stuckProbe(const QByteArray &, const char *name)
{
    if (!name || ++stuckVolume.looked != stuckVolume.blockAt)
        return;
    ++stuckVolume.waiting;
    std::unique_lock<std::mutex> lock(stuckVolume.mutex);
    stuckVolume.released.wait(lock, [] { return stuckVolume.open; });
    --stuckVolume.waiting;
}
