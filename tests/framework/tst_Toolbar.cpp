// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DockToolbar.h"
#include "framework/IniFile.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <memory>

namespace {
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
} // namespace

// The main window's shape: a named toolbar that starts in the top dock.
struct TWindow
{
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QToolBar *toolbar = nullptr;
    QToolBar *other = nullptr;

    explicit TWindow(bool withOther = false)
    {
        window->resize(600, 400);
        window->setCentralWidget(new QWidget);
        if (withOther) {
            other = new QToolBar(QStringLiteral("Other"), window.get());
            other->setObjectName(QStringLiteral("Other"));
            other->addAction(QStringLiteral("o"));
            window->addToolBar(Qt::TopToolBarArea, other);
        }
        toolbar = new QToolBar(QStringLiteral("Toolbar"), window.get());
        toolbar->setObjectName(QStringLiteral("Toolbar"));
        toolbar->addAction(QStringLiteral("Back"));
        toolbar->addAction(QStringLiteral("Forward"));
        window->addToolBar(Qt::TopToolBarArea, toolbar);
    }
};

class TToolbarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void docksRoundTrip_data();
    void docksRoundTrip();
    void floatingRoundTrip();
    void hiddenRoundTrip();
    void restoredFloatingComesAfterItsWindow();
    void dockedKeepsLastFloatingPlace();
    void rowRoundTrip();
    void ignoredSections_data();
    void ignoredSections();
    void unnamedToolbar();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("Pagelens.ini")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TToolbarTest::docksRoundTrip_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("name");
    QTest::newRow("top") << int(Qt::TopToolBarArea) << "TopDock";
    QTest::newRow("bottom") << int(Qt::BottomToolBarArea) << "BottomDock";
    QTest::newRow("left") << int(Qt::LeftToolBarArea) << "LeftDock";
    QTest::newRow("right") << int(Qt::RightToolBarArea) << "RightDock";
}

void TToolbarTest::docksRoundTrip()
{
    QFETCH(int, area);
    QFETCH(QString, name);
    {
        TWindow w;
        w.window->addToolBar(Qt::ToolBarArea(area), w.toolbar);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        TIniFile ini(path());
        QVERIFY(DockToolbar::Save(w.window.get(), w.toolbar, ini));
        QVERIFY(ini.UpdateFile());
        QCOMPARE(ini.ReadString(QStringLiteral("Toolbar"), QStringLiteral("DockedTo"), QString()), name);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Toolbar"), QStringLiteral("Rev"), 0), 2);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Toolbar"), QStringLiteral("DockRow"), -1), 0);
    }
    TWindow fresh;
    TIniFile ini(path());
    QVERIFY(DockToolbar::Restore(fresh.window.get(), fresh.toolbar, ini));
    fresh.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fresh.window.get()));
    QCOMPARE(int(fresh.window->toolBarArea(fresh.toolbar)), area);
    QVERIFY(!fresh.toolbar->isFloating());
    QVERIFY(fresh.toolbar->isVisible());
}

void TToolbarTest::floatingRoundTrip()
{
    QPoint floatPos;
    {
        TWindow w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        DockToolbar::Float(w.window.get(), w.toolbar, QPoint(200, 150));
        QVERIFY(w.toolbar->isFloating());
        QVERIFY(w.toolbar->isVisible());
        floatPos = w.toolbar->pos();
        TIniFile ini(path());
        QVERIFY(DockToolbar::Save(w.window.get(), w.toolbar, ini));
        QVERIFY(ini.UpdateFile());
        QCOMPARE(ini.ReadString(QStringLiteral("Toolbar"), QStringLiteral("DockedTo"), QString()), QStringLiteral("+"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Toolbar"), QStringLiteral("FloatLeft"), 0), floatPos.x());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Toolbar"), QStringLiteral("FloatTop"), 0), floatPos.y());
    }
    TWindow fresh;
    TIniFile ini(path());
    QVERIFY(DockToolbar::Restore(fresh.window.get(), fresh.toolbar, ini));
    QVERIFY(fresh.toolbar->isFloating());
    QVERIFY(!fresh.toolbar->isVisible()); // waits for its main window
    fresh.window->show();
    QTRY_VERIFY(fresh.toolbar->isVisible());
    QCOMPARE(fresh.toolbar->pos(), floatPos);

    // Docking it again makes it part of the window once more.
    fresh.window->addToolBar(Qt::BottomToolBarArea, fresh.toolbar);
    QVERIFY(!fresh.toolbar->isFloating());
    QCOMPARE(fresh.window->toolBarArea(fresh.toolbar), Qt::BottomToolBarArea);
}

