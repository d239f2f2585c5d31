// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/nfPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>

// Records what each paint covers.
class TRecordingPanel : public TnfPanel
{
public:
    using TnfPanel::TnfPanel;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        TnfPanel::paintEvent(event);
    }
};

class TnfPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void resizeRegion_data();
    void resizeRegion();
    void resizePaintsOnlyBands();
    void bevelColours_data();
    void bevelColours();
    void eraseBackground();
    void childrenInsideBevels();
};

void TnfPanelTest::defaults()
{
    TnfPanel panel;
    QCOMPARE(panel.BevelOuter(), TnfPanel::bvRaised);
    QCOMPARE(panel.BevelInner(), TnfPanel::bvNone);
    QCOMPARE(panel.BevelWidth(), 1);
    QCOMPARE(panel.BorderWidth(), 0);
    QVERIFY(panel.FullRepaint());
    QVERIFY(panel.EraseBackground());
    QVERIFY(!panel.NoCopyBitsWhenPosChanging());
    QCOMPARE(panel.HighlightBevelOuterColor(), panel.palette().color(QPalette::Light));
    QCOMPARE(panel.ShadowBevelInnerColor(), panel.palette().color(QPalette::Dark));
}

void TnfPanelTest::resizeRegion_data()
{
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("fullRepaint");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QRegion>("expected");
    const QSize grown(110, 50);
    QTest::newRow("no bands: nothing extra")
        << int(TnfPanel::bvNone) << int(TnfPanel::bvNone) << 0 << false << QString() << grown << QRegion();
    QTest::newRow("one-pixel bevel, wider: new and old right bands")
        << int(TnfPanel::bvRaised) << int(TnfPanel::bvNone) << 0 << false << QString() << grown
        << (QRegion(108, 0, 2, 50) + QRegion(98, 0, 2, 50));
    QTest::newRow("border and two bevels, taller")
        << int(TnfPanel::bvLowered) << int(TnfPanel::bvRaised) << 2 << false << QString() << QSize(100, 60)
        << (QRegion(0, 55, 100, 5) + QRegion(0, 45, 100, 5));
    QTest::newRow("full repaint: everything") << int(TnfPanel::bvRaised) << int(TnfPanel::bvNone) << 0 << true
                                              << QString() << grown << QRegion(0, 0, 110, 50);
    QTest::newRow("caption: everything") << int(TnfPanel::bvNone) << int(TnfPanel::bvNone) << 0 << false
                                         << QStringLiteral("x") << grown << QRegion(0, 0, 110, 50);
}

void TnfPanelTest::resizeRegion()
{
    QFETCH(int, outer);
    QFETCH(int, inner);
    QFETCH(int, border);
    QFETCH(bool, fullRepaint);
    QFETCH(QString, caption);
    QFETCH(QSize, to);
    QFETCH(QRegion, expected);
    TnfPanel panel;
    panel.setBevelOuter(TnfPanel::TBevelCut(outer));
    panel.setBevelInner(TnfPanel::TBevelCut(inner));
    panel.setBorderWidth(border);
    panel.setFullRepaint(fullRepaint);
    panel.setCaption(caption);
    QCOMPARE(panel.ResizeRepaintRegion(QSize(100, 50), to), expected);
}

void TnfPanelTest::resizePaintsOnlyBands()
{
    QWidget window;
    window.resize(300, 200);
    auto *panel = new TRecordingPanel(&window);
    panel->setFullRepaint(false);
    panel->setGeometry(0, 0, 100, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!panel->painted.isEmpty());
    panel->painted = QRegion();

    panel->resize(110, 50);
    QTRY_VERIFY(panel->painted.contains(QRect(108, 0, 2, 50)));
    QVERIFY(panel->painted.contains(QRect(98, 0, 2, 50)));   // the old right edge
    QVERIFY(panel->painted.contains(QRect(100, 0, 10, 50))); // what the growth uncovered
    QVERIFY(!panel->painted.intersects(QRect(10, 10, 80, 30)));
}

void TnfPanelTest::bevelColours_data()
{
    QTest::addColumn<int>("outer");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    QTest::newRow("raised") << int(TnfPanel::bvRaised) << QColor(Qt::green) << QColor(Qt::red);
    QTest::newRow("lowered: shadow top and left") << int(TnfPanel::bvLowered) << QColor(Qt::red) << QColor(Qt::green);
}

void TnfPanelTest::bevelColours()
{
    QFETCH(int, outer);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    TnfPanel panel;
    panel.resize(20, 10);
    panel.setColor(Qt::blue);
    panel.setHighlightBevelOuterColor(Qt::green);
    panel.setShadowBevelOuterColor(Qt::red);
    panel.setBevelOuter(TnfPanel::TBevelCut(outer));
    QImage image(panel.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    panel.render(&image);
    QCOMPARE(image.pixelColor(5, 0), topLeft);
    QCOMPARE(image.pixelColor(0, 5), topLeft);
    QCOMPARE(image.pixelColor(0, 0), topLeft);
    QCOMPARE(image.pixelColor(19, 5), bottomRight);
    QCOMPARE(image.pixelColor(5, 9), bottomRight);
    QCOMPARE(image.pixelColor(0, 9), bottomRight); // the bottom line runs to the left edge
    QCOMPARE(image.pixelColor(19, 0), bottomRight);
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::blue));
}

void TnfPanelTest::eraseBackground()
{
    TnfPanel panel;
    QVERIFY(panel.autoFillBackground());
    QVERIFY(!panel.testAttribute(Qt::WA_OpaquePaintEvent));
    panel.setEraseBackground(false);
    QVERIFY(!panel.autoFillBackground());
    QVERIFY(panel.testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(panel.testAttribute(Qt::WA_NoSystemBackground));
}

void TnfPanelTest::childrenInsideBevels()
{
    TnfPanel panel;
    panel.resize(200, 100);
    panel.setBorderWidth(2);
    panel.setBevelInner(TnfPanel::bvLowered);
    auto *child = new QWidget(&panel);
    panel.alignLayout()->addWidget(child, alClient);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTRY_COMPARE(child->geometry(), QRect(4, 4, 192, 92));
}

QTEST_MAIN(TnfPanelTest)
#include "tst_nfPanel.moc"
