// SPDX-License-Identifier: GPL-3.0-or-later
#include "imageview/ImgPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

// The panel on screen: what it paints for each mode, how it scrolls, and
// that a picture it cannot read leaves the empty face.
class TImgPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void paintsModes_data();
    void paintsModes();
    void scrollsAndClamps();
    void modesCollapseScrolling();
    void svgAndIconFit();
    void unreadablePicture_data();
    void unreadablePicture();
    void fitsTheAreaTheBarsLeave_data();
    void fitsTheAreaTheBarsLeave();
    void picturesOverQtsDecodeLimit();
    void exifOrientation_data();
    void exifOrientation();

private:
    static QImage halves(QSize size, Qt::Orientation split);
    QImage shot() const { return m_panel->grab().toImage(); }

    TSpecImagePanel *m_panel = nullptr;
    const QColor m_face = QColor(0, 160, 0);
};

static const QColor red(255, 0, 0);
static const QColor blue(0, 0, 255);

// Left (or top) half red, the rest blue.
QImage TImgPanelTest::halves(QSize size, Qt::Orientation split)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(blue);
    QPainter p(&image);
    if (split == Qt::Horizontal)
        p.fillRect(0, 0, size.width() / 2, size.height(), red);
    else
        p.fillRect(0, 0, size.width(), size.height() / 2, red);
    return image;
}

void TImgPanelTest::init()
{
    m_panel = new TSpecImagePanel;
    m_panel->resize(200, 100);
    m_panel->SetColor(m_face);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel));
    QCOMPARE(m_panel->viewport()->size(), QSize(200, 100));
}

void TImgPanelTest::cleanup()
{
    delete m_panel;
    m_panel = nullptr;
}

void TImgPanelTest::paintsModes_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colors");

    const QColor face(0, 160, 0);
    QTest::newRow("empty picture: the whole face")
        << QImage() << "" << QList<QPoint>{{0, 0}, {199, 99}, {100, 50}} << QList<QColor>{face, face, face};
    QTest::newRow("top left, bands filled")
        << halves({50, 40}, Qt::Horizontal) << "" << QList<QPoint>{{5, 5}, {45, 35}, {60, 5}, {5, 60}, {199, 99}}
        << QList<QColor>{red, blue, face, face, face};
    QTest::newRow("centred") << halves({50, 40}, Qt::Horizontal) << "c"
                             << QList<QPoint>{{80, 50}, {120, 50}, {70, 50}, {130, 50}, {100, 25}, {100, 75}}
                             << QList<QColor>{red, blue, face, face, face, face};
    // 400 x 100 fitted into 200 x 100 is 200 x 50, centred at y 25.
    QTest::newRow("fitted and centred") << halves({400, 100}, Qt::Horizontal) << "fc"
                                        << QList<QPoint>{{50, 50}, {150, 50}, {50, 10}, {150, 90}, {5, 30}, {195, 70}}
                                        << QList<QColor>{red, blue, face, face, red, blue};
    QTest::newRow("fit with stretch enlarges")
        << halves({20, 10}, Qt::Vertical) << "fs" << QList<QPoint>{{10, 10}, {190, 90}} << QList<QColor>{red, blue};
    QTest::newRow("tiled") << halves({20, 20}, Qt::Vertical) << "t"
                           << QList<QPoint>{{5, 5}, {25, 5}, {15, 15}, {185, 85}, {195, 95}, {105, 45}}
                           << QList<QColor>{red, red, blue, red, blue, red};
    QTest::newRow("tiled with tiles larger than the area")
        << halves({300, 300}, Qt::Horizontal) << "t" << QList<QPoint>{{5, 5}, {160, 50}} << QList<QColor>{red, blue};
    QTest::newRow("scaled 200 %, scrolled to the start")
        << halves({100, 100}, Qt::Horizontal) << "2" << QList<QPoint>{{50, 40}, {150, 40}} << QList<QColor>{red, blue};
}

void TImgPanelTest::paintsModes()
{
    QFETCH(QImage, picture);
    QFETCH(QString, modes);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colors);

    m_panel->SetCenter(modes.contains('c'));
    m_panel->SetFit(modes.contains('f'));
    m_panel->SetStretch(modes.contains('s'));
    m_panel->SetTile(modes.contains('t'));
    if (modes.contains('2'))
        m_panel->SetScale(200);
    if (picture.isNull())
        m_panel->Picture()->Clear();
    else
        m_panel->Picture()->SetImage(picture);

    const QImage image = shot();
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(image.pixelColor(points[i]), colors[i]);
}

