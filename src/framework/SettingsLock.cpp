// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/SettingsLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TSettingsLock::TSettingsLock(const QString &settingsPath, int timeoutMs)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(settingsPath).absolutePath());
    m_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (!(m_locked = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0)) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= timeoutMs)
            return;
        QThread::msleep(10);
    }
}

TSettingsLock::~TSettingsLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor releases the lock
}
