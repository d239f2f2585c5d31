// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/zSplit.h"
#include "framework/AlignLayout.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// The main window's shapes: a left pane, a left splitter, a client pane;
// and a client above a bottom pane with a bottom splitter between.
struct Column
{
    QWidget container;
    TAlignLayout *layout = nullptr;
    QWidget *pane = nullptr;
    TzSplitter *splitter = nullptr;
    QWidget *client = nullptr;
    QLineEdit *edit = nullptr;

    explicit Column(TAlign align, int paneExtent, int limit)
    {
        container.resize(600, 400);
        layout = new TAlignLayout(&container);
        client = new QWidget(&container);
        pane = new QWidget(&container);
        splitter = new TzSplitter(&container);
        splitter->setAlign(align);
        splitter->setTopLeftLimit(limit);
        splitter->setBottomRightLimit(limit);
        edit = new QLineEdit(client);
        layout->addWidget(pane, align, paneExtent);
        layout->addWidget(splitter, align, 4);
        layout->addWidget(client, alClient);
        container.show();
    }
};

class TzSplitterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void dragLeft_data();
    void dragLeft();
    void dragBottom_data();
    void dragBottom();
    void escapeCancels();
    void noDragWithoutEdge_data();
    void noDragWithoutEdge();
    void rightButtonDoesNothing();
    void boundLines();
};

void TzSplitterTest::defaults()
{
    TzSplitter s;
    QCOMPARE(s.Align(), alLeft);
    QCOMPARE(s.width(), 3);
    QCOMPARE(s.cursor().shape(), Qt::SplitHCursor);
    QCOMPARE(s.TopLeftLimit(), 20);
    QCOMPARE(s.BottomRightLimit(), 20);
    QCOMPARE(s.BoundLinesStyle(), TzSplitter::lsLowered);
    QVERIFY(!s.BoundLines());
    s.setTopLeftLimit(0);
    QCOMPARE(s.TopLeftLimit(), 1);
}

void TzSplitterTest::dragLeft_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("expected");
    QTest::newRow("wider") << 50 << 206;
    QTest::newRow("narrower") << -30 << 126;
    QTest::newRow("far left stops at the left limit") << -500 << 100;
    // 600 - 100 (right limit) - 156 - 4 + 156: the right pane keeps its limit.
    QTest::newRow("far right keeps the right limit") << 500 << 496;
}

void TzSplitterTest::dragLeft()
{
    QFETCH(int, dx);
    QFETCH(int, expected);
    Column c(alLeft, 156, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&c.container));
    QCOMPARE(c.splitter->geometry(), QRect(156, 0, 4, 400));
    QCOMPARE(c.splitter->FindResizedControl(), c.pane);
    QSignalSpy moved(c.splitter, &TzSplitter::moved);

    const QPoint start(2, 200);
    QTest::mousePress(c.splitter, Qt::LeftButton, {}, start);
    QVERIFY(c.splitter->Dragging());
    QTest::mouseMove(c.splitter, start + QPoint(dx / 2, 0));
    QTest::mouseMove(c.splitter, start + QPoint(dx, 0));
    QCOMPARE(c.pane->width(), 156); // only the bar moves while dragging
    QTest::mouseRelease(c.splitter, Qt::LeftButton, {}, start + QPoint(dx, 0));
    QVERIFY(!c.splitter->Dragging());
    QCOMPARE(moved.count(), 1);
    QCOMPARE(c.pane->width(), expected);
    QCOMPARE(c.layout->extent(c.pane), expected);
    QCOMPARE(c.splitter->x(), expected);
    QCOMPARE(c.client->x(), expected + 4);
}

void TzSplitterTest::dragBottom_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("expected");
    QTest::newRow("up grows the pane below") << -50 << 218;
    QTest::newRow("down shrinks it") << 40 << 128;
    QTest::newRow("far down stops at the bottom limit") << 400 << 90;
    // 400 - 90 (top limit) - 168 - 4 + 168
    QTest::newRow("far up keeps the top limit") << -400 << 306;
}