void TImgPanelTest::scrollsAndClamps()
{
    m_panel->Picture()->SetImage(halves({400, 300}, Qt::Horizontal));
    TSpecScrollBar *h = m_panel->HorzScrollBar();
    TSpecScrollBar *v = m_panel->VertScrollBar();
    const int bar = m_panel->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QCOMPARE(m_panel->viewport()->size(), QSize(200 - bar, 100 - bar));
    QCOMPARE(h->Range(), 400);
    QCOMPARE(h->MaxPosition(), 400 - (200 - bar));
    QCOMPARE(v->MaxPosition(), 300 - (100 - bar));

    QScrollBar *hbar = m_panel->horizontalScrollBar();
    QVERIFY(hbar->isVisible() && hbar->isEnabled());
    hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(h->Position(), 0);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(h->Position(), 8);
    for (int i = 0; i < 5; ++i)
        hbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(h->Position(), h->MaxPosition());
    QCOMPARE(shot().pixelColor(10, 10), blue);

    h->SetPosition(-5);
    QCOMPARE(h->Position(), 0);
    QCOMPARE(hbar->value(), 0);
    QCOMPARE(shot().pixelColor(10, 10), red);

    // Positions beyond 32767 are reachable (a thumb is not a 16-bit field).
    m_panel->Picture()->SetImage(halves({10, 40000}, Qt::Horizontal));
    QScrollBar *vbar = m_panel->verticalScrollBar();
    vbar->setValue(39000);
    QCOMPARE(v->Position(), 39000);

    h->SetPosition(1);
    v->SetPosition(100);
    m_panel->SetScale(50);
    QCOMPARE(h->Position(), 0);
    QCOMPARE(v->Position(), 0);
}

void TImgPanelTest::modesCollapseScrolling()
{
    m_panel->Picture()->SetImage(halves({400, 300}, Qt::Horizontal));
    m_panel->HorzScrollBar()->SetPosition(50);
    QVERIFY(m_panel->horizontalScrollBar()->isEnabled());
    m_panel->SetFit(true);
    QCOMPARE(m_panel->HorzScrollBar()->MaxPosition(), 0);
    QCOMPARE(m_panel->VertScrollBar()->MaxPosition(), 0);
    QCOMPARE(m_panel->HorzScrollBar()->Position(), 0);
    QVERIFY(!m_panel->horizontalScrollBar()->isEnabled());
    QVERIFY(!m_panel->verticalScrollBar()->isEnabled());
    m_panel->SetFit(false);
    m_panel->SetTile(true);
    QCOMPARE(m_panel->HorzScrollBar()->MaxPosition(), 0);
    QCOMPARE(shot().pixelColor(5, 5), red);
}

void TImgPanelTest::svgAndIconFit()
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='100'>"
                           "<rect x='0' y='0' width='200' height='100' fill='#ff0000'/>"
                           "<rect x='200' y='0' width='200' height='100' fill='#0000ff'/></svg>";
    QVERIFY(m_panel->Picture()->SetSvg(svg));
    QCOMPARE(m_panel->Picture()->Kind(), TPicture::gkMetafile);
    m_panel->SetFit(true);
    m_panel->SetCenter(true);
    QImage image = shot();
    QCOMPARE(image.pixelColor(50, 50), red);
    QCOMPARE(image.pixelColor(150, 50), blue);
    QCOMPARE(image.pixelColor(50, 10), m_face);

    QIcon icon(QPixmap::fromImage(halves({32, 32}, Qt::Vertical)));
    m_panel->Picture()->SetIcon(icon, QSize(32, 32));
    m_panel->SetFit(false);
    image = m_panel->viewport()->grab().toImage();
    // 32 x 32 centred in the area beside the bar the wide picture showed.
    const int centre = m_panel->viewport()->width() / 2, middle = m_panel->viewport()->height() / 2;
    QCOMPARE(image.pixelColor(centre, middle - 8), red);
    QCOMPARE(image.pixelColor(centre, middle + 8), blue);
    QCOMPARE(image.pixelColor(centre - 20, middle), m_face);
}

void TImgPanelTest::unreadablePicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        halves({64, 64}, Qt::Horizontal).save(&buffer, "PNG");
    }
    QTest::newRow("0 bytes") << QByteArray() << "empty.png";
    QTest::newRow("not a picture") << QByteArray("<html>no picture</html>") << "page.jpg";
    QTest::newRow("truncated PNG") << png.left(png.size() / 2) << "cut.png";
    QTest::newRow("broken SVG") << QByteArray("<svg xmlns='x'><rect") << "bad.svg";
    QTest::newRow("broken icon") << QByteArray("\0\0\1\0\1\0garbage", 14) << "bad.ico";
}

