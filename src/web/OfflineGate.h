// SPDX-License-Identifier: GPL-3.0-or-later
// OfflineGate.h: while closed, this process opens no network connection, sends
// no datagram and looks up no host name. The web engine runs its network
// service inside this process, so the gate also stops what no request
// interceptor sees: WebRTC (STUN, TURN over UDP or TCP, mDNS) and name lookups
// for it, preconnects and DNS prefetch. Local sockets (X, D-Bus, the request
// channel) are not network sockets and pass.
#pragma once

class TOfflineGate
{
public:
    TOfflineGate() = default;
    ~TOfflineGate();
    TOfflineGate(const TOfflineGate &) = delete;
    TOfflineGate &operator=(const TOfflineGate &) = delete;

    // The gate is closed while any of its holders keeps it closed.
    void SetClosed(bool closed);
    bool Closed() const { return m_closed; }
    static bool ProcessClosed();

private:
    bool m_closed = false;
};
