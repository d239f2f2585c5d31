// SPDX-License-Identifier: GPL-3.0-or-later
// PageMenu.h: the page's context menu. It is the engine's own menu, with the
// items that cannot work in a viewer of one pane made to work here: a link's
// new tab or window opens in the view, "Save" items ask for a file, "View page
// source" shows the document's file. Items that can do nothing are left out.
#pragma once

#include <QObject>

class QMenu;
class QUrl;
class TPageDownloads;
class TWb2;

class TPageMenu : public QObject
{
    Q_OBJECT
public:
    TPageMenu(TWb2 *view, TPageDownloads *downloads, QObject *parent = nullptr);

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
};
