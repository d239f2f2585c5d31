// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DockToolbar.h"

#include "framework/FirstExpose.h"
#include "framework/IniFile.h"
#include "framework/PlacementValues.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <map>

namespace DockToolbar {

namespace {

QString nameError()
{
    return QStringLiteral("Cannot save tool window's position because Name property is not set");
}

bool horizontalArea(Qt::ToolBarArea area)
{
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

// The docked toolbars of `area`, rows keyed by their distance from the window edge.
std::map<int, QList<QToolBar *>> rowsOf(const QMainWindow *window, Qt::ToolBarArea area,
                                        const QToolBar *except = nullptr)
{
    // Positions are only meaningful once the layout has placed the toolbars.
    if (window->layout())
        window->layout()->activate();
    std::map<int, QList<QToolBar *>> rows;
    for (QToolBar *tb : window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly)) {
        if (tb == except || tb->isFloating() || tb->isHidden() || window->toolBarArea(tb) != area)
            continue;
        int key = 0;
        switch (area) {
        case Qt::TopToolBarArea: key = tb->y(); break;
        case Qt::BottomToolBarArea: key = -(tb->y() + tb->height()); break;
        case Qt::LeftToolBarArea: key = tb->x(); break;
        default: key = -(tb->x() + tb->width()); break;
        }
        rows[key].append(tb);
    }
    for (auto &[key, list] : rows) {
        std::sort(list.begin(), list.end(), [area](QToolBar *a, QToolBar *b) {
            return horizontalArea(area) ? a->x() < b->x() : a->y() < b->y();
        });
    }
    return rows;
}

// Puts a docked toolbar into row `row` of `area`, before the first toolbar
// of that row lying beyond `pos`.
void placeInDock(QMainWindow *window, QToolBar *toolbar, Qt::ToolBarArea area, int row, int pos)
{
    const auto rows = rowsOf(window, area, toolbar);
    QList<QList<QToolBar *>> lines;
    for (const auto &entry : rows)
        lines.append(entry.second);
    window->removeToolBar(toolbar);
    if (row < 0 || row >= lines.size()) {
        if (!lines.isEmpty())
            window->addToolBarBreak(area);
        window->addToolBar(area, toolbar);
    } else {
        const QList<QToolBar *> &line = lines.at(row);
        QToolBar *before = nullptr;
        for (QToolBar *tb : line) {
            const int p = horizontalArea(area) ? tb->x() : tb->y();
            if (p > pos) {
                before = tb;
                break;
            }
        }
        if (before) {
            window->insertToolBar(before, toolbar);
        } else if (row + 1 < lines.size()) {
            // Last in a row that has another after it: join the next row's
            // first toolbar, then break again after ourselves.
            QToolBar *next = lines.at(row + 1).first();
            window->removeToolBarBreak(next);
            window->insertToolBar(next, toolbar);
            window->insertToolBarBreak(next);
        } else {
            window->addToolBar(area, toolbar);
        }
    }
    toolbar->show();
}

// The floating place read from the file where floating does not work: it
// goes back into the file unchanged.
const char *const keptFloatPlace = "pagelensKeptFloatPlace";

// Shows a floating toolbar once its main window is on the screen: a tool
// window mapped before its main window comes up under it, and may take the
// activation that belongs to the main window.
const QString showWithWindow = QStringLiteral("pagelens-show-with-window");

void setToolbarVisible(QMainWindow *window, QToolBar *toolbar, bool visible)
{
    const bool mainOnScreen = window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
    if (visible && toolbar->isFloating() && !mainOnScreen) {
        if (!FirstExposeWaiting(toolbar, showWithWindow))
            WhenFirstExposed(window, toolbar, showWithWindow, [window, toolbar] {
                // After the expose has been handled: the main window is mapped.
                QMetaObject::invokeMethod(
                    toolbar,
                    [window, toolbar] {
                        if (toolbar->isFloating() && window->isVisible())
                            toolbar->show();
                    },
                    Qt::QueuedConnection);
            });
        return;
    }
    toolbar->setVisible(visible);
}

} // namespace

QString DockName(int toolBarArea)
{
    switch (toolBarArea) {
    case Qt::BottomToolBarArea: return QStringLiteral("BottomDock");
    case Qt::LeftToolBarArea: return QStringLiteral("LeftDock");
    case Qt::RightToolBarArea: return QStringLiteral("RightDock");
    default: return QStringLiteral("TopDock");
    }
}

int DockArea(const QString &dockName)
{
    if (dockName.compare(QLatin1String("TopDock"), Qt::CaseInsensitive) == 0)
        return Qt::TopToolBarArea;
    if (dockName.compare(QLatin1String("BottomDock"), Qt::CaseInsensitive) == 0)
        return Qt::BottomToolBarArea;
    if (dockName.compare(QLatin1String("LeftDock"), Qt::CaseInsensitive) == 0)
        return Qt::LeftToolBarArea;
    if (dockName.compare(QLatin1String("RightDock"), Qt::CaseInsensitive) == 0)
        return Qt::RightToolBarArea;
    return 0;
}

int DockRow(const QMainWindow *window, const QToolBar *toolbar)
{
    if (toolbar->isFloating())
        return 0;
    int row = 0;
    for (const auto &entry : rowsOf(window, window->toolBarArea(toolbar))) {
        if (entry.second.contains(const_cast<QToolBar *>(toolbar)))
            return row;
        ++row;
    }
    return 0;
}

int DockPos(const QMainWindow *window, const QToolBar *toolbar)
{
    if (toolbar->isFloating())
        return 0;
    return horizontalArea(window->toolBarArea(toolbar)) ? toolbar->x() : toolbar->y();
}

void Dock(QMainWindow *window, QToolBar *toolbar, Qt::ToolBarArea area)
{
    placeInDock(window, toolbar, area, 0, 0);
}

QMenu *PlaceMenu(QMainWindow *window, QToolBar *toolbar)
{
    if (auto *made = toolbar->findChild<QMenu *>(QStringLiteral("ToolbarPlaceMenu"), Qt::FindDirectChildrenOnly))
        return made;
    auto *menu = new QMenu(toolbar);
    menu->setObjectName(QStringLiteral("ToolbarPlaceMenu"));
    const std::pair<const char *, Qt::ToolBarArea> places[] = {
        {QT_TRANSLATE_NOOP("DockToolbar", "Dock at the &top"), Qt::TopToolBarArea},
        {QT_TRANSLATE_NOOP("DockToolbar", "Dock at the &bottom"), Qt::BottomToolBarArea},
        {QT_TRANSLATE_NOOP("DockToolbar", "Dock at the &left"), Qt::LeftToolBarArea},
        {QT_TRANSLATE_NOOP("DockToolbar", "Dock at the &right"), Qt::RightToolBarArea},
    };
    for (const auto &[text, area] : places) {
        QAction *item = menu->addAction(QCoreApplication::translate("DockToolbar", text));
        item->setObjectName(DockName(area) + QStringLiteral("Item"));
        item->setCheckable(true);
        QObject::connect(item, &QAction::triggered, toolbar,
                         [window, toolbar, area = area] { Dock(window, toolbar, area); });
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, window, toolbar] {
        for (QAction *item : menu->actions())
            item->setChecked(item->objectName() == DockName(window->toolBarArea(toolbar)) + QStringLiteral("Item"));
    });
    return menu;
}

