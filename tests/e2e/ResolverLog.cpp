// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the program under test (LD_PRELOAD): each host look-up that
// reaches the C library's resolver appends "call name" to the file named by
// PAGELENS_RESOLVER_LOG, then goes on to the real function. Numeric addresses
// and address formatting are no look-ups and are not written. Nothing here may
// allocate through the program's allocator in a way that could recurse: plain
// open/write/close only.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <resolv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void note(const char *call, const char *name)
{
    const char *path = getenv("PAGELENS_RESOLVER_LOG");
    if (!path || !*path)
        return;
    const int saved = errno;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[512];
        const size_t callLength = strnlen(call, 64);
        const size_t nameLength = name ? strnlen(name, sizeof line - callLength - 3) : 0;
        memcpy(line, call, callLength);
        line[callLength] = ' ';
        if (nameLength)
            memcpy(line + callLength + 1, name, nameLength);
        line[callLength + 1 + nameLength] = '\n';
        // One write per line: O_APPEND keeps lines of several processes whole.
        (void)!::write(fd, line, callLength + 2 + nameLength);
        ::close(fd);
    }
    errno = saved;
}

bool numeric(const char *name)
{
    unsigned char address[16];
    return !name || inet_pton(AF_INET, name, address) == 1 || inet_pton(AF_INET6, name, address) == 1;
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    if (!numeric(node) && !(hints && (hints->ai_flags & AI_NUMERICHOST)))
        note("getaddrinfo", node);
    static const auto call = next<int (*)(const char *, const char *, const addrinfo *, addrinfo **)>("getaddrinfo");
    return call(node, service, hints, result);
}

int getnameinfo(const sockaddr *address, socklen_t length, char *host, socklen_t hostLength, char *service,
                socklen_t serviceLength, int flags)
{
    if (host && hostLength && !(flags & NI_NUMERICHOST))
        note("getnameinfo", "(address)");
    static const auto call =
        next<int (*)(const sockaddr *, socklen_t, char *, socklen_t, char *, socklen_t, int)>("getnameinfo");
    return call(address, length, host, hostLength, service, serviceLength, flags);
}

hostent *gethostbyname(const char *name)
{
    note("gethostbyname", name);
    static const auto call = next<hostent *(*)(const char *)>("gethostbyname");
    return call(name);
}

hostent *gethostbyname2(const char *name, int family)
{
    note("gethostbyname2", name);
    static const auto call = next<hostent *(*)(const char *, int)>("gethostbyname2");
    return call(name, family);
}

int gethostbyname_r(const char *name, hostent *entry, char *buffer, size_t length, hostent **result, int *error)
{
    note("gethostbyname_r", name);
    static const auto call =
        next<int (*)(const char *, hostent *, char *, size_t, hostent **, int *)>("gethostbyname_r");
    return call(name, entry, buffer, length, result, error);
}

int gethostbyname2_r(const char *name, int family, hostent *entry, char *buffer, size_t length, hostent **result,
                     int *error)
{
    note("gethostbyname2_r", name);
    static const auto call =
        next<int (*)(const char *, int, hostent *, char *, size_t, hostent **, int *)>("gethostbyname2_r");
    return call(name, family, entry, buffer, length, result, error);
}

hostent *gethostbyaddr(const void *address, socklen_t length, int family)
{
    note("gethostbyaddr", "(address)");
    static const auto call = next<hostent *(*)(const void *, socklen_t, int)>("gethostbyaddr");
    return call(address, length, family);
}

int res_query(const char *name, int cls, int type, unsigned char *answer, int length)
{
    note("res_query", name);
    static const auto call = next<int (*)(const char *, int, int, unsigned char *, int)>("res_query");
    return call(name, cls, type, answer, length);
}

int res_search(const char *name, int cls, int type, unsigned char *answer, int length)
{
    note("res_search", name);
    static const auto call = next<int (*)(const char *, int, int, unsigned char *, int)>("res_search");
    return call(name, cls, type, answer, length);
}

int res_nquery(res_state state, const char *name, int cls, int type, unsigned char *answer, int length)
{
    note("res_nquery", name);
    static const auto call = next<int (*)(res_state, const char *, int, int, unsigned char *, int)>("res_nquery");
    return call(state, name, cls, type, answer, length);
}

int res_nsearch(res_state state, const char *name, int cls, int type, unsigned char *answer, int length)
{
    note("res_nsearch", name);
    static const auto call = next<int (*)(res_state, const char *, int, int, unsigned char *, int)>("res_nsearch");
    return call(state, name, cls, type, answer, length);
}

} // extern "C"
