// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageFind.h"

#include "web/FindDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// The engine tells how many matches there are and which one it shows, not
// where. This finds the same match by counting the occurrences in the page's
// text in document order, and answers [left, top, width, height, count] in the
// viewport's CSS pixels; the count tells whether it saw what the engine saw.
constexpr const char LocateMatchScript[] = R"JS(
(function (text, matchCase, wanted) {
    'use strict';
    var root = document.body || document.documentElement;
    if (!root || !text)
        return null;
    var needle = matchCase ? text : text.toLowerCase();
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null);
    var count = 0, box = null, node;
    while ((node = walker.nextNode())) {
        var parent = node.parentElement;
        if (!parent || parent.closest('script, style, noscript, template, head'))
            continue;
        var hay = matchCase ? node.data : node.data.toLowerCase();
        for (var at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.length)) {
            var range = document.createRange();
            range.setStart(node, at);
            range.setEnd(node, at + text.length);
            if (!range.getClientRects().length)
                continue;      // not rendered: the engine does not count it
            if (++count === wanted) {
                var r = range.getBoundingClientRect();
                box = [r.left, r.top, r.width, r.height];
            }
        }
    }
    return box ? box.concat([count]) : [0, 0, 0, 0, count];
})
)JS";

// The engine starts a new search at the page's selection, else at the top.
// A search starts where the user is reading: unless the user has selected
// something on screen, the caret goes to the first text at or below the top
// of the view. Runs in the program's own script world.
constexpr const char StartWhereReadingScript[] = R"JS(
(function () {
    'use strict';
    var selection = window.getSelection();
    var height = window.innerHeight;
    if (!selection)
        return false;
    if (selection.rangeCount) {
        // A selection or a caret the user put on screen is the user's own starting point.
        var rect = selection.getRangeAt(0).getBoundingClientRect();
        if ((rect.width || rect.height) && rect.bottom > 0 && rect.top < height)
            return false;
    }
    var root = document.body || document.documentElement;
    if (!root)
        return false;
    if (window.scrollY <= 0 && window.scrollX <= 0) {
        selection.removeAllRanges(); // from the top, as always
        return false;
    }
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null);
    var node;
    while ((node = walker.nextNode())) {
        var parent = node.parentElement;
        if (!parent || !node.data.trim() || parent.closest('script, style, noscript, template, head'))
            continue;
        var range = document.createRange();
        range.selectNodeContents(node);
        var rects = range.getClientRects();
        for (var i = 0; i < rects.length; ++i) {
            if (rects[i].bottom > 0 && rects[i].height > 0) {
                var offset = 0;
                if (rects[i].top < 0 && document.caretRangeFromPoint) {
                    // A long text begun above the view: from its first line on screen.
                    var at = document.caretRangeFromPoint(rects[i].left + 1, 1);
                    if (at && at.startContainer === node)
                        offset = at.startOffset;
                }
                selection.collapse(node, offset);
                return true;
            }
        }
    }
    return false;
})()
)JS";

QString jsString(const QString &text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x2028
            || c.unicode() == 0x2029)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

} // namespace

TPageFind::TPageFind(QWebEngineView *view, QObject *parent) : QObject(parent), m_view(view)
{}

TPageFind::~TPageFind()
{
    delete m_dialog;
}

