// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DesktopOpen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

QString DesktopOpenFailure(int exitCode)
{
    // The exit codes of the xdg-utils programs.
    switch (exitCode) {
    case 0: return QString();
    case 1: return QCoreApplication::translate("DesktopOpen", "the desktop's opener did not accept the address");
    case 2: return QCoreApplication::translate("DesktopOpen", "the file does not exist");
    case 3: return QCoreApplication::translate("DesktopOpen", "no program of the desktop opens it");
    case 4: return QCoreApplication::translate("DesktopOpen", "the desktop's program could not open it");
    default:
        return QCoreApplication::translate("DesktopOpen", "the desktop's opener failed (exit code %1)").arg(exitCode);
    }
}

void OpenOnDesktop(const QUrl &url, QObject *context, std::function<void(const QString &failure)> done)
{
    QPointer<QObject> receiver(context);
    auto report = [receiver, done = std::move(done)](const QString &failure) {
        if (receiver && done)
            done(failure);
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        QTimer::singleShot(
            0, context, [report] { report(QCoreApplication::translate("DesktopOpen", "xdg-open is not installed")); });
        return;
    }
    // Unparented and never deleted while it runs: destroying a running
    // QProcess kills it, and with it, perhaps, the program it became.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // A session of its own: a terminal's Ctrl+C for Pagelens is not for it.
    process->setChildProcessModifier([] { ::setsid(); });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        report(QCoreApplication::translate("DesktopOpen", "the desktop's opener could not be started: %1")
                   .arg(process->errorString()));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
        report(status == QProcess::NormalExit
                   ? DesktopOpenFailure(code)
                   : QCoreApplication::translate("DesktopOpen", "the desktop's opener ended abnormally"));
        process->deleteLater();
    });
    process->start();
    process->closeWriteChannel(); // nothing to read: no terminal input is taken
}

QString DesktopOpenStatus(const QString &name, const QString &failure)
{
    if (failure.isEmpty())
        return QCoreApplication::translate("DesktopOpen", "\"%1\" opened with the desktop's program for its type")
            .arg(name);
    return QCoreApplication::translate("DesktopOpen", "Could not open \"%1\": %2").arg(name, failure);
}
