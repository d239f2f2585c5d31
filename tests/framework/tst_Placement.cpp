// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/IniFile.h"
#include "framework/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

class TPlacementTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void roundTrip_data();
    void roundTrip();
    void keysWritten();
    void notApplied_data();
    void notApplied();
    void clampedToScreen();
    void frameStaysOnScreen_data();
    void frameStaysOnScreen();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("Pagelens.ini")); }
    int dpi() const { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TPlacementTest::roundTrip_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("main window, normal") << "TMainForm" << false;
    QTest::newRow("main window, maximised") << "TMainForm" << true;
    QTest::newRow("find window") << "TSearchForm" << false;
}

void TPlacementTest::roundTrip()
{
    QFETCH(QString, section);
    QFETCH(bool, maximized);
    const QRect normal(120, 90, 420, 310);
    {
        auto window = std::make_unique<QWidget>();
        window->setGeometry(normal);
        if (maximized)
            window->showMaximized();
        else
            window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TIniFile ini(path());
        WindowPlacement::Save(window.get(), ini, section);
        QVERIFY(ini.UpdateFile());
    }
    QWidget fresh;
    TIniFile ini(path());
    QVERIFY(WindowPlacement::Restore(&fresh, ini, section));
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QCOMPARE(fresh.isMaximized(), maximized);
    QCOMPARE(fresh.normalGeometry(), normal);
}

void TPlacementTest::keysWritten()
{
    QWidget window;
    window.setGeometry(10, 20, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TIniFile ini(path());
    WindowPlacement::Save(&window, ini, QStringLiteral("TMainForm"));
    const QString s = QStringLiteral("TMainForm");
    QCOMPARE(ini.ReadString(s, QStringLiteral("NormPos"), QString()), QStringLiteral("10,20,310,220"));
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("ShowCmd"), 0), 1);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("Flags"), -1), 0);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("PixelsPerInch"), 0), dpi());
    QCOMPARE(ini.ReadString(s, QStringLiteral("MinMaxPos"), QString()), QStringLiteral("-1,-1,-1,-1"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("Visible"), QString()), QStringLiteral("1"));
}

void TPlacementTest::notApplied_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("applied");
    const QString dpiLine =
        QStringLiteral("PixelsPerInch=%1\n").arg(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    QTest::newRow("same pixels per inch") << "[TMainForm]\n" + dpiLine + "NormPos=50,60,350,260\n" << true;
    QTest::newRow("no pixels per inch") << "[TMainForm]\nNormPos=50,60,350,260\n" << true;
    QTest::newRow("other pixels per inch")
        << QStringLiteral("[TMainForm]\nPixelsPerInch=%1\nNormPos=50,60,350,260\n")
               .arg(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()) + 24)
        << false;
    QTest::newRow("no positions") << "[TMainForm]\n" + dpiLine + "ShowCmd=1\n" << false;
    QTest::newRow("empty rectangle") << "[TMainForm]\nNormPos=350,60,50,260\n" << false;
    QTest::newRow("zero height") << "[TMainForm]\nNormPos=50,60,350,60\n" << false;
    QTest::newRow("not numbers") << "[TMainForm]\nNormPos=a,b,c,d\n" << false;
    QTest::newRow("only MinMaxPos") << "[TMainForm]\nMinMaxPos=-1,-1,-1,-1\n" << false;
}

void TPlacementTest::notApplied()
{
    QFETCH(QString, text);
    QFETCH(bool, applied);
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    QWidget window;
    window.setGeometry(200, 150, 111, 99);
    TIniFile ini(path());
    QCOMPARE(WindowPlacement::Restore(&window, ini, QStringLiteral("TMainForm")), applied);
    QCOMPARE(window.geometry(), applied ? QRect(50, 60, 300, 200) : QRect(200, 150, 111, 99));
}

void TPlacementTest::clampedToScreen()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[TMainForm]\nNormPos=%1,%2,%3,%4\nShowCmd=1\n")
                   .arg(area.right() + 500)
                   .arg(area.bottom() + 500)
                   .arg(area.right() + 800)
                   .arg(area.bottom() + 700)
                   .toUtf8());
    file.close();
    QWidget window;
    TIniFile ini(path());
    QVERIFY(WindowPlacement::Restore(&window, ini, QStringLiteral("TMainForm")));
    QCOMPARE(window.size(), QSize(300, 200));
    QVERIFY(area.contains(window.geometry()));

    QCOMPARE(WindowPlacement::ClampToScreens(QRect(-100, -100, area.width() + 50, 40)),
             QRect(area.left(), area.top(), area.width(), 40));

    // A hand-edited rectangle wider than an int holds still lands on the screen.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[TMainForm]\nNormPos=-2147483648,0,2147483647,10\nShowCmd=1\n");
    file.close();
    TIniFile huge(path());
    QVERIFY(WindowPlacement::Restore(&window, huge, QStringLiteral("TMainForm")));
    QVERIFY(area.contains(window.geometry()));
}

QTEST_MAIN(TPlacementTest)
// The title bar and borders count: at a large scale factor a window placed
// at the area's corner would otherwise have its title bar off the screen.
void TPlacementTest::frameStaysOnScreen_data()
{
    QTest::addColumn<QRect>("rect"); // relative to the area's top left
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("title bar above the top")
        << QRect(0, 0, 300, 200) << QMargins(4, 60, 4, 4) << QRect(4, 60, 300, 200);
    QTest::newRow("no frame known") << QRect(0, 0, 300, 200) << QMargins() << QRect(0, 0, 300, 200);
    QTest::newRow("inside already") << QRect(100, 100, 300, 200) << QMargins(4, 60, 4, 4) << QRect(100, 100, 300, 200);
    QTest::newRow("off the left") << QRect(-50, 100, 300, 200) << QMargins(8, 30, 8, 8) << QRect(8, 100, 300, 200);
}

void TPlacementTest::frameStaysOnScreen()
{
    QFETCH(QRect, rect);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.width() > 400 && area.height() > 300);
    const QRect placed = WindowPlacement::ClampToScreens(rect.translated(area.topLeft()), frame);
    QCOMPARE(placed, expected.translated(area.topLeft()));
    QVERIFY(area.contains(placed.marginsAdded(frame)));
    // As large as the area: the inside shrinks so that the frame fits.
    const QRect whole = WindowPlacement::ClampToScreens(area, frame);
    QVERIFY(area.contains(whole.marginsAdded(frame)));
}

#include "tst_Placement.moc"