void TPageFind::ShowDialog()
{
    if (!m_dialog) {
        // Parented to the view: the dialog stays on top of the main window
        // and goes with it.
        m_dialog = new TFindDialog(m_view);
        if (!m_text.isEmpty())
            m_dialog->SetText(m_text);
        connect(m_dialog, &TFindDialog::findNext, this, &TPageFind::Find);
        connect(m_dialog, &QDialog::finished, this, [this] {
            ++m_generation;
            m_searching = false;
            m_view->findText(QString()); // clears the highlight
        });
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void TPageFind::Find(const QString &text, bool matchCase, bool backward)
{
    if (text.isEmpty())
        return;
    // The engine takes the same text again as "next", in its old session:
    // with another case rule, or on another page, the search starts afresh.
    const bool newSearch = !m_searching || text != m_text || matchCase != m_matchCase || m_view->url() != m_searchedUrl;
    if (newSearch && text == m_text)
        m_view->findText(QString());
    m_searching = true;
    m_searchedUrl = m_view->url();
    m_text = text;
    m_matchCase = matchCase;
    if (m_dialog && m_dialog->Text() != text)
        m_dialog->SetText(text);
    QWebEnginePage::FindFlags flags;
    if (matchCase)
        flags |= QWebEnginePage::FindCaseSensitively;
    if (backward)
        flags |= QWebEnginePage::FindBackward;
    const int generation = ++m_generation;
    QPointer<TPageFind> self(this);
    auto find = [self, generation, text, flags] {
        if (!self || generation != self->m_generation)
            return;
        self->m_view->findText(text, flags, [self, generation](const QWebEngineFindTextResult &result) {
            if (self && generation == self->m_generation)
                self->showResult(result);
        });
    };
    if (!newSearch) {
        find();
        return;
    }
    m_view->page()->runJavaScript(QString::fromUtf8(StartWhereReadingScript), QWebEngineScript::ApplicationWorld,
                                  [find](const QVariant &) { find(); });
}

void TPageFind::FindAgain(bool backward)
{
    if (m_text.isEmpty()) {
        ShowDialog();
        return;
    }
    Find(m_text, m_matchCase, backward);
}

void TPageFind::showResult(const QWebEngineFindTextResult &result)
{
    const int count = result.numberOfMatches();
    const int active = count > 0 ? result.activeMatch() : 0;
    if (m_dialog)
        m_dialog->SetResult(active, count);
    m_matchRect = QRect();
    QObject::disconnect(m_retry);
    Q_EMIT found(active, count);
    if (count > 0)
        locateMatch(active, count, 0);
}

void TPageFind::locateMatch(int active, int count, int attempt)
{
    // One arg() call: the searched text may itself hold "%1".
    const QString call =
        QStringLiteral("%1(%2, %3, %4)")
            .arg(QString::fromUtf8(LocateMatchScript), jsString(m_text),
                 m_matchCase ? QStringLiteral("true") : QStringLiteral("false"), QString::number(active));
    const int generation = m_generation;
    QPointer<TPageFind> self(this);
    m_view->page()->runJavaScript(
        call, QWebEngineScript::ApplicationWorld, [self, generation, active, count, attempt](const QVariant &answer) {
            if (!self || generation != self->m_generation)
                return;
            const QVariantList box = answer.toList();
            QRect local;
            if (box.size() == 5 && box.at(4).toInt() == count) {
                // CSS pixels of the viewport, scaled by the page's zoom.
                const double zoom = self->m_view->page()->zoomFactor();
                const QRectF css(box.at(0).toDouble(), box.at(1).toDouble(), box.at(2).toDouble(),
                                 box.at(3).toDouble());
                local = QRectF(css.topLeft() * zoom, css.size() * zoom).toAlignedRect();
            }
            // The engine may answer before it has scrolled to the match:
            // measured outside the view, it is measured again once the page
            // has moved.
            if (!local.isEmpty() && !self->m_view->rect().intersects(local) && attempt < 3) {
                self->m_retry = QObject::connect(self->m_view->page(), &QWebEnginePage::scrollPositionChanged, self,
                                                 [self, active, count, attempt] {
                                                     QObject::disconnect(self->m_retry);
                                                     self->locateMatch(active, count, attempt + 1);
                                                 });
                return;
            }
            QRect match;
            if (!local.isEmpty())
                match = QRect(self->m_view->mapToGlobal(local.topLeft()), local.size());
            self->m_matchRect = match;
            self->keepDialogClearOf(match);
            Q_EMIT self->placed();
        });
}

void TPageFind::keepDialogClearOf(const QRect &match)
{
    if (!m_dialog || !m_dialog->isVisible())
        return;
    QRect area;
    if (QScreen *screen = m_view->screen())
        area = screen->availableGeometry();
    QRect frame = m_dialog->frameGeometry();
    const QPoint inside = m_dialog->pos() - frame.topLeft(); // the window frame's share
    QRect avoid = match;
    if (avoid.isEmpty()) {
        // Where the match is cannot be told (text split over elements, a
        // frame): the engine scrolls a match it moves to into the middle of
        // the view, so the dialog keeps to the view's lower edge.
        const QRect view(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
        avoid = QRect(view.left(), view.top(), view.width(), view.height() * 2 / 3);
    }
    avoid.adjust(-8, -8, 8, 8);
    if (!frame.intersects(avoid))
        return;
    // Below the match, else above it, else beside it; always on the screen.
    QList<QRect> places;
    places << frame.translated(0, avoid.bottom() + 1 - frame.top())
           << frame.translated(0, avoid.top() - 1 - frame.bottom())
           << frame.translated(avoid.right() + 1 - frame.left(), 0)
           << frame.translated(avoid.left() - 1 - frame.right(), 0);
    for (const QRect &place : std::as_const(places)) {
        if (area.isEmpty() || area.contains(place)) {
            m_dialog->move(place.topLeft() + inside);
            return;
        }
    }
}

bool TPageFind::IsDialog(const QWidget *w) const
{
    return w && w == static_cast<const QWidget *>(m_dialog.data());
}

TFindDialog *TPageFind::Dialog() const
{
    return m_dialog.data();
}
