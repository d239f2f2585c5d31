#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// What the window-wide keyboard commands act on. The main window implements it.
class TKeyTableHost
{
public:
    virtual ~TKeyTableHost() = default;
    virtual QWidget *hostWindow() = 0;
    virtual bool closeOnEscape() const = 0;
    virtual bool backEnabled() const = 0;
    virtual bool forwardEnabled() const = 0;
    virtual bool refreshEnabled() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void refreshDocument() = 0;
    virtual void CopySelection() = 0;
    virtual void focusBrowser() = 0;
    virtual bool browserFocused() const = 0;
    virtual bool isBrowser(const QWidget *widget) const = 0;   // the view or inside it
    // The focus is in a text field of the window (the location field): its
    // own editing keys (Escape, Ctrl+C, Ctrl+Insert, Ctrl+A) stay its own.
    virtual bool editingText() const = 0;
    virtual void ConfigureBookmarks() = 0;
    virtual void ShowFindFiles() = 0;
    virtual void ShowFindDialog() = 0;
    virtual void toggleBookmarkPanel() = 0;
    virtual void showOptions(int page) = 0;
    virtual void focusFileListIfShown() = 0;
    virtual void toggleSync() = 0;
    virtual void toggleFilePanel() = 0;
    virtual void ShowShortcuts() = 0;
    virtual void ShowAbout() = 0;
    virtual void dropDownBookmarks() = 0;
    virtual int GetZoom() = 0;
    virtual void SetZoom(int step) = 0;
    // Browser habits beyond the table's original keys.
    virtual void FindAgain(bool backward) = 0;
    virtual void ShowLocation() = 0;
};

// The window-wide key table: an application event filter that sees every key
// press before the focused widget (the web view would take Ctrl+C, Ctrl+A and
// Insert first), acting only while the host window is the active window and
// no popup (a menu, a drop-down list) has the keyboard. Escape means "close"
// only when nothing else ends with it: a mouse drag or a text field.
class TKeyTable : public QObject
{
    Q_OBJECT
public:
    TKeyTable(TKeyTableHost *host, QObject *parent = nullptr);

    // Returns true when the key was handled and must not be dispatched further.
    bool AppEventsMessage(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handles(const QKeyEvent *event) const;
    TKeyTableHost *m_host;
};
