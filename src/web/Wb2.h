// SPDX-License-Identifier: GPL-3.0-or-later
// Wb2.h: the browser control, a QWebEngineView that speaks in the terms the
// program relies on: plain local paths for local documents, before-navigate with
// a cancel flag, navigate-complete once a document is shown, command states,
// text size steps, find, copy, and the offline and silent modes.
//
// Local pages are untrusted. The engine loads local files through the local
// scheme (LocalScheme.h), one origin per site (Sites.h), and never as file: URLs; this
// class is the one place that maps between that scheme and file paths, so
// everything above it sees plain paths. Offline, the request guard and the
// offline gate let nothing leave the machine; a program, mail or phone link
// counts as the user's only when the user's own click or Enter landed on that
// very link.
#pragma once

#include "web/OfflineGate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class TLocalOrigins;
class TRequestGuard;
class TWb2Page;

class TWb2 : public QWebEngineView
{
    Q_OBJECT
public:
    // Command numbers of the command state event.
    enum { cmdAll = -1, cmdForward = 1, cmdBack = 2 };
    // Zoom factors of the text size steps 0 to 4; step 2 is 100 %.
    static constexpr double ZoomFactors[5] = {0.75, 0.9, 1.0, 1.25, 1.5};
    static constexpr int DefaultZoomStep = 2;
    // A link navigation counts as the user's within this time after real input.
    static constexpr qint64 UserInputWindowMs = 1000;

    explicit TWb2(QWidget *parent = nullptr);
    ~TWb2() override;

    // Whether the web engine's helper process is installed, so that a view can
    // render anything at all.
    static bool IsInstalled();
    static QString NotInstalledMessage();
    // The status line for a web address not opened while offline.
    static QString OfflineRefusal(const QString &address);

    // Before the application object: registers the local scheme with the
    // engine. The first view starts the engine with its switches (no canvas
    // read-back, WebRTC only through a proxy).
    static void PrepareEngine();

    // The address the program sees for a URL: the plain local path for local
    // files, whether the URL is a file: or a local-scheme one (anchor after
    // "#"), the URL's text otherwise.
    static QString AddressOfUrl(const QUrl &url);
    // The URL of a local file and an optional anchor; never pasted into a string,
    // so names with "%", blanks, "?" or "#" open the right file.
    static QUrl UrlOfFile(const QString &path, const QString &anchor = QString());

    // Navigate to an address: a local path (an existing file as a whole, else
    // the text before the first "#" and the anchor after it) or a URL.
    void Navigate(const QString &address);
    void NavigateFile(const QString &path, const QString &anchor = QString());
    void GoBack();
    void GoForward();
    void Refresh();

    // Whether a document has been shown (none before the first navigation).
    bool HasDocument() const { return m_hasDocument; }
    // The address of the current document, empty when there is none.
    QString LocationURL() const;

    int GetZoom() const;    // 0..4, the nearest step; 2 without a document
    void SetZoom(int step); // clamped to 0..4; nothing without a document

    void Copy();

    // Opens a link of the page here, as the user's own click on it (the page's
    // menu: "Open link in new tab/window"); link handling sees it first.
    void OpenLink(const QUrl &url);

    bool Offline() const { return m_offline; }
    void SetOffline(bool on);
    bool Silent() const { return m_silent; }
    void SetSilent(bool on);

    // Time since the last real mouse or key press in the page, or -1 if none.
    qint64 MsSinceUserInput() const;
    bool UserInputIsRecent() const;
    // Whether the user's own click or Enter just landed on a link to target
    // (see BeforeNavigate); the note is used up. For what a link starts
    // without a navigation, a download.
    bool TakeUserActivation(const QUrl &target);

    QWebEngineProfile *Profile() const { return m_profile; }

    // "Forget what sites stored": storage, cookies and cache of every local
    // site; each site starts afresh under a new origin.
    static void ForgetSiteData();

    struct TContext;

Q_SIGNALS:
    // Raised for every navigation, the program's own included; setting *cancel
    // refuses it. userInitiated: the main frame follows the very link that the
    // user's own click or Enter landed on, within a second, with the href it had
    // when the user pressed; false for anything a script does, whatever input
    // came before, and for the program's own loads (typed, back/forward,
    // reload). A link that asks for a new window arrives here as a link click
    // and then opens in this view. "phone:" navigations are always refused (the
    // document stays) and report the user's link as the page wrote it, escapes
    // decoded ('phone://0123', where the engine's URL says 'phone://0.0.0.83').
    // Addresses the engine would hand to the desktop (other schemes) are
    // refused once reported; only the user's own mail link goes on to the
    // desktop's mail program.
    void BeforeNavigate(const QString &address, bool *cancel, bool isMainFrame,
                        QWebEnginePage::NavigationType navigationType, bool userInitiated);
    void NavigateComplete(const QString &address);
    // A main-frame load committed: the new document shows (and reads on)
    // while it still loads; LocationURL, zoom, Find and Copy work from here.
    // NavigateComplete follows when the load ends.
    void DocumentShown(const QString &address);
    void TitleChange(const QString &title);
    void StatusTextChange(const QString &text);
    void CommandStateChange(int command, bool enable);
    void DownloadBegin();
    // A new document stands in the main frame, before any of its scripts ran.
    void DocumentCreated(const QString &address);

protected:
    // Never a second window: see pageRequestsWindow().
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TWb2Page;
    bool pageAcceptsNavigation(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    bool navigationAllowed(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame, bool userInitiated,
                           const QString &rawHref);
    void pageRequestsWindow(QWebEngineNewWindowRequest &request);
    // The link world's note of the user's activation of a link (raw href, href).
    void noteActivation(const QString &rawHref, const QString &href);
    // Takes the note when it names target and is recent; gives the raw href.
    bool takeActivation(const QUrl &target, QString *rawHref);
    void pageLoadingChanged(const QWebEngineLoadingInfo &info);
    void watchInputOf(QObject *child);
    void reportHistory();
    QUrl documentOf(const QUrl &shown) const;

    struct TActivation
    {
        QString rawHref;
        QUrl href;
        QElapsedTimer age;
    };

    std::shared_ptr<TContext> m_context;
    std::shared_ptr<TLocalOrigins> m_origins;
    QWebEngineProfile *m_profile = nullptr;
    TWb2Page *m_page = nullptr;
    TRequestGuard *m_guard = nullptr;
    TOfflineGate m_gate;
    QElapsedTimer m_lastUserInput;
    QString m_activationMarker; // a secret of this view: only its link world writes it
    std::optional<TActivation> m_activation;
    QUrl m_windowLoad;      // a new window's document, loaded here after its link passed
    QUrl m_pendingDocument; // the main frame's navigation under way
    QUrl m_documentUrl;     // the document loaded, as asked for, with its anchor
    int m_wheelZoom = 0;    // Ctrl+wheel turns not yet a whole step
    QString m_reported[2];  // the last address reported, for a frame and the main frame
    bool m_hasDocument = false;
    bool m_loading = false;   // a main-frame load has started and not ended
    bool m_committed = false; // and its document shows
    bool m_offline = false;
    bool m_silent = false;
};
