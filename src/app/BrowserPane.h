// SPDX-License-Identifier: GPL-3.0-or-later
// BrowserPane.h: the viewer pane of the main window and the commands around it:
// opening documents, the caption, status text, navigation buttons, text size,
// find, copy, and the offline and silent modes. The main window owns one, puts
// ViewerPane() into its layout and the actions into its toolbar, and connects
// the signals it follows up.
#pragma once

#include "web/Wb2.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QStackedLayout;
class QWidget;
class TPageDownloads;
class TPageFind;
class TPageMenu;
class TPagePrint;

class TBrowserPane : public QObject
{
    Q_OBJECT
public:
    static QString ApplicationTitle() { return QStringLiteral("Pagelens"); }

    // parentWidget becomes the parent of the viewer pane panel.
    explicit TBrowserPane(QWidget *parentWidget, QObject *parent = nullptr);

    QWidget *ViewerPane() const { return m_viewerPane; }
    TWb2 *WebBrowser() const { return m_webBrowser; }

    // The widget in front until the first document is opened (the image panel);
    // the pane takes ownership. Until one is given, a blank panel stands there.
    void SetEmptyFace(QWidget *face);
    QWidget *EmptyFace() const { return m_emptyFace; }
    bool BrowserInFront() const;

    bool OpenDocument(const QString &address);
    QString CurrentAddress() const;

    bool ApplyingSettings() const { return m_applyingSettings; }
    void SetApplyingSettings(bool on) { m_applyingSettings = on; }

    bool Offline() const { return m_offline; }
    void SetOffline(bool on);
    bool Silent() const { return m_silent; }
    void SetSilent(bool on);
    // The control offers the offline and silent modes (for the Options dialog).
    bool ExtendedInterface() const { return true; }

    void UpdateCaption(const QString &title);
    QString Caption() const;

    int GetZoom() const;
    void SetZoom(int step);
    // One press of "Font Size": down when Ctrl is held.
    void StepFontSize(bool down);
    // The zoom keys: a step up or down, stopping at the ends; back to 100 %.
    void zoomIn();
    void zoomOut();
    void zoomReset();

    void ShowFindDialog();
    // F3 and Shift+F3: the last search again; the dialog when there was none.
    void findNext();
    void findPrevious();
    // Finds text on the page (as typed in the dialog, which shows it next time).
    void FindText(const QString &text);
    TPageFind *PageFind() const { return m_find; }
    // Windows of the browser's own, which belong to the main window (the Find dialog).
    bool OwnsWindow(const QWidget *window) const;
    void CopySelection();
    // Ctrl+P and the page menu's "Print...": the print dialog for the page shown.
    void PrintPage();
    // "Save as PDF...": the page shown as a PDF file the user names.
    void SaveAsPdf();
    TPagePrint *PagePrint() const { return m_print; }

    // A message in the status bar, until the next status text.
    void ShowStatusMessage(const QString &text);
    // Which local program files a document or link the engine cannot show
    // may hand to the desktop (see TPageDownloads::SetRunPolicy).
    void SetRunPolicy(std::function<bool(const QString &path)> policy);

    QString LastAddress() const { return m_lastAddress; }
    QString DocumentTitle() const { return m_documentTitle; }
    QString StatusText() const { return m_statusText; }

    QAction *BackAction() const { return m_backAction; }
    QAction *ForwardAction() const { return m_forwardAction; }
    QAction *RefreshAction() const { return m_refreshAction; }
    QAction *FontSizeAction() const { return m_fontSizeAction; }
    QAction *FindAction() const { return m_findAction; }

public Q_SLOTS:
    void WebBrowserNavigateComplete(const QString &address);
    void WebBrowserTitleChange(const QString &title);
    void WebBrowserStatusTextChange(const QString &text);
    void WebBrowserCommandStateChange(int command, bool enable);
    void WebBrowserDownloadBegin();
    void BackBtnClick();
    void ForwardBtnClick();
    void RefreshBtnClick();
    void FontSizeBtnClick();
    void FindBtnClick();

Q_SIGNALS:
    void captionChanged(const QString &caption);
    void statusTextChanged(const QString &text);
    // After LastAddress is stored: the main window's synchronisation and watch.
    void navigateCompleted(const QString &address);
    // The document shows while it loads on: the file browser follows it now.
    void documentShown(const QString &address);
    // The browser's before-navigate, for link handling (see TWb2::BeforeNavigate).
    void beforeNavigate(const QString &address, bool *cancel, bool isMainFrame,
                        QWebEnginePage::NavigationType navigationType, bool userInitiated);

private:
    void bringToFront(QWidget *widget);
    void WebBrowserBeforeNavigate(const QString &address, bool *cancel, bool isMainFrame,
                                  QWebEnginePage::NavigationType navigationType, bool userInitiated);
    QString shownTitle(const QString &title) const;

    QWidget *m_viewerPane;
    QStackedLayout *m_stack;
    TWb2 *m_webBrowser;
    QPointer<QWidget> m_emptyFace;
    QAction *m_backAction;
    QAction *m_forwardAction;
    QAction *m_refreshAction;
    QAction *m_fontSizeAction;
    QAction *m_findAction;
    TPageFind *m_find;
    TPageDownloads *m_downloads;
    TPageMenu *m_menu;
    TPagePrint *m_print;
    QString m_lastAddress;
    QString m_documentTitle;
    QString m_engineTitle; // the title as the engine reported it
    QString m_statusText;
    bool m_applyingSettings = false;
    bool m_offline = false;
    bool m_silent = false;
    bool m_documentOpened = false;
};