// A restored floating toolbar is the main window's tool window: shown only
// once the main window is on the screen, transient for it, never taking the
// keyboard from it.
void TToolbarTest::restoredFloatingComesAfterItsWindow()
{
    QVERIFY(writeFile(path(), "[Toolbar]\nRev=2\nVisible=1\nDockedTo=+\nFloatLeft=120\nFloatTop=90\n"));
    TWindow w;
    TIniFile ini(path());
    QVERIFY(DockToolbar::Restore(w.window.get(), w.toolbar, ini));
    QVERIFY(w.toolbar->isFloating());
    bool shownBeforeWindow = false;
    // The toolbar's own show, seen at the moment it happens.
    struct TShowSpy : QObject
    {
        QWidget *window;
        bool *early;
        TShowSpy(QWidget *w, bool *e) : window(w), early(e) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                *early = !window->windowHandle() || !window->windowHandle()->isExposed();
            return false;
        }
    } spy(w.window.get(), &shownBeforeWindow);
    w.toolbar->installEventFilter(&spy);
    w.window->show();
    QTRY_VERIFY_WITH_TIMEOUT(w.toolbar->isVisible(), 60000);
    QVERIFY(!shownBeforeWindow);
    QVERIFY(w.toolbar->isWindow());
    QVERIFY(w.toolbar->windowFlags() & Qt::Tool);
    QVERIFY(w.toolbar->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QCOMPARE(w.toolbar->windowHandle()->transientParent(), w.window->windowHandle());
    QCOMPARE(w.toolbar->pos(), QPoint(120, 90));
}

// Docked, the toolbar keeps the floating place it last had in the file.
void TToolbarTest::dockedKeepsLastFloatingPlace()
{
    QVERIFY(writeFile(path(), "[Toolbar]\nRev=2\nVisible=1\nDockedTo=BottomDock\nFloatLeft=321\nFloatTop=123\n"));
    TWindow w;
    {
        TIniFile ini(path());
        QVERIFY(DockToolbar::Restore(w.window.get(), w.toolbar, ini));
    }
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    TIniFile ini(path());
    QVERIFY(DockToolbar::Save(w.window.get(), w.toolbar, ini));
    QCOMPARE(ini.ReadString(QStringLiteral("Toolbar"), QStringLiteral("DockedTo"), QString()),
             QStringLiteral("BottomDock"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Toolbar"), QStringLiteral("FloatLeft"), 0), 321);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Toolbar"), QStringLiteral("FloatTop"), 0), 123);
}

void TToolbarTest::hiddenRoundTrip()
{
    {
        TWindow w;
        w.window->show();
        w.toolbar->hide();
        TIniFile ini(path());
        QVERIFY(DockToolbar::Save(w.window.get(), w.toolbar, ini));
        QVERIFY(ini.UpdateFile());
    }
    TWindow fresh;
    TIniFile ini(path());
    QVERIFY(DockToolbar::Restore(fresh.window.get(), fresh.toolbar, ini));
    fresh.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fresh.window.get()));
    QVERIFY(!fresh.toolbar->isVisible());
}

void TToolbarTest::rowRoundTrip()
{
    {
        TWindow w(true);
        w.window->addToolBarBreak(Qt::TopToolBarArea);
        w.window->addToolBar(Qt::TopToolBarArea, w.toolbar);
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCOMPARE(DockToolbar::DockRow(w.window.get(), w.toolbar), 1);
        QCOMPARE(DockToolbar::DockRow(w.window.get(), w.other), 0);
        TIniFile ini(path());
        QVERIFY(DockToolbar::Save(w.window.get(), w.toolbar, ini));
        QVERIFY(ini.UpdateFile());
    }
    TWindow fresh(true); // both in one row
    fresh.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fresh.window.get()));
    QCOMPARE(DockToolbar::DockRow(fresh.window.get(), fresh.toolbar), 0);
    TIniFile ini(path());
    QVERIFY(DockToolbar::Restore(fresh.window.get(), fresh.toolbar, ini));
    QTRY_COMPARE(DockToolbar::DockRow(fresh.window.get(), fresh.toolbar), 1);
    QCOMPARE(DockToolbar::DockRow(fresh.window.get(), fresh.other), 0);
}

void TToolbarTest::ignoredSections_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("other revision") << "[Toolbar]\nRev=1\nDockedTo=LeftDock\nVisible=0\n";
    QTest::newRow("unknown dock") << "[Toolbar]\nRev=2\nDockedTo=MiddleDock\n";
    QTest::newRow("empty dock") << "[Toolbar]\nRev=2\nDockedTo=\n";
    QTest::newRow("no section") << "[Common]\nSync=1\n";
}

void TToolbarTest::ignoredSections()
{
    QFETCH(QString, text);
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    TWindow w;
    TIniFile ini(path());
    QVERIFY(DockToolbar::Restore(w.window.get(), w.toolbar, ini));
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QCOMPARE(w.window->toolBarArea(w.toolbar), Qt::TopToolBarArea);
    QVERIFY(w.toolbar->isVisible());
}

void TToolbarTest::unnamedToolbar()
{
    TWindow w;
    w.toolbar->setObjectName(QString());
    TIniFile ini(path());
    QString error;
    QVERIFY(!DockToolbar::Save(w.window.get(), w.toolbar, ini, &error));
    QCOMPARE(error, QStringLiteral("Cannot save tool window's position because Name property is not set"));
    QVERIFY(!ini.Modified());
    error.clear();
    QVERIFY(!DockToolbar::Restore(w.window.get(), w.toolbar, ini, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TToolbarTest)
#include "tst_Toolbar.moc"
