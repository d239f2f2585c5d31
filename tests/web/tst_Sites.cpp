// SPDX-License-Identifier: GPL-3.0-or-later
// The site of a document, on small copies of real documentation layouts and of
// the folders where a user keeps downloaded pages.
#include "PrivateMounts.h"
#include "TestFiles.h"
#include "web/Sites.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using testfiles::writeFile;

class TSitesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void siteOf_data();
    void siteOf();
    void linkIsJudgedByItsTarget();
    void keysTellSitesApart();
    void sharedAssets_data();
    void sharedAssets();
    void mountPointIsABoundary();
    void ownerChangeIsABoundary();
};

void TSitesTest::siteOf_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("root"); // "" for a page alone
    QTest::addColumn<QStringList>("inside");
    QTest::addColumn<QStringList>("outside");

    // Boundaries of the test: its folder, home/, home/Downloads/, share/ and share/doc/.
    QTest::newRow("Sphinx: library/ reads _static/ and the search page")
        << QStringList{"docs/py/index.html", "docs/py/library/socket.html", "docs/py/_static/doctools.js",
                       "docs/py/search.html", "docs/other.html"}
        << "docs/py/library/socket.html"
        << "docs/py" << QStringList{"docs/py/_static/doctools.js", "docs/py/search.html"}
        << QStringList{"docs/other.html"};
    QTest::newRow("rustdoc: the topmost index, below the boundary")
        << QStringList{"share/doc/rust-doc/html/index.html",
                       "share/doc/rust-doc/html/std/index.html",
                       "share/doc/rust-doc/html/std/vec/struct.Vec.html",
                       "share/doc/rust-doc/html/static.files/storage.js",
                       "share/doc/index.html",
                       "share/doc/python3/index.html"}
        << "share/doc/rust-doc/html/std/vec/struct.Vec.html"
        << "share/doc/rust-doc/html"
        << QStringList{"share/doc/rust-doc/html/static.files/storage.js", "share/doc/rust-doc/html/std/index.html"}
        << QStringList{"share/doc/index.html", "share/doc/python3/index.html"};
    QTest::newRow("MkDocs: a directory page reads ../search/")
        << QStringList{"docs/mk/index.html", "docs/mk/reference/index.html", "docs/mk/search/search_index.json",
                       "docs/mk/about/index.html"}
        << "docs/mk/reference/index.html"
        << "docs/mk" << QStringList{"docs/mk/search/search_index.json", "docs/mk/about/index.html"} << QStringList{};
    QTest::newRow("frameset over sibling folders")
        << QStringList{"docs/api/index.html", "docs/api/pkg/package-frame.html", "docs/api/classes/A.html"}
        << "docs/api/pkg/package-frame.html"
        << "docs/api" << QStringList{"docs/api/classes/A.html", "docs/api/index.html"} << QStringList{};
    QTest::newRow("no index page: its folder and below")
        << QStringList{"docs/notes/a.html", "docs/notes/sub/b.html", "docs/other/c.html"} << "docs/notes/a.html"
        << "docs/notes" << QStringList{"docs/notes/sub/b.html"} << QStringList{"docs/other/c.html"};
    QTest::newRow("saved page in Downloads: alone, with its _files folder")
        << QStringList{"home/Downloads/page.html", "home/Downloads/page_files/logo.png", "home/Downloads/other.html",
                       "home/Downloads/pages_files/x.css", "home/Downloads/index.html"}
        << "home/Downloads/page.html"
        << "" << QStringList{"home/Downloads/page.html", "home/Downloads/page_files/logo.png"}
        << QStringList{"home/Downloads/other.html", "home/Downloads/pages_files/x.css", "home/Downloads/index.html"};
    QTest::newRow("a site unpacked in Downloads stops below it")
        << QStringList{"home/Downloads/index.html", "home/Downloads/site/index.html", "home/Downloads/site/a/b.html",
                       "home/Downloads/lone.html"}
        << "home/Downloads/site/a/b.html"
        << "home/Downloads/site" << QStringList{"home/Downloads/site/index.html"}
        << QStringList{"home/Downloads/index.html", "home/Downloads/lone.html"};
    QTest::newRow("a page in home is alone")
        << QStringList{"home/notes.htm", "home/index.html", "home/.ssh/id_rsa"} << "home/notes.htm"
        << "" << QStringList{"home/notes.htm"} << QStringList{"home/index.html", "home/.ssh/id_rsa"};
    QTest::newRow("an index page above a boundary does not count")
        << QStringList{"share/index.html", "share/doc/index.html", "share/doc/pkg/x.html", "share/doc/pkg/y/z.html"}
        << "share/doc/pkg/x.html"
        << "share/doc/pkg" << QStringList{"share/doc/pkg/y/z.html"} << QStringList{"share/doc/index.html"};
    QTest::newRow("index.htm counts too")
        << QStringList{"docs/old/index.htm", "docs/old/ch1/a.htm"} << "docs/old/ch1/a.htm"
        << "docs/old" << QStringList{"docs/old/index.htm"} << QStringList{};
}

