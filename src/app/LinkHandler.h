// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// What link handling needs to know of one navigation the browser is about to make.
struct TNavigationRequest
{
    QString address; // plain local path for file: URLs, else the URL text
    bool mainFrame = true;
    bool linkClicked = false; // a link navigation (click, script click or location change)
    bool userStarted = false; // real input in the page within the last second
};

// The settings link handling reads at each navigation, so Options changes act at once.
struct TLinkSettings
{
    QString mailer;
    bool phoneLinks = true;
    bool execLocalFiles = true;
    QString execExts = QStringLiteral("*.exe;*.lnk");
};

// Mail, phone and local-program links: the main window asks it before the
// browser follows an address, and cancels the navigation when it says so.
// Phone links are "phone://", "tel:" and "callto:" ones. A mail address goes
// out without fields that would attach a file.
class TLinkHandler : public QObject
{
    Q_OBJECT
public:
    // How a mail program is started: its command (the desktop-file ID of its
    // entry) with the whole mail address as the one argument.
    using MailLauncher = std::function<bool(const QString &command, const QString &address)>;
    using FileRunner = std::function<bool(const QString &path)>;
    using PhoneDialer = std::function<void(const QString &number)>;

    explicit TLinkHandler(QObject *parent = nullptr);

    // Fills the two aligned lists from the desktop entries that handle mailto:
    // names, and the desktop-file IDs that start them.
    static bool ReadMailClients(QStringList &names, QStringList &commands);

    void setMailClients(const QStringList &names, const QStringList &commands);
    QStringList MailClientNames() const { return m_names; }
    QStringList MailClientCommands() const { return m_commands; }

    // Returns true when the navigation is to be cancelled.
    bool WebBrowserBeforeNavigate(const TNavigationRequest &request, const TLinkSettings &settings);

    void setMailLauncher(MailLauncher f) { m_launchMail = std::move(f); }
    void setFileRunner(FileRunner f) { m_runFile = std::move(f); }
    void setPhoneDialer(PhoneDialer f) { m_dial = std::move(f); }

    // The number of a phone link ("phone://", "tel:" or "callto:"), or a null
    // string for any other address.
    static QString PhoneNumberOf(const QString &address);

Q_SIGNALS:
    // A line for the status bar: what became of a program, mail or phone link.
    void message(const QString &text);

private:
    QStringList m_names;
    QStringList m_commands;
    MailLauncher m_launchMail;
    FileRunner m_runFile;
    PhoneDialer m_dial;
};
