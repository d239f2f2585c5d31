// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinkHandler.h"

#include "app/Common.h"
#include "framework/DesktopEntry.h"
#include "framework/DesktopOpen.h"
#include "framework/LinkText.h"
#include "framework/MaskSearch.h"

#include <QUrl>

TLinkHandler::TLinkHandler(QObject *parent) : QObject(parent)
{
    m_launchMail = [this](const QString &desktopId, const QString &address) {
        QString error;
        const bool started = StartDesktopEntry(desktopId, address, &error);
        if (!started)
            Q_EMIT message(tr("Could not start the mail program: %1").arg(error));
        return started;
    };
    m_runFile = [this](const QString &path) {
        const QString name = FileNameOfPath(path);
        RunFile(path, this, [this, name](const QString &failure) { Q_EMIT message(DesktopOpenStatus(name, failure)); });
        return true;
    };
    // The desktop's tel: handler; only a failure is worth a line.
    m_dial = [this](const QString &number) {
        OpenOnDesktop(QUrl(QStringLiteral("tel:") + number), this, [this](const QString &failure) {
            if (!failure.isEmpty())
                Q_EMIT message(tr("Could not dial: %1").arg(failure));
        });
    };
}

QString TLinkHandler::PhoneNumberOf(const QString &address)
{
    // The engine reports schemes in lower case.
    for (const QLatin1String prefix : {QLatin1String("phone://"), QLatin1String("tel:"), QLatin1String("callto:")}) {
        if (!address.startsWith(prefix))
            continue;
        QString number = address.mid(prefix.size());
        if (prefix != QLatin1String("phone://") && number.startsWith(QLatin1String("//")))
            number.remove(0, 2);
        return number;
    }
    return QString();
}

bool TLinkHandler::ReadMailClients(QStringList &names, QStringList &commands)
{
    return ::ReadMailClients(names, commands);
}

void TLinkHandler::setMailClients(const QStringList &names, const QStringList &commands)
{
    m_names = names;
    m_commands = commands;
}

bool TLinkHandler::WebBrowserBeforeNavigate(const TNavigationRequest &request, const TLinkSettings &settings)
{
    const QString &address = request.address;
    // Only a link the user followed in the page may start a program: a frame,
    // a redirect or a script must not run anything on its own.
    const bool userLink = request.mainFrame && request.linkClicked && request.userStarted;

    if (address.startsWith(QLatin1String("mailto:")) && !settings.mailer.isEmpty()) {
        qsizetype found = -1;
        for (qsizetype k = 0; k < m_names.size() && found < 0; ++k)
            if (m_names[k].compare(settings.mailer, Qt::CaseInsensitive) == 0)
                found = k;
        if (found >= 0) {
            // Refused without a click, so a script cannot open the mail program.
            if (userLink)
                m_launchMail(m_commands.value(found), MailtoWithoutAttachments(address));
            return true;
        }
    }

    const QString number = PhoneNumberOf(address);
    if (settings.phoneLinks && !number.isNull()) {
        if (userLink)
            m_dial(number);
        return false;
    }

    if (settings.execLocalFiles && address.startsWith(QLatin1Char('/')) && IsExistingFile(address)
        && MatchesMaskText(FileNameOfPath(address), settings.execExts)) {
        // Pagelens' own loads are typed, back/forward or reload navigations,
        // never link navigations, so they cannot be caught here.
        if (!request.linkClicked)
            return false;
        if (userLink)
            m_runFile(address);
        return true;
    }
    return false;
}