void TSitesTest::siteOf()
{
    QFETCH(QStringList, files);
    QFETCH(QString, document);
    QFETCH(QString, root);
    QFETCH(QStringList, inside);
    QFETCH(QStringList, outside);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/');
    for (const QString &file : files)
        QVERIFY(writeFile(base + file, "x"));
    const TSiteRule rule({base, base + "home", base + "home/Downloads", base + "share", base + "share/doc"});
    const TSite site = rule.SiteOf(base + document);
    QCOMPARE(site.root, root.isEmpty() ? QString() : base + root);
    QCOMPARE(site.page, root.isEmpty() ? base + document : QString());
    QVERIFY(site.Contains(base + document));
    for (const QString &file : inside)
        QVERIFY2(site.Contains(base + file), qPrintable(file));
    for (const QString &file : outside)
        QVERIFY2(!site.Contains(base + file), qPrintable(file));
    QVERIFY(!site.Contains(base + "home/.ssh/id_rsa") || document.startsWith("home/.ssh"));
}

void TSitesTest::linkIsJudgedByItsTarget()
{
    // A link in the site that leads out of it resolves to a path outside.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/');
    QVERIFY(writeFile(base + "site/index.html", "x"));
    QVERIFY(writeFile(base + "secret.env", "KEY=1"));
    QVERIFY(QFile::link(base + "secret.env", base + "site/x.js"));
    QVERIFY(QFile::link(base, base + "site/up"));
    const TSite site = TSiteRule({base}).SiteOf(base + "site/index.html");
    QCOMPARE(site.root, base + "site");
    QVERIFY(!site.Contains(QFileInfo(base + "site/x.js").canonicalFilePath()));
    QVERIFY(!site.Contains(TSiteRule::ResolvedFolderPath(base + "site/up/secret.env")));
    QCOMPARE(TSiteRule::ResolvedFolderPath(base + "site/x.js"), base + "site/x.js");
}

void TSitesTest::keysTellSitesApart()
{
    TSite tree{QStringLiteral("/docs/a"), QString()};
    TSite page{QString(), QStringLiteral("/docs/a")};
    QVERIFY(tree.Key() != page.Key());
    QVERIFY(tree.Contains(QStringLiteral("/docs/a/b.html")));
    QVERIFY(!tree.Contains(QStringLiteral("/docs/ab.html")));
}

void TSitesTest::sharedAssets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shared");
    QTest::newRow("jQuery of libjs-jquery") << "/usr/share/javascript/jquery/jquery.js" << true;
    QTest::newRow("Font Awesome") << "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.woff" << true;
    QTest::newRow("a font") << "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" << true;
    QTest::newRow("the folder itself") << "/usr/share/javascript" << false;
    QTest::newRow("a look-alike name") << "/usr/share/javascript-private/x.js" << false;
    QTest::newRow("other documentation") << "/usr/share/doc/python3/copyright" << false;
    QTest::newRow("home") << "/root/.ssh/id_rsa" << false;
}

void TSitesTest::sharedAssets()
{
    QFETCH(QString, path);
    QFETCH(bool, shared);
    QCOMPARE(TSiteRule::IsSharedAsset(path), shared);
}

void TSitesTest::mountPointIsABoundary()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PRIVATE_MOUNTS_CASE("mountPoint", QStringList{QFileInfo(dir.path()).canonicalFilePath()});
}

void TSitesTest::ownerChangeIsABoundary()
{
    // A tree unpacked by another user above one's own: the index page up there
    // is not the site's.
    if (::geteuid() != 0)
        QSKIP("giving a folder another owner needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(writeFile(base + "/shared/index.html", "x"));
    QVERIFY(writeFile(base + "/shared/mine/index.html", "x"));
    QVERIFY(writeFile(base + "/shared/mine/sub/a.html", "x"));
    QCOMPARE(::chown(QFile::encodeName(base + "/shared").constData(), 65534, 65534), 0);
    const TSite site = TSiteRule({base}).SiteOf(base + "/shared/mine/sub/a.html");
    QCOMPARE(site.root, base + "/shared/mine");
}

// In a namespace of its own: docs/vol is another volume, under an index page.
static int mountPointCase(const QString &base)
{
    const QByteArray vol = QFile::encodeName(base + "/docs/vol");
    if (!QDir().mkpath(base + "/docs/vol") || !privatemounts::mountTmpfs(vol)) {
        fprintf(stderr, "cannot mount a tmpfs at %s: %s\n", vol.constData(), strerror(errno));
        return privatemounts::NoNamespace;
    }
    for (const char *file : {"docs/index.html", "docs/vol/index.html", "docs/vol/site/a.html", "docs/vol/page.html"})
        if (!writeFile(base + QLatin1Char('/') + QLatin1String(file), "x"))
            return 1;
    const TSiteRule rule({base});
    const TSite inside = rule.SiteOf(base + "/docs/vol/site/a.html");
    const TSite top = rule.SiteOf(base + "/docs/vol/page.html");
    if (inside.root != base + "/docs/vol/site" || top.page != base + "/docs/vol/page.html" || !top.IsLone()) {
        fprintf(stderr, "sites: %s | %s\n", qPrintable(inside.Key()), qPrintable(top.Key()));
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (const int code = privatemounts::runCaseIfChild(argc, argv, {{"mountPoint", mountPointCase}}); code >= 0)
        return code;
    QCoreApplication app(argc, argv);
    TSitesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Sites.moc"