void TzSplitterTest::dragBottom()
{
    QFETCH(int, dy);
    QFETCH(int, expected);
    Column c(alBottom, 168, 90);
    QVERIFY(QTest::qWaitForWindowExposed(&c.container));
    QCOMPARE(c.splitter->geometry(), QRect(0, 228, 600, 4));
    QCOMPARE(c.splitter->FindResizedControl(), c.pane);

    const QPoint start(300, 1);
    QTest::mousePress(c.splitter, Qt::LeftButton, {}, start);
    QTest::mouseMove(c.splitter, start + QPoint(0, dy));
    QTest::mouseRelease(c.splitter, Qt::LeftButton, {}, start + QPoint(0, dy));
    // The bottom edge stays; the top moves.
    QCOMPARE(c.pane->geometry(), QRect(0, 400 - expected, 600, expected));
    QCOMPARE(c.splitter->y(), 400 - expected - 4);
}

void TzSplitterTest::escapeCancels()
{
    Column c(alLeft, 156, 100);
    c.container.activateWindow();
    c.edit->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&c.container));
    QTRY_VERIFY(c.edit->hasFocus());
    QSignalSpy moved(c.splitter, &TzSplitter::moved);

    QTest::mousePress(c.splitter, Qt::LeftButton, {}, QPoint(2, 10));
    QTest::mouseMove(c.splitter, QPoint(80, 10));
    QTest::keyClick(c.edit, Qt::Key_Escape);
    QVERIFY(!c.splitter->Dragging());
    QCOMPARE(moved.count(), 1);
    QTest::mouseRelease(c.splitter, Qt::LeftButton, {}, QPoint(80, 10));
    QCOMPARE(moved.count(), 1); // the release after a cancel is no drag end
    QCOMPARE(c.pane->width(), 156);
    QCOMPARE(c.client->x(), 160);

    // The edit has its own key handling back: keys reach it again.
    QTest::keyClicks(c.edit, "ab");
    QCOMPARE(c.edit->text(), QStringLiteral("ab"));
}

void TzSplitterTest::noDragWithoutEdge_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("client") << int(alClient);
    QTest::newRow("none") << int(alNone);
}

void TzSplitterTest::noDragWithoutEdge()
{
    QFETCH(int, align);
    Column c(alLeft, 156, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&c.container));
    c.splitter->setAlign(TAlign(align));
    QSignalSpy moved(c.splitter, &TzSplitter::moved);
    QTest::mousePress(c.splitter, Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(!c.splitter->Dragging());
    QTest::mouseRelease(c.splitter, Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(c.pane->width(), 156);
}

void TzSplitterTest::rightButtonDoesNothing()
{
    Column c(alLeft, 156, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&c.container));
    QSignalSpy moved(c.splitter, &TzSplitter::moved);
    QTest::mousePress(c.splitter, Qt::RightButton, {}, QPoint(2, 10));
    QVERIFY(!c.splitter->Dragging());
    QTest::mouseRelease(c.splitter, Qt::RightButton, {}, QPoint(60, 10));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(c.pane->width(), 156);
}

void TzSplitterTest::boundLines()
{
    TzSplitter s;
    s.resize(6, 5);
    QPalette pal = s.palette();
    pal.setColor(QPalette::Dark, Qt::red);
    pal.setColor(QPalette::Light, Qt::green);
    pal.setColor(QPalette::Window, Qt::blue);
    s.setPalette(pal);
    s.setBoundLines(TzSplitter::blTop | TzSplitter::blBottom);
    QImage image(s.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    s.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(3, 0), QColor(Qt::red));   // lowered: shadow on top
    QCOMPARE(image.pixelColor(3, 4), QColor(Qt::green)); // highlight at the bottom
    QCOMPARE(image.pixelColor(3, 2), QColor(Qt::white)); // the middle is not filled
    s.setBoundLinesStyle(TzSplitter::lsRaised);
    s.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(3, 0), QColor(Qt::green));
    QCOMPARE(image.pixelColor(3, 4), QColor(Qt::red));
}

QTEST_MAIN(TzSplitterTest)
#include "tst_zSplit.moc"
