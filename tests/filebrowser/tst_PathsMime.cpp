// SPDX-License-Identifier: GPL-3.0-or-later
// Files on the clipboard and in drags as file managers read them: URIs with
// every byte of the name, the paths as text, and dropped URIs back as paths.
#include "filebrowser/PathsMime.h"
#include "framework/NativeNames.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

class TPathsMimeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void uriOfPath_data();
    void uriOfPath();
    void mimeDataHoldsEveryForm();
    void droppedUrisArePaths_data();
    void droppedUrisArePaths();
};

void TPathsMimeTest::uriOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("plain") << "/doc/a.htm" << QByteArray("file:///doc/a.htm");
    QTest::newRow("blank, hash, percent") << "/doc/my #1 100%.htm" << QByteArray("file:///doc/my%20%231%20100%25.htm");
    QTest::newRow("umlaut") << QString::fromUtf8("/doc/Grüße.htm") << QByteArray("file:///doc/Gr%C3%BC%C3%9Fe.htm");
    // A name that is no UTF-8 keeps its byte.
    QTest::newRow("foreign byte") << NameFromNative(QByteArray("/doc/caf\xe9.htm"))
                                  << QByteArray("file:///doc/caf%E9.htm");
    QTest::newRow("newline") << "/doc/a\nb" << QByteArray("file:///doc/a%0Ab");
}

void TPathsMimeTest::uriOfPath()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, uri);
    QCOMPARE(FileUriOf(path), uri);
}

void TPathsMimeTest::mimeDataHoldsEveryForm()
{
    const QStringList paths{QStringLiteral("/doc/a.htm"), QStringLiteral("/doc/sub folder")};
    std::unique_ptr<QMimeData> data(PathsMimeData(paths));
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///doc/a.htm\r\nfile:///doc/sub%20folder\r\n"));
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])}));
    QCOMPARE(data->text(), QStringLiteral("/doc/a.htm\n/doc/sub folder"));
    QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
             QByteArray("copy\nfile:///doc/a.htm\nfile:///doc/sub%20folder"));
    QCOMPARE(LocalPathsOf(data.get()), paths);
}

void TPathsMimeTest::droppedUrisArePaths_data()
{
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("file manager") << QByteArray("file:///doc/a%20b.htm\r\n") << QStringList{"/doc/a b.htm"};
    QTest::newRow("web address left out")
        << QByteArray("https://example.org/x\r\nfile:///doc/c.htm\r\n") << QStringList{"/doc/c.htm"};
    QTest::newRow("foreign byte") << QByteArray("file:///doc/caf%E9.htm\r\n")
                                  << QStringList{NameFromNative(QByteArray("/doc/caf\xe9.htm"))};
    QTest::newRow("none") << QByteArray() << QStringList();
}

void TPathsMimeTest::droppedUrisArePaths()
{
    QFETCH(QByteArray, uriList);
    QFETCH(QStringList, paths);
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    QCOMPARE(LocalPathsOf(&data), paths);
}

QTEST_GUILESS_MAIN(TPathsMimeTest)
#include "tst_PathsMime.moc"