void TImgPanelTest::unreadablePicture()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    m_panel->Picture()->SetImage(halves({50, 40}, Qt::Horizontal));
    QSignalSpy changed(m_panel->Picture(), &TPicture::changed);
    QString error;
    QVERIFY(!m_panel->Picture()->LoadFromFile(path, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot read %1: ").arg(path)), qPrintable(error));
    QVERIFY(m_panel->Picture()->Empty());
    QCOMPARE(changed.count(), 1);
    const QImage image = shot();
    QCOMPARE(image.pixelColor(5, 5), m_face);
    QCOMPARE(image.pixelColor(199, 99), m_face);
    QVERIFY(!m_panel->horizontalScrollBar()->isVisible());
}

// Once a large picture has shown the scroll bars they stay, disabled; Fit
// and Stretch then lay the picture out in the area left beside them, so its
// last rows and columns are on screen, not under the bars.
void TImgPanelTest::fitsTheAreaTheBarsLeave_data()
{
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("stretch");
    QTest::newRow("fit") << true << false;
    QTest::newRow("stretch") << false << true;
    QTest::newRow("fit and stretch") << true << true;
}

void TImgPanelTest::fitsTheAreaTheBarsLeave()
{
    QFETCH(bool, fit);
    QFETCH(bool, stretch);
    // Blue with a yellow band along the right and the bottom edge.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(blue);
    QPainter(&picture).fillRect(380, 0, 20, 300, Qt::yellow);
    QPainter(&picture).fillRect(0, 270, 400, 30, Qt::yellow);
    m_panel->Picture()->SetImage(picture);
    QVERIFY(m_panel->horizontalScrollBar()->isVisible() && m_panel->verticalScrollBar()->isVisible());
    m_panel->SetFit(fit);
    m_panel->SetStretch(stretch);
    QVERIFY(m_panel->horizontalScrollBar()->isVisible() && !m_panel->horizontalScrollBar()->isEnabled());

    const QRect area = m_panel->viewport()->rect();
    const QRect dest = m_panel->Layout().dest;
    QVERIFY2(
        area.contains(dest),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dest.x()).arg(dest.y()).arg(dest.width()).arg(dest.height())));
    QVERIFY(dest.right() == area.right() || dest.bottom() == area.bottom());
    const QImage seen = m_panel->viewport()->grab().toImage();
    QCOMPARE(seen.pixelColor(dest.right(), dest.bottom()), QColor(Qt::yellow));
    QCOMPARE(seen.pixelColor(dest.center()), blue);
}

// Qt decodes at most 128 MB of pixels by default; an 8000 x 6000 photo needs
// 192 MB at 32 bits a pixel. (A bitmap file is the cheapest picture of that size.)
void TImgPanelTest::picturesOverQtsDecodeLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.pbm");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("P4\n8000 6000\n");
    file.write(QByteArray(qsizetype(8000) / 8 * 6000, '\0'));
    file.close();
    QString error;
    QVERIFY2(m_panel->Picture()->LoadFromFile(path, &error), qPrintable(error));
    QCOMPARE(m_panel->Picture()->Width(), 8000);
    QCOMPARE(m_panel->Picture()->Height(), 6000);
    QCOMPARE(m_panel->HorzScrollBar()->Range(), 8000);
    QCOMPARE(shot().pixelColor(5, 5), QColor(Qt::white));
}

// A camera stores a portrait photo as landscape pixels and an EXIF
// orientation tag; the panel shows it the way it was taken.
void TImgPanelTest::exifOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QColor>("topLeft");
    QTest::newRow("none: as stored") << 1 << QSize(40, 20) << red;
    QTest::newRow("rotate 90 clockwise") << 6 << QSize(20, 40) << red;
    QTest::newRow("rotate 180") << 3 << QSize(40, 20) << blue;
    QTest::newRow("rotate 90 counter-clockwise") << 8 << QSize(20, 40) << blue;
}

void TImgPanelTest::exifOrientation()
{
    QFETCH(int, orientation);
    QFETCH(QSize, shown);
    QFETCH(QColor, topLeft);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(halves(QSize(40, 20), Qt::Horizontal).save(&buffer, "JPEG", 100));
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112, SHORT).
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                          "0001"
                                          "011200030000000100000000"
                                          "00000000");
    tiff[8 + 2 + 8] = char(orientation >> 8);
    tiff[8 + 2 + 9] = char(orientation & 0xff);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("ffe1");
    app1 += char((body.size() + 2) >> 8);
    app1 += char((body.size() + 2) & 0xff);
    jpeg.insert(2, app1 + body); // right after SOI

    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    QString error;
    QVERIFY2(m_panel->Picture()->LoadFromFile(path, &error), qPrintable(error));
    QCOMPARE(QSize(m_panel->Picture()->Width(), m_panel->Picture()->Height()), shown);
    const QColor corner = m_panel->Picture()->Image().pixelColor(2, 2);
    QVERIFY2(qAbs(corner.red() - topLeft.red()) < 40 && qAbs(corner.blue() - topLeft.blue()) < 40,
             qPrintable(corner.name()));
}

QTEST_MAIN(TImgPanelTest)
#include "tst_ImgPanel.moc"
