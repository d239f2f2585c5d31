// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Icons.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTest>

class TIconsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFallbackRenders_data();
    void everyFallbackRenders();
    void themeFirst();
    void unknownThemeNameFallsBack();
};

void TIconsTest::everyFallbackRenders_data()
{
    QTest::addColumn<QString>("name");
    PagelensResourceIcon(QStringLiteral("back")); // registers the resources
    QDirIterator it(QStringLiteral(":/pagelens/icons"));
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::newRow(qPrintable(path)) << QFileInfo(path).completeBaseName();
        ++count;
    }
    QVERIFY(count >= 35);
}

void TIconsTest::everyFallbackRenders()
{
    QFETCH(QString, name);
    const QIcon icon = PagelensResourceIcon(name);
    QVERIFY(!icon.isNull());
    for (int size : {16, 32}) { // 1x and 2x
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        int opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(opaque > size * size / 20, qPrintable(name));
    }
}

void TIconsTest::themeFirst()
{
    const QIcon fallback = PagelensResourceIcon(QStringLiteral("back"));
    const QIcon icon = PagelensIcon(QStringLiteral("go-previous"), QStringLiteral("back"));
    QVERIFY(!icon.isNull());
    // The Adwaita theme is part of the installed dependencies.
    QVERIFY(QIcon::hasThemeIcon(QStringLiteral("go-previous")));
    QCOMPARE(icon.name(), QStringLiteral("go-previous"));
    QVERIFY(icon.pixmap(16).toImage() != fallback.pixmap(16).toImage());
}

void TIconsTest::unknownThemeNameFallsBack()
{
    const QIcon icon = PagelensIcon(QStringLiteral("no-such-icon-anywhere"), QStringLiteral("sync"));
    QCOMPARE(icon.pixmap(16).toImage(), PagelensResourceIcon(QStringLiteral("sync")).pixmap(16).toImage());
    QVERIFY(!PagelensIcon(QString(), QStringLiteral(":/pagelens/icons/pagelens.svg")).isNull());
}

QTEST_MAIN(TIconsTest)
#include "tst_Icons.moc"
