// SPDX-License-Identifier: GPL-3.0-or-later
// PageMenu.h: the page's context menu. It is the engine's own menu, with the
// items that cannot work in a viewer of one pane made to work here: a link's
// new tab or window opens in the view, "Save" items ask for a file, "View page
// source" shows the document's file. Items that can do nothing are left out.
// A web link can also go to the desktop's browser; the page prints and saves
// as PDF from here too.
#pragma once

#include <QObject>

class QMenu;
class QUrl;
class TPageDownloads;
class TPagePrint;
class TWb2;

class TPageMenu : public QObject
{
    Q_OBJECT
public:
    TPageMenu(TWb2 *view, TPageDownloads *downloads, TPagePrint *print, QObject *parent = nullptr);

    // The menu for the view's last context menu request; the caller owns it.
    QMenu *CreateMenu();

    // What "Copy link address" copies: a local link's path, or its file:
    // address when it has an anchor; any other link as it is.
    static QString PastableAddress(const QUrl &link);

Q_SIGNALS:
    void message(const QString &text);

private:
    void popup(const QPoint &pos);
    void viewSource();

    TWb2 *m_view;
    TPageDownloads *m_downloads;
    TPagePrint *m_print;
};
