// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinkHandler.h"

#include "app/Common.h"
#include "framework/DesktopEntry.h"
#include "framework/MaskSearch.h"

#include <QDesktopServices>
#include <QUrl>

TLinkHandler::TLinkHandler(QObject *parent) : QObject(parent)
{
    m_launchMail = [](const QString &desktopId, const QString &address) {
        return StartDesktopEntry(desktopId, address);
    };
    m_runFile = [](const QString &path) { return RunFile(path); };
    // The desktop's tel: handler; its result is not examined.
    m_dial = [](const QString &number) { QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + number)); };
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
                m_launchMail(m_commands.value(found), address);
            return true;
        }
    }

    if (settings.phoneLinks && address.startsWith(QLatin1String("phone://"))) {
        if (userLink)
            m_dial(address.mid(8));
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
