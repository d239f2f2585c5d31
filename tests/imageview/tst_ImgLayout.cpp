// SPDX-License-Identifier: GPL-3.0-or-later
#include "imageview/ImgPanel.h"

#include <QTest>

// The panel's layout arithmetic from sizes alone: scaled sizes, the need for
// scroll bars, the picture rectangle and the scroll limits.
class TImgLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaledExtent_data();
    void scaledExtent();
    void layout_data();
    void layout();
};

void TImgLayoutTest::scaledExtent_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("expected");
    QTest::newRow("100 %") << 640 << 100 << 640;
    QTest::newRow("200 %") << 640 << 200 << 1280;
    QTest::newRow("30 px at 5 %: an exact half falls just below") << 30 << 5 << 1;
    QTest::newRow("2.5 rounds to even") << 250 << 1 << 2;
    QTest::newRow("3.5 rounds to even") << 350 << 1 << 4;
    QTest::newRow("1.5 rounds to even") << 150 << 1 << 2;
    QTest::newRow("empty picture") << 0 << 100 << 0;
    QTest::newRow("scale 0") << 640 << 0 << 0;
    QTest::newRow("negative scale") << 640 << -50 << -320;
    QTest::newRow("30,000 px at 400 %") << 30000 << 400 << 120000;
    QTest::newRow("beyond the limit is clamped") << 30000 << 10000000 << TImageLayout::MaxExtent;
}

void TImgLayoutTest::scaledExtent()
{
    QFETCH(int, size);
    QFETCH(int, scale);
    QFETCH(int, expected);
    QCOMPARE(TImageLayout::ScaledExtent(size, scale), expected);
}

void TImgLayoutTest::layout_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("modes"); // c=center s=stretch t=tile f=fit n=no autoscroll H/V=bar hidden m=margin 10
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<QString>("bars");
    QTest::addColumn<QSize>("avail");
    QTest::addColumn<QRect>("dest");
    QTest::addColumn<QSize>("maxPos");
    QTest::addColumn<QSize>("range");

    const QSize area(200, 100);
    QTest::newRow("empty picture needs no bars") << QSize(0, 0) << 100 << "" << area << QSize(0, 0) << "" << area
                                                 << QRect(0, 0, 0, 0) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("small picture at the top left") << QSize(50, 40) << 100 << "" << area << QSize(50, 40) << "" << area
                                                   << QRect(0, 0, 50, 40) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("small picture centred") << QSize(50, 40) << 100 << "c" << area << QSize(50, 40) << "" << area
                                           << QRect(75, 30, 50, 40) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("both bars") << QSize(400, 300) << 100 << "" << area << QSize(400, 300) << "hv" << QSize(184, 84)
                               << QRect(0, 0, 400, 300) << QSize(216, 216) << QSize(400, 300);
    QTest::newRow("vertical bar makes the horizontal one needed")
        << QSize(190, 300) << 100 << "" << area << QSize(190, 300) << "hv" << QSize(184, 84) << QRect(0, 0, 190, 300)
        << QSize(6, 216) << QSize(190, 300);
    QTest::newRow("only vertical") << QSize(150, 300) << 100 << "" << area << QSize(150, 300) << "v" << QSize(184, 100)
                                   << QRect(0, 0, 150, 300) << QSize(0, 200) << QSize(0, 300);
    QTest::newRow("centred, larger than the area: offset raised to 0")
        << QSize(400, 300) << 100 << "c" << area << QSize(400, 300) << "hv" << QSize(184, 84) << QRect(0, 0, 400, 300)
        << QSize(216, 216) << QSize(400, 300);
    QTest::newRow("scaled 50 % fits without bars") << QSize(400, 200) << 50 << "" << area << QSize(200, 100) << ""
                                                   << area << QRect(0, 0, 200, 100) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("fit shrinks proportionally") << QSize(400, 300) << 100 << "f" << area << QSize(400, 300) << ""
                                                << area << QRect(0, 0, 133, 100) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("fit centred") << QSize(400, 300) << 100 << "fc" << area << QSize(400, 300) << "" << area
                                 << QRect(33, 0, 133, 100) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("fit keeps a small picture at its size") << QSize(50, 40) << 100 << "f" << area << QSize(50, 40) << ""
                                                           << area << QRect(0, 0, 50, 40) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("fit with stretch enlarges to touch one side")
        << QSize(50, 40) << 100 << "fs" << area << QSize(50, 40) << "" << area << QRect(0, 0, 125, 100) << QSize(0, 0)
        << QSize(0, 0);
    QTest::newRow("fit with stretch, wide picture") << QSize(100, 10) << 100 << "fsc" << area << QSize(100, 10) << ""
                                                    << area << QRect(0, 40, 200, 20) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("too thin to fit keeps 1 pixel")
        << QSize(1000, 1) << 100 << "f" << QSize(100, 100) << QSize(1000, 1) << "" << QSize(100, 100)
        << QRect(0, 0, 100, 1) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("stretch fills the area") << QSize(400, 300) << 100 << "s" << area << QSize(400, 300) << "" << area
                                            << QRect(0, 0, 200, 100) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("tile needs no bars") << QSize(400, 300) << 100 << "t" << area << QSize(400, 300) << "" << area
                                        << QRect(0, 0, 200, 100) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("no autoscroll, no bars") << QSize(400, 300) << 100 << "n" << area << QSize(400, 300) << "" << area
                                            << QRect(0, 0, 400, 300) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("horizontal direction switched off")
        << QSize(400, 300) << 100 << "H" << area << QSize(400, 300) << "v" << QSize(184, 100) << QRect(0, 0, 400, 300)
        << QSize(0, 200) << QSize(0, 300);
    QTest::newRow("margins lengthen the ranges")
        << QSize(400, 300) << 100 << "m" << area << QSize(400, 300) << "hv" << QSize(184, 84) << QRect(0, 0, 400, 300)
        << QSize(226, 226) << QSize(410, 310);
    QTest::newRow("30,000 px square at 400 %")
        << QSize(30000, 30000) << 400 << "" << QSize(1000, 800) << QSize(120000, 120000) << "hv" << QSize(984, 784)
        << QRect(0, 0, 120000, 120000) << QSize(119016, 119216) << QSize(120000, 120000);
    // 120,000 x 20,000 overflows a 32-bit product.
    QTest::newRow("30,000 px square at 400 % fitted to a wide area")
        << QSize(30000, 30000) << 400 << "fc" << QSize(20000, 10000) << QSize(120000, 120000) << ""
        << QSize(20000, 10000) << QRect(5000, 0, 10000, 10000) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("30,000 px square at 400 % fitted and stretched")
        << QSize(30000, 30000) << 400 << "fs" << QSize(20000, 20000) << QSize(120000, 120000) << ""
        << QSize(20000, 20000) << QRect(0, 0, 20000, 20000) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("clamped scale keeps sums in range")
        << QSize(30000, 30000) << 10000000 << "m" << QSize(1000, 800)
        << QSize(TImageLayout::MaxExtent, TImageLayout::MaxExtent) << "hv" << QSize(984, 784)
        << QRect(0, 0, TImageLayout::MaxExtent, TImageLayout::MaxExtent)
        << QSize(TImageLayout::MaxExtent - 984, TImageLayout::MaxExtent - 784)
        << QSize(TImageLayout::MaxExtent, TImageLayout::MaxExtent);
}

