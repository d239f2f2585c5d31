// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Holds the settings file's folder locked (flock) while one instance runs its
// save steps, so two instances that exit at the same moment do not mix their
// steps in one file: the one that saves last leaves its whole state. Locking
// the folder itself leaves no lock file beside the settings.
class TSettingsLock
{
public:
    // Waits up to timeoutMs for the lock; without it the saves still run.
    explicit TSettingsLock(const QString &settingsPath, int timeoutMs = 5000);
    ~TSettingsLock();
    TSettingsLock(const TSettingsLock &) = delete;
    TSettingsLock &operator=(const TSettingsLock &) = delete;

    bool isLocked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};
