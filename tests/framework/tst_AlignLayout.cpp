// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/AlignLayout.h"

#include <QTest>
#include <QWidget>

using Entries = QList<TAlignLayout::Entry>;
Q_DECLARE_METATYPE(Entries)

static TAlignLayout::Entry entry(TAlign align, int extent, bool visible = true)
{
    TAlignLayout::Entry e;
    e.align = align;
    e.extent = extent;
    e.visible = visible;
    e.current = QRect(7, 8, 9, 10);
    return e;
}

class TAlignLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arrange_data();
    void arrange();
    void widgetsFollowContainer();
    void extentAndHiding();
};

void TAlignLayoutTest::arrange_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QList<QRect>>("expected");

    const QRect r(0, 0, 400, 300);
    QTest::newRow("client alone fills") << r << Entries{entry(alClient, 0)} << QList<QRect>{QRect(0, 0, 400, 300)};
    // The main window's file column: panel left, splitter left after it, client.
    QTest::newRow("left, left splitter, client")
        << r << Entries{entry(alLeft, 156), entry(alLeft, 4), entry(alClient, 0)}
        << QList<QRect>{QRect(0, 0, 156, 300), QRect(156, 0, 4, 300), QRect(160, 0, 240, 300)};
    // Bottom children stack upwards in the order they were added.
    QTest::newRow("client, bottom panel, bottom splitter")
        << r << Entries{entry(alClient, 0), entry(alBottom, 168), entry(alBottom, 4)}
        << QList<QRect>{QRect(0, 0, 400, 128), QRect(0, 132, 400, 168), QRect(0, 128, 400, 4)};
    // Top and bottom take the whole width before left and right are placed,
    // whatever order they were added in.
    QTest::newRow("left added before top")
        << r
        << Entries{entry(alLeft, 50), entry(alTop, 20), entry(alRight, 30), entry(alBottom, 10), entry(alClient, 0)}
        << QList<QRect>{QRect(0, 20, 50, 270), QRect(0, 0, 400, 20), QRect(370, 20, 30, 270), QRect(0, 290, 400, 10),
                        QRect(50, 20, 320, 270)};
    QTest::newRow("hidden child takes no room, keeps its place")
        << r << Entries{entry(alLeft, 100, false), entry(alLeft, 4), entry(alClient, 0)}
        << QList<QRect>{QRect(7, 8, 9, 10), QRect(0, 0, 4, 300), QRect(4, 0, 396, 300)};
    QTest::newRow("alNone untouched") << r << Entries{entry(alNone, 0), entry(alClient, 0)}
                                      << QList<QRect>{QRect(7, 8, 9, 10), QRect(0, 0, 400, 300)};
    QTest::newRow("offset rectangle (margins)") << QRect(2, 3, 100, 50) << Entries{entry(alTop, 10), entry(alClient, 0)}
                                                << QList<QRect>{QRect(2, 3, 100, 10), QRect(2, 13, 100, 40)};
    QTest::newRow("too small: aligned keep extent, client gets nothing")
        << QRect(0, 0, 100, 50) << Entries{entry(alLeft, 80), entry(alRight, 40), entry(alClient, 0)}
        << QList<QRect>{QRect(0, 0, 80, 50), QRect(60, 0, 40, 50), QRect(80, 0, 0, 50)};
    // Extents beyond any widget's size are bounded: no sum overflows.
    QTest::newRow("extents beyond any widget")
        << QRect(10, 10, 100, 50) << Entries{entry(alLeft, INT_MAX), entry(alTop, INT_MAX), entry(alClient, 0)}
        << QList<QRect>{QRect(10, 10 + QWIDGETSIZE_MAX, QWIDGETSIZE_MAX, 0), QRect(10, 10, 100, QWIDGETSIZE_MAX),
                        QRect(10 + QWIDGETSIZE_MAX, 10 + QWIDGETSIZE_MAX, 0, 0)};
    QTest::newRow("negative extent is none") << r << Entries{entry(alLeft, INT_MIN), entry(alClient, 0)}
                                             << QList<QRect>{QRect(0, 0, 0, 300), QRect(0, 0, 400, 300)};
    QTest::newRow("two clients overlap") << r << Entries{entry(alClient, 0), entry(alTop, 100), entry(alClient, 0)}
                                         << QList<QRect>{QRect(0, 100, 400, 200), QRect(0, 0, 400, 100),
                                                         QRect(0, 100, 400, 200)};
}

void TAlignLayoutTest::arrange()
{
    QFETCH(QRect, rect);
    QFETCH(Entries, entries);
    QFETCH(QList<QRect>, expected);
    QCOMPARE(TAlignLayout::Arrange(rect, entries), expected);
}

void TAlignLayoutTest::widgetsFollowContainer()
{
    QWidget container;
    container.resize(500, 400);
    auto *layout = new TAlignLayout(&container);
    auto *left = new QWidget(&container);
    auto *split = new QWidget(&container);
    auto *client = new QWidget(&container);
    layout->addWidget(left, alLeft, 156);
    layout->addWidget(split, alLeft, 4);
    layout->addWidget(client, alClient);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QCOMPARE(left->geometry(), QRect(0, 0, 156, 400));
    QCOMPARE(split->geometry(), QRect(156, 0, 4, 400));
    QCOMPARE(client->geometry(), QRect(160, 0, 340, 400));

    container.resize(300, 200);
    QTRY_COMPARE(client->geometry(), QRect(160, 0, 140, 200));
    QCOMPARE(left->geometry(), QRect(0, 0, 156, 200));
    QCOMPARE(TAlignLayout::of(split), layout);
    QCOMPARE(layout->align(split), alLeft);
}

void TAlignLayoutTest::extentAndHiding()
{
    QWidget container;
    container.resize(400, 300);
    auto *layout = new TAlignLayout(&container);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *bottom = new QWidget(&container);
    auto *client = new QWidget(&container);
    layout->addWidget(client, alClient);
    layout->addWidget(bottom, alBottom, 100);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QCOMPARE(bottom->geometry(), QRect(1, 199, 398, 100));

    layout->setExtent(bottom, 150); // applied at once, as sizes are read right after
    QCOMPARE(layout->extent(bottom), 150);
    QCOMPARE(bottom->geometry(), QRect(1, 149, 398, 150));
    QCOMPARE(client->geometry(), QRect(1, 1, 398, 148));

    bottom->hide();
    QTRY_COMPARE(client->geometry(), QRect(1, 1, 398, 298));
    bottom->show();
    QTRY_COMPARE(client->geometry(), QRect(1, 1, 398, 148));

    layout->setAlign(bottom, alRight); // extent now counts the width
    QTRY_COMPARE(bottom->geometry().right(), 398);
    QCOMPARE(layout->extent(bottom), 398);
}

QTEST_MAIN(TAlignLayoutTest)
#include "tst_AlignLayout.moc"