bool FloatingWorks()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void KeepFocusOff(QToolBar *toolbar)
{
    if (toolbar->isWindow() && toolbar->windowHandle())
        toolbar->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

void Float(QMainWindow *window, QToolBar *toolbar, const QPoint &pos)
{
    if (window->toolBarArea(toolbar) == Qt::NoToolBarArea)
        window->addToolBar(toolbar);
    if (!FloatingWorks())
        return;
    // A floating toolbar is a frameless tool window that the main window's
    // layout keeps in its dock list but skips, as when the user drags it out;
    // the user can drag it back onto any edge.
    const bool visible = !toolbar->isHidden();
    // Its parent is the main window, so it is that window's tool window
    // (transient for it, above it); the keyboard stays with the main window.
    toolbar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    toolbar->adjustSize();
    toolbar->move(pos);
    setToolbarVisible(window, toolbar, visible);
    Q_EMIT toolbar->topLevelChanged(true);
}

bool Save(const QMainWindow *window, const QToolBar *toolbar, TIniFile &ini, QString *error)
{
    const QString section = toolbar->objectName();
    if (section.isEmpty()) {
        if (error)
            *error = nameError();
        return false;
    }
    TToolbarPlace before;
    before.load(ini, section);
    TToolbarPlace place;
    place.visible = !toolbar->isHidden();
    place.dockedTo = toolbar->isFloating() ? TToolbarPlace::FloatingDock : DockName(window->toolBarArea(toolbar));
    place.dockRow = DockRow(window, toolbar);
    place.dockPos = DockPos(window, toolbar);
    if (toolbar->isFloating()) {
        place.floatLeft = toolbar->pos().x();
        place.floatTop = toolbar->pos().y();
    } else if (before.valid) {
        place.floatLeft = before.floatLeft;
        place.floatTop = before.floatTop;
    }
    const QVariant kept = toolbar->property(keptFloatPlace);
    if (kept.isValid() && !toolbar->isFloating() && window->toolBarArea(toolbar) == Qt::TopToolBarArea) {
        place.dockedTo = TToolbarPlace::FloatingDock;
        place.floatLeft = kept.toPoint().x();
        place.floatTop = kept.toPoint().y();
    }
    place.save(ini, section);
    return true;
}

bool Restore(QMainWindow *window, QToolBar *toolbar, const TIniFile &ini, QString *error)
{
    const QString section = toolbar->objectName();
    if (section.isEmpty()) {
        if (error)
            *error = nameError();
        return false;
    }
    TToolbarPlace place;
    place.load(ini, section);
    if (!place.valid)
        return true; // another layout of the keys: keep the toolbar as built
    const bool visible = place.visible.value_or(!toolbar->isHidden());
    toolbar->setProperty(keptFloatPlace, QVariant());
    if (place.floating() && !FloatingWorks()) {
        // Docked at the top for this session; the place stays for the next one.
        toolbar->setProperty(keptFloatPlace, QPoint(place.floatLeft, place.floatTop));
        placeInDock(window, toolbar, Qt::TopToolBarArea, 0, 0);
    } else if (place.floating()) {
        Float(window, toolbar, QPoint(place.floatLeft, place.floatTop));
    } else if (const int area = DockArea(place.dockedTo); area != 0) {
        const int row = place.dockRow.value_or(DockRow(window, toolbar));
        const int pos = place.dockPos.value_or(DockPos(window, toolbar));
        placeInDock(window, toolbar, Qt::ToolBarArea(area), row, pos);
    }
    setToolbarVisible(window, toolbar, visible);
    return true;
}

} // namespace DockToolbar
