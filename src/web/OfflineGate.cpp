// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/OfflineGate.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// The process's own connect(), sendto(), sendmsg(), sendmmsg(), getaddrinfo()
// and setsockopt() (for joining a multicast group, which tells the network):
// the executable's definitions take the place of the C library's for every
// library of the process, the web engine's included. Each passes the call on to
// the C library unless the gate is closed and the call would reach the network.

namespace {

std::atomic<int> g_holders{0};

bool isNetwork(const void *address)
{
    if (!address)
        return false; // a connected socket: its connect() was judged
    const sa_family_t family = static_cast<const sockaddr *>(address)->sa_family;
    return family == AF_INET || family == AF_INET6;
}

bool refused(const void *address)
{
    if (g_holders.load(std::memory_order_relaxed) == 0 || !isNetwork(address))
        return false;
    errno = ENETUNREACH;
    return true;
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

TOfflineGate::~TOfflineGate()
{
    SetClosed(false);
}

void TOfflineGate::SetClosed(bool closed)
{
    if (closed == m_closed)
        return;
    m_closed = closed;
    g_holders.fetch_add(closed ? 1 : -1);
}

bool TOfflineGate::ProcessClosed()
{
    return g_holders.load() > 0;
}

extern "C" {

int connect(int fd, const sockaddr *address, socklen_t length)
{
    static const auto call = next<int (*)(int, const sockaddr *, socklen_t)>("connect");
    return refused(address) ? -1 : call(fd, address, length);
}

ssize_t sendto(int fd, const void *data, size_t size, int flags, const sockaddr *address, socklen_t length)
{
    static const auto call = next<ssize_t (*)(int, const void *, size_t, int, const sockaddr *, socklen_t)>("sendto");
    return refused(address) ? -1 : call(fd, data, size, flags, address, length);
}

ssize_t sendmsg(int fd, const msghdr *message, int flags)
{
    static const auto call = next<ssize_t (*)(int, const msghdr *, int)>("sendmsg");
    return message && refused(message->msg_name) ? -1 : call(fd, message, flags);
}

int sendmmsg(int fd, mmsghdr *messages, unsigned int count, int flags)
{
    static const auto call = next<int (*)(int, mmsghdr *, unsigned int, int)>("sendmmsg");
    for (unsigned int k = 0; k < count; ++k)
        if (refused(messages[k].msg_hdr.msg_name))
            return -1;
    return call(fd, messages, count, flags);
}

int setsockopt(int fd, int level, int name, const void *value, socklen_t length)
{
    static const auto call = next<int (*)(int, int, int, const void *, socklen_t)>("setsockopt");
    const bool join = (level == IPPROTO_IP && (name == IP_ADD_MEMBERSHIP || name == IP_ADD_SOURCE_MEMBERSHIP))
                      || (level == IPPROTO_IPV6 && name == IPV6_ADD_MEMBERSHIP) || name == MCAST_JOIN_GROUP
                      || name == MCAST_JOIN_SOURCE_GROUP;
    if (join && g_holders.load(std::memory_order_relaxed) > 0) {
        errno = ENETUNREACH;
        return -1;
    }
    return call(fd, level, name, value, length);
}

int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    static const auto call = next<int (*)(const char *, const char *, const addrinfo *, addrinfo **)>("getaddrinfo");
    if (node && g_holders.load(std::memory_order_relaxed) > 0)
        return EAI_NONAME;
    return call(node, service, hints, result);
}

} // extern "C"
