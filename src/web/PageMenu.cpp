// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageMenu.h"

#include "framework/Addresses.h"
#include "web/PageDownloads.h"
#include "web/PageSource.h"
#include "web/Wb2.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

TPageMenu::TPageMenu(TWb2 *view, TPageDownloads *downloads, QObject *parent)
    : QObject(parent), m_view(view), m_downloads(downloads)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &TPageMenu::popup);
}

void TPageMenu::popup(const QPoint &pos)
{
    QMenu *menu = CreateMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->mapToGlobal(pos));
}

QMenu *TPageMenu::CreateMenu()
{
    const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    if (!request)
        return nullptr;
    QMenu *menu = m_view->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("PageMenu"));
    const QUrl link = request->linkUrl();
    const QUrl media = request->mediaUrl();
    const bool localDocument = m_view->LocationURL().startsWith(QLatin1Char('/'));

    // Our own item in place of the engine's, under the same text.
    auto replace = [menu](QAction *item, const std::function<void()> &act) {
        auto *own = new QAction(item->icon(), item->text(), menu);
        QObject::connect(own, &QAction::triggered, menu, act);
        menu->insertAction(item, own);
        menu->removeAction(item);
    };
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        QWebEnginePage::WebAction which = QWebEnginePage::NoWebAction;
        for (int i = 0; i < QWebEnginePage::WebActionCount && which == QWebEnginePage::NoWebAction; ++i)
            if (m_view->pageAction(QWebEnginePage::WebAction(i)) == item)
                which = QWebEnginePage::WebAction(i);
        switch (which) {
        case QWebEnginePage::OpenLinkInThisWindow:
        case QWebEnginePage::OpenLinkInNewWindow:
        case QWebEnginePage::OpenLinkInNewTab:
        case QWebEnginePage::OpenLinkInNewBackgroundTab:
            // A viewer of one pane: every way of opening a link opens it here.
            replace(item, [this, link] { m_view->OpenLink(link); });
            break;
        case QWebEnginePage::CopyLinkToClipboard:
            // A path or file: address the user can paste, never the internal one.
            replace(item, [link] { QGuiApplication::clipboard()->setText(PastableAddress(link)); });
            break;
        case QWebEnginePage::DownloadLinkToDisk: replace(item, [this, link] { m_downloads->SaveUrl(link); }); break;
        case QWebEnginePage::DownloadImageToDisk:
        case QWebEnginePage::DownloadMediaToDisk: replace(item, [this, media] { m_downloads->SaveUrl(media); }); break;
        case QWebEnginePage::SavePage: replace(item, [this] { m_downloads->SavePage(); }); break;
        case QWebEnginePage::ViewSource:
            if (localDocument)
                replace(item, [this] { viewSource(); });
            else
                menu->removeAction(item); // the engine's opens a window nobody gets
            break;
        case QWebEnginePage::InspectElement:
            menu->removeAction(item); // no developer tools here
            break;
        default: break;
        }
    }
    // No separator at either end or twice in a row after the removals.
    QAction *previous = nullptr;
    for (QAction *item : menu->actions()) {
        if (item->isSeparator() && (!previous || previous->isSeparator()))
            menu->removeAction(item);
        else
            previous = item;
    }
    if (previous && previous->isSeparator())
        menu->removeAction(previous);
    return menu;
}

QString TPageMenu::PastableAddress(const QUrl &link)
{
    const QString path = TWb2::AddressOfUrl(link.adjusted(QUrl::RemoveFragment));
    if (!path.startsWith(QLatin1Char('/')))
        return TWb2::AddressOfUrl(link);
    if (!link.hasFragment())
        return path;
    QUrl file = QUrl::fromLocalFile(path);
    file.setFragment(link.fragment(QUrl::FullyDecoded), QUrl::DecodedMode);
    return file.toString(QUrl::FullyEncoded);
}

void TPageMenu::viewSource()
{
    QString error;
    if (!TPageSourceWindow::Show(m_view->window(), DocumentOf(m_view->LocationURL()), &error))
        Q_EMIT message(error);
}
