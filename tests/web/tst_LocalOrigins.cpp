// SPDX-License-Identifier: GPL-3.0-or-later
// Local files as the web engine sees them: one token per folder, addresses
// that give back the very path, and request kinds that only this view can sign.
#include "web/LocalScheme.h"

#include <QTest>

class TLocalOriginsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pathComesBackUnchanged_data();
    void pathComesBackUnchanged();
    void oneTokenPerFolder();
    void folderOfPath_data();
    void folderOfPath();
    void kindNeedsThisViewsSecret_data();
    void kindNeedsThisViewsSecret();
};

void TLocalOriginsTest::pathComesBackUnchanged_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/web/a.htm";
    QTest::newRow("hash") << "/web/c#/notes#1.htm";
    QTest::newRow("percent") << "/web/100%25 done%.htm";
    QTest::newRow("question mark") << "/web/what?.htm";
    QTest::newRow("blanks") << "/my folder/a  page .htm";
    QTest::newRow("backslash") << "/web/a\\b.htm";
    QTest::newRow("delimiters") << "/web/a;b&c=d+e,f'g(h)!$*@[i]:j~k.htm";
    QTest::newRow("beyond ASCII") << QStringLiteral("/\u00fcber/\u6587\u00e9.htm");
    QTest::newRow("root") << "/a.htm";
}

void TLocalOriginsTest::pathComesBackUnchanged()
{
    QFETCH(QString, path);
    TLocalOrigins origins;
    const QUrl url = origins.UrlOfFile(path, QStringLiteral("part 2"));
    QVERIFY(url.isValid());
    // Through text, as the engine passes it on.
    const QUrl seen(QString::fromLatin1(url.toEncoded()));
    QVERIFY(TLocalOrigins::IsLocalUrl(seen));
    QCOMPARE(TLocalOrigins::PathOfUrl(seen), path);
    QCOMPARE(seen.fragment(QUrl::FullyDecoded), QStringLiteral("part 2"));
    QCOMPARE(origins.FolderOf(seen.host()), TLocalOrigins::FolderOfPath(path));
}

void TLocalOriginsTest::oneTokenPerFolder()
{
    TLocalOrigins origins;
    const QString a = origins.TokenOf(QStringLiteral("/docs"));
    QCOMPARE(origins.TokenOf(QStringLiteral("/docs")), a);
    QVERIFY(origins.TokenOf(QStringLiteral("/docs/library")) != a);
    QCOMPARE(origins.UrlOfFile(QStringLiteral("/docs/x.htm")).host(), a);
    QCOMPARE(origins.FolderOf(a), QStringLiteral("/docs"));
    QCOMPARE(origins.FolderOf(QStringLiteral("fnotgiven")), QString());
    // Another view hands out other tokens: no page can name them.
    TLocalOrigins other;
    QVERIFY(other.TokenOf(QStringLiteral("/docs")) != a);
    QCOMPARE(other.FolderOf(a), QString());
}

void TLocalOriginsTest::folderOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file") << "/a/b.htm"
                          << "/a";
    QTest::newRow("in root") << "/b.htm"
                             << "/";
    QTest::newRow("deep") << "/a/b/c/d.htm"
                          << "/a/b/c";
}

void TLocalOriginsTest::folderOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(TLocalOrigins::FolderOfPath(path), folder);
}

void TLocalOriginsTest::kindNeedsThisViewsSecret_data()
{
    QTest::addColumn<QByteArray>("header"); // "@" stands for the secret
    QTest::addColumn<int>("kind");
    const int read = int(TLocalRequestKind::Read);
    QTest::newRow("signed image") << QByteArray("@ 3") << int(TLocalRequestKind::Image);
    QTest::newRow("signed document") << QByteArray("@ 0") << int(TLocalRequestKind::Document);
    QTest::newRow("no header") << QByteArray() << read;
    QTest::newRow("a page's guess") << QByteArray("0123456789abcdef0123456789abcdef 3") << read;
    QTest::newRow("kind out of range") << QByteArray("@ 99") << read;
    QTest::newRow("no number") << QByteArray("@ image") << read;
    QTest::newRow("more parts") << QByteArray("@ 3 3") << read;
}

void TLocalOriginsTest::kindNeedsThisViewsSecret()
{
    QFETCH(QByteArray, header);
    QFETCH(int, kind);
    TLocalOrigins origins;
    header.replace('@', origins.Secret());
    QCOMPARE(int(origins.KindOf(header)), kind);
    QCOMPARE(origins.KindOf(origins.KindHeaderValue(TLocalRequestKind::Font)), TLocalRequestKind::Font);
}

QTEST_GUILESS_MAIN(TLocalOriginsTest)
#include "tst_LocalOrigins.moc"
