// SPDX-License-Identifier: GPL-3.0-or-later
// PrivateMounts.h: test cases that mount a volume of their own. Such a case runs
// in a second copy of the test program inside a private mount namespace, so
// its tmpfs is seen by nobody else and goes when the copy ends.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace privatemounts {

// The exit code of a copy that could not get a namespace of its own.
constexpr int NoNamespace = 77;
inline const char *const ChildFlag = "--private-mounts";

inline bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Enters a private mount namespace (as root directly, else inside a user
// namespace that maps this user to root). Call in main() before any thread
// starts. False with the reason when the system allows neither.
inline bool enter(QString *why)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid != 0 || ::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            *why = QStringLiteral("no private mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
            *why = QStringLiteral("cannot map the user into the namespace");
            return false;
        }
    }
    // Nothing mounted here may reach the machine's own namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = QStringLiteral("cannot make the mounts private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

inline bool mountTmpfs(const QByteArray &at)
{
    return ::mount("pagelens-test", at.constData(), "tmpfs", 0, "mode=0755") == 0;
}

struct TChildRun
{
    int exitCode = -1;
    QString output;
};

// Runs `caseName` with `args` in a copy of this program that entered its own namespace.
inline TChildRun run(const QString &caseName, const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{ChildFlag, caseName} + args);
    TChildRun r;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        r.output = QStringLiteral("the copy did not end");
        return r;
    }
    r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    r.output = QString::fromLocal8Bit(child.readAll());
    return r;
}

struct TCase
{
    const char *name;
    int (*run)(const QString &arg);
};

// In main(), first: when this copy was started for a case (see run()), enters
// the namespace and runs the case named, ending with its exit code; -1 when
// this is no such copy and the tests are to run.
inline int runCaseIfChild(int argc, char **argv, std::initializer_list<TCase> cases)
{
    if (argc != 4 || QByteArray(argv[1]) != ChildFlag)
        return -1;
    QString why;
    if (!enter(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return NoNamespace;
    }
    QCoreApplication app(argc, argv);
    for (const TCase &c : cases)
        if (QByteArray(argv[2]) == c.name)
            return c.run(QFile::decodeName(argv[3]));
    return 2;
}

} // namespace privatemounts

// In a test function: runs the case in its own namespace and passes, fails or
// skips (when the system gives no namespace) with the copy's words.
#define PRIVATE_MOUNTS_CASE(caseName, args)                                                                            \
    do {                                                                                                               \
        const privatemounts::TChildRun run_ = privatemounts::run(caseName, args);                                      \
        if (run_.exitCode == privatemounts::NoNamespace)                                                               \
            QSKIP(qPrintable(QStringLiteral("needs a private mount namespace, which this system "                      \
                                            "refuses (%1)")                                                            \
                                 .arg(run_.output.trimmed())));                                                        \
        QVERIFY2(run_.exitCode == 0, qPrintable(run_.output));                                                         \
    } while (false)
