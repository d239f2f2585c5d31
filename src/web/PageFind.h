// SPDX-License-Identifier: GPL-3.0-or-later
// PageFind.h: find in the shown page: the modeless Find dialog, the last
// search again (F3, Shift+F3), the number of matches, and a dialog that moves
// out of the way of the match it shows.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>

class QWebEngineFindTextResult;
class QWebEngineView;
class TFindDialog;

class TPageFind : public QObject
{
    Q_OBJECT
public:
    explicit TPageFind(QWebEngineView *view, QObject *parent = nullptr);
    ~TPageFind() override;

    void ShowDialog();
    TFindDialog *Dialog() const; // null until first shown
    // Whether w is the Find dialog (it belongs to the browser, not to a form).
    bool IsDialog(const QWidget *w) const;

    // Searches the page; repeating the same search moves to the next match.
    void Find(const QString &text, bool matchCase, bool backward);
    // F3 and Shift+F3: the last search again, forwards or backwards; without
    // one, the dialog opens.
    void FindAgain(bool backward);
    QString LastText() const { return m_text; }

    // Where the match shown last lies on the screen; empty when unknown.
    QRect MatchRect() const { return m_matchRect; }

Q_SIGNALS:
    // A search ended: the number of the shown match (1-based, 0 for none) of count.
    void found(int active, int count);
    // The dialog has been placed for the match just found.
    void placed();

private:
    void showResult(const QWebEngineFindTextResult &result);
    void locateMatch(int active, int count, int attempt);
    void keepDialogClearOf(const QRect &match);

    QWebEngineView *m_view;
    QPointer<TFindDialog> m_dialog;
    QString m_text;
    bool m_matchCase = false;
    bool m_searching = false; // a search of the engine is under way, on m_searchedUrl
    QUrl m_searchedUrl;
    QRect m_matchRect;
    int m_generation = 0;            // answers for an older search are dropped
    QMetaObject::Connection m_retry; // waits for the page to scroll to the match
};