void TImgLayoutTest::layout()
{
    QFETCH(QSize, picture);
    QFETCH(int, scale);
    QFETCH(QString, modes);
    QFETCH(QSize, full);
    QFETCH(QSize, scaled);
    QFETCH(QString, bars);
    QFETCH(QSize, avail);
    QFETCH(QRect, dest);
    QFETCH(QSize, maxPos);
    QFETCH(QSize, range);

    TImageLayout::Input in;
    in.pictureWidth = picture.width();
    in.pictureHeight = picture.height();
    in.scale = scale;
    in.center = modes.contains('c');
    in.stretch = modes.contains('s');
    in.tile = modes.contains('t');
    in.fit = modes.contains('f');
    in.autoScroll = !modes.contains('n');
    in.horzVisible = !modes.contains('H');
    in.vertVisible = !modes.contains('V');
    in.horzMargin = in.vertMargin = modes.contains('m') ? 10 : 0;
    in.fullWidth = full.width();
    in.fullHeight = full.height();
    in.barExtent = 16;

    const TImageLayout l = TImageLayout::Compute(in);
    QCOMPARE(QSize(l.scaledWidth, l.scaledHeight), scaled);
    QCOMPARE(l.horzNeeded, bars.contains('h'));
    QCOMPARE(l.vertNeeded, bars.contains('v'));
    QCOMPARE(QSize(l.availWidth, l.availHeight), avail);
    QCOMPARE(l.dest, dest);
    QCOMPARE(QSize(l.horzMaxPos, l.vertMaxPos), maxPos);
    QCOMPARE(QSize(l.horzRange, l.vertRange), range);
}

QTEST_APPLESS_MAIN(TImgLayoutTest)
#include "tst_ImgLayout.moc"
