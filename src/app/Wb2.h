// Wb2.h: the browser control, a QWebEngineView that speaks in the terms the
// program relies on: plain local paths for local documents, before-navigate with
// a cancel flag, navigate-complete once a document is shown, command states,
// text size steps, find, copy, and the offline and silent modes.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <atomic>

class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class TWb2Interceptor;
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

    // The address the program sees for a URL: the plain local path for file:
    // URLs (anchor after "#"), the URL's text otherwise.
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

    int GetZoom() const;          // 0..4, the nearest step; 2 without a document
    void SetZoom(int step);       // clamped to 0..4; nothing without a document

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

    QWebEngineProfile *Profile() const { return m_profile; }

Q_SIGNALS:
    // Raised for every navigation, the program's own included; setting *cancel
    // refuses it. userInitiated: a page navigation (link, form) within a second
    // of the user's own press in the page; false for scripts acting alone and
    // for the program's own loads (typed, back/forward, reload). A link that asks
    // for a new window arrives here as a link click and then opens in this view.
    // "phone:" navigations are always refused (the document stays) and report
    // the href as the page wrote it, escapes decoded ('phone://0123', where the
    // engine's URL says 'phone://0.0.0.83'); for a user's click that report comes
    // a moment later, once the page has told which link it was, and counts as
    // the user's only when the user activated that very link.
    void BeforeNavigate(const QString &address, bool *cancel, bool isMainFrame,
                        QWebEnginePage::NavigationType navigationType, bool userInitiated);
    void NavigateComplete(const QString &address);
    void TitleChange(const QString &title);
    void StatusTextChange(const QString &text);
    void CommandStateChange(int command, bool enable);
    void DownloadBegin();

protected:
    // Never a second window: see pageRequestsWindow().
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TWb2Page;
    bool pageAcceptsNavigation(const QUrl &url, QWebEnginePage::NavigationType type,
                               bool isMainFrame);
    bool navigationAllowed(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame,
                           bool userInitiated);
    void reportPhoneNavigation(const QUrl &url, QWebEnginePage::NavigationType type,
                               bool isMainFrame, bool userInitiated);
    void pageRequestsWindow(QWebEngineNewWindowRequest &request);
    void pageLoadingChanged(const QWebEngineLoadingInfo &info);
    void watchInputOf(QObject *child);
    void reportHistory();

    QWebEngineProfile *m_profile = nullptr;
    TWb2Page *m_page = nullptr;
    TWb2Interceptor *m_interceptor = nullptr;
    QElapsedTimer m_lastUserInput;
    QUrl m_windowLoad;        // a new window's document, loaded here after its link passed
    int m_wheelZoom = 0;      // Ctrl+wheel turns not yet a whole step
    bool m_hasDocument = false;
    bool m_offline = false;
    bool m_silent = false;
    bool m_closing = false;
};
