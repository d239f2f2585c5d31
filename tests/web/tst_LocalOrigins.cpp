// SPDX-License-Identifier: GPL-3.0-or-later
// Local files as the web engine sees them: one token per site, the same in
// every run under the user's secret, addresses that give back the very path,
// and request kinds that only this run can sign.
#include "TestFiles.h"
#include "web/LocalScheme.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TLocalOriginsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pathComesBackUnchanged_data();
    void pathComesBackUnchanged();
    void oneTokenPerSite();
    void secretIsKeptForTheUser();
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
    TLocalOrigins origins(QByteArray(32, 'k'), TSiteRule({}));
    const QUrl url = origins.UrlOfFile(path, QStringLiteral("part 2"));
    QVERIFY(url.isValid());
    // Through text, as the engine passes it on.
    const QUrl seen(QString::fromLatin1(url.toEncoded()));
    QVERIFY(TLocalOrigins::IsLocalUrl(seen));
    QCOMPARE(TLocalOrigins::PathOfUrl(seen), path);
    QCOMPARE(seen.fragment(QUrl::FullyDecoded), QStringLiteral("part 2"));
    QVERIFY(origins.SiteOfToken(seen.host()).Contains(path));
}

void TLocalOriginsTest::oneTokenPerSite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(testfiles::writeFile(base + "/docs/index.html", "x"));
    QVERIFY(testfiles::writeFile(base + "/docs/library/socket.html", "x"));
    QVERIFY(testfiles::writeFile(base + "/other/a.html", "x"));
    const QByteArray secret(32, 's');
    const TSiteRule rule({base});
    TLocalOrigins origins(secret, rule);
    const QString a = origins.UrlOfFile(base + "/docs/index.html").host();
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z][0-9a-f]{32}$")).match(a).hasMatch());
    QCOMPARE(origins.UrlOfFile(base + "/docs/library/socket.html").host(), a);
    QVERIFY(origins.UrlOfFile(base + "/other/a.html").host() != a);
    QCOMPARE(origins.SiteOfToken(a).root, base + "/docs");
    QVERIFY(!origins.SiteOfToken(QStringLiteral("snotgiven")).IsValid());
    // The next run, under the same secret, has the same origin for the site...
    TLocalOrigins nextRun(secret, rule);
    QCOMPARE(nextRun.UrlOfFile(base + "/docs/library/socket.html").host(), a);
    // ... and another user's secret another one: no page can name it.
    TLocalOrigins other(QByteArray(32, 'o'), rule);
    QVERIFY(other.UrlOfFile(base + "/docs/index.html").host() != a);
    QVERIFY(!other.SiteOfToken(a).IsValid());
}

void TLocalOriginsTest::secretIsKeptForTheUser()
{
    // The data folder is the test's own (XDG_DATA_HOME in the build tree).
    const QString path = TLocalOrigins::SiteSecretPath();
    QVERIFY(!path.startsWith(QDir::homePath() + QStringLiteral("/.local"))
            || qEnvironmentVariableIsSet("XDG_DATA_HOME"));
    QFile::remove(path);
    const QByteArray first = TLocalOrigins::StoredSiteSecret();
    QCOMPARE(first.size(), 32);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QCOMPARE(TLocalOrigins::StoredSiteSecret(), first);
    QCOMPARE(testfiles::readFile(path), first);
    // A file cut short is no secret: a new one replaces it.
    QVERIFY(testfiles::writeFile(path, "short"));
    const QByteArray renewed = TLocalOrigins::StoredSiteSecret();
    QCOMPARE(renewed.size(), 32);
    QVERIFY(renewed != first);
    QCOMPARE(testfiles::readFile(path), renewed);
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
    QTest::newRow("signed image") << QByteArray("@ 4") << int(TLocalRequestKind::Image);
    QTest::newRow("signed frame") << QByteArray("@ 1") << int(TLocalRequestKind::Frame);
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
    TLocalOrigins origins(QByteArray(32, 'k'), TSiteRule({}));
    header.replace('@', origins.Secret());
    QCOMPARE(int(origins.KindOf(header)), kind);
    QCOMPARE(origins.KindOf(origins.KindHeaderValue(TLocalRequestKind::Font)), TLocalRequestKind::Font);
}

QTEST_GUILESS_MAIN(TLocalOriginsTest)
#include "tst_LocalOrigins.moc"
