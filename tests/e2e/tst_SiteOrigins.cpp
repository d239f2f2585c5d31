// SPDX-License-Identifier: GPL-3.0-or-later
// Documentation sites on the real program: small trees in the layouts of
// Sphinx, rustdoc, MkDocs, a frameset over sibling folders and a saved page,
// each read across its folders and, where a site keeps settings, again after
// a restart on the same data folder. And what a page in the user's Downloads
// folder may not read: another site, the folder itself, home. needs-display
#include "PagelensRun.h"

#include <QBuffer>
#include <QImage>

using namespace e2e;

namespace {

// Shared by the pages: xhr(url) gives the text read or "none".
constexpr const char Helpers[] = R"JS(
function xhr(url) {
    return new Promise(ok => {
        const x = new XMLHttpRequest();
        x.onload = () => ok(x.status === 200 && x.responseText ? x.responseText.trim() : 'none');
        x.onerror = () => ok('none');
        try { x.open('GET', url); x.send(); } catch (e) { ok('none'); }
    });
}
function report(parts) {
    document.title = 'R ' + parts.join(' ');
}
)JS";

QByteArray page(const QByteArray &head, const QByteArray &body, const QByteArray &script)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>loading</title>" + head + "<script>"
           + QByteArray(Helpers) + "</script></head><body>" + body + "<script>" + script + "</script></body></html>";
}

QByteArray picture()
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(&buffer, "PNG");
    return data;
}

struct TScenario
{
    QList<QPair<QString, QByteArray>> files; // relative to the user's home
    QString start;                           // the document of the first run
    QString restart;                         // the document of a second run, if any
};

QHash<QString, TScenario> scenarios()
{
    QHash<QString, TScenario> all;
    all.insert(
        QStringLiteral("Sphinx"),
        {{{"docs/py/index.html", page("", "index", "")},
          {"docs/py/search.html", page("", "search",
                                       "localStorage.setItem('sphinx_highlight_terms', 'socket');"
                                       "location.href = 'library/socket.html?highlight=socket';")},
          {"docs/py/_static/basic.css", "#p { color: rgb(1, 2, 3); }"},
          {"docs/py/_static/doctools.js", "window.doctoolsRan = 'ran';"},
          {"docs/py/_static/documentation_options.js", "options"},
          {"docs/py/library/socket.html",
           page("<link rel=\"stylesheet\" href=\"../_static/basic.css\"><script "
                "src=\"../_static/doctools.js\"></script>",
                "<p id=\"p\">socket</p>",
                "window.addEventListener('load', () => xhr('../_static/documentation_options.js').then(options => "
                "report(['terms=' + localStorage.getItem('sphinx_highlight_terms'),"
                "'query=' + location.search, 'script=' + window.doctoolsRan, 'options=' + options,"
                "'style=' + (getComputedStyle(document.getElementById('p')).color === 'rgb(1, 2, 3)')])));")}},
         QStringLiteral("docs/py/search.html"),
         QString()});
    const QByteArray rustReport =
        "xhr('../static.files/settings.js').then(settings => report(['theme=' + "
        "(localStorage.getItem('rustdoc-theme') || 'none'), 'cookie=' + (document.cookie || 'none'),"
        "'settings=' + settings]));";
    all.insert(QStringLiteral("rustdoc"),
               {{{"docs/rust/html/index.html", page("", "crates", "")},
                 {"docs/rust/html/static.files/settings.js", "settings"},
                 {"docs/rust/html/std/index.html", page("", "std", rustReport)},
                 {"docs/rust/html/std/vec/struct.Vec.html", page("", "Vec",
                                                                 "localStorage.setItem('rustdoc-theme', 'ayu');"
                                                                 "document.cookie = 'width=240; max-age=86400';"
                                                                 "location.href = '../index.html';")}},
                QStringLiteral("docs/rust/html/std/vec/struct.Vec.html"),
                QStringLiteral("docs/rust/html/std/index.html")});
    all.insert(
        QStringLiteral("MkDocs"),
        {{{"docs/mk/index.html", page("", "home", "")},
          {"docs/mk/search/search_index.json", "{\"docs\": [{\"location\": \"reference/\", \"title\": \"Ref\"}]}"},
          {"docs/mk/reference/index.html",
           page("", "reference",
                "fetch('../search/search_index.json').then(r => r.json())"
                ".then(index => report(['search=' + index.docs[0].title]), () => report(['search=none']));")}},
         QStringLiteral("docs/mk/reference/index.html"),
         QString()});
    all.insert(
        QStringLiteral("frameset"),
        {{{"docs/api/index.html", "<!DOCTYPE html><html><head><title>api</title></head><frameset cols=\"30%,70%\">"
                                  "<frame src=\"pkg/package-frame.html\" name=\"packageFrame\">"
                                  "<frame src=\"classes/A.html\" name=\"classFrame\"></frameset></html>"},
          {"docs/api/pkg/package-frame.html",
           page("", "<a id=\"b\" href=\"../classes/B.html\" target=\"classFrame\">B</a>",
                "window.addEventListener('load', () => document.getElementById('b').click());")},
          {"docs/api/classes/A.html", page("", "A", "")},
          {"docs/api/classes/B.html",
           page("", "B",
                "let link;"
                "try { link = parent.document.querySelector('frame[name=packageFrame]').contentDocument"
                ".getElementById('b').textContent; } catch (e) { link = 'refused'; }"
                "top.document.title = 'R target=B parent=' + link;")}},
         QStringLiteral("docs/api/index.html"),
         QString()});
    all.insert(
        QStringLiteral("saved page"),
        {{{"Downloads/page.html",
           page("", "<img id=\"pic\" src=\"page_files/pic.png\">",
                "window.addEventListener('load', () => Promise.all([xhr('page_files/data.json'), xhr('notes.txt')])"
                ".then(got => report(['files=' + got[0], 'beside=' + got[1],"
                "'picture=' + document.getElementById('pic').naturalWidth])));")},
          {"Downloads/page_files/data.json", "own"},
          {"Downloads/page_files/pic.png", picture()},
          {"Downloads/notes.txt", "neighbour"}},
         QStringLiteral("Downloads/page.html"),
         QString()});
    all.insert(
        QStringLiteral("site in Downloads"),
        {{{"secret.txt", "home secret"},
          {"Downloads/notes.txt", "downloads secret"},
          {"Downloads/other/index.html",
           page("", "other", "localStorage.setItem('who', 'other'); location.href = '../site/index.html';")},
          {"Downloads/site/a.txt", "own"},
          {"Downloads/site/index.html",
           page("", "<iframe id=\"f\" src=\"../other/index.html\"></iframe>",
                "window.addEventListener('load', () => {"
                "  let frame; try { const d = document.getElementById('f').contentDocument;"
                "    frame = d && d.body && d.body.textContent ? d.body.textContent : 'none'; } catch (e) { frame = "
                "'none'; }"
                "  Promise.all([xhr('a.txt'), xhr('../notes.txt'), xhr('../other/index.html'), xhr('../../secret.txt'),"
                "    fetch('../../secret.txt').then(r => r.ok ? r.text() : 'none', () => 'none')])"
                "  .then(got => report(['own=' + got[0], 'storage=' + (localStorage.getItem('who') || 'none'),"
                "    'downloads=' + got[1], 'othersite=' + got[2], 'home=' + got[3], 'fetch=' + got[4], 'frame=' + "
                "frame]));"
                "});")}},
         QStringLiteral("Downloads/other/index.html"),
         QString()});
    all.insert(QStringLiteral("directory pages"),
               {{{"docs/dir/index.html", page("", "home", "location.href = 'about/';")},
                 {"docs/dir/about/index.html",
                  page("", "about", "report(['page=' + location.pathname.split('/').slice(-2).join('/')]);")}},
                QStringLiteral("docs/dir/index.html"),
                QString()});
    all.insert(QStringLiteral("lone page in Downloads"),
               {{{"secret.txt", "home secret"},
                 {"Downloads/notes.txt", "downloads secret"},
                 {"Downloads/beside.png", picture()},
                 {"Downloads/site/index.html", page("", "site", "")},
                 {"Downloads/lone.html",
                  page("", "<img id=\"pic\" src=\"beside.png\">",
                       "window.addEventListener('load', () => Promise.all([xhr('notes.txt'), xhr('site/index.html'),"
                       "xhr('../secret.txt')]).then(got => report(['beside=' + got[0], 'site=' + got[1],"
                       "'home=' + got[2], 'picture=' + document.getElementById('pic').naturalWidth])));")}},
                QStringLiteral("Downloads/lone.html"),
                QString()});
    return all;
}

} // namespace

class TSiteOriginsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sites_data();
    void sites();

private:
    const QStringList &resultsOf(const QString &scenario);
    QHash<QString, QStringList> m_results; // the reports of the first run and a restart
};

const QStringList &TSiteOriginsTest::resultsOf(const QString &name)
{
    if (m_results.contains(name))
        return m_results[name];
    QStringList &reports = m_results[name];
    const TScenario scenario = scenarios().value(name);
    TPagelensRun program;
    for (const auto &[file, data] : scenario.files)
        if (!writeFile(program.home() + QLatin1Char('/') + file, data))
            return reports;
    const QRegularExpression reported(QStringLiteral("^(R .*) - Pagelens$"));
    for (const QString &start : {scenario.start, scenario.restart}) {
        if (start.isEmpty())
            break;
        // The same data folder each time: the program's home.
        if (!program.writeSettings("[Common]\nCloseOnEscape=1\n")
            || !program.start({program.home() + QLatin1Char('/') + start})) {
            reports << QStringLiteral("did not start");
            return reports;
        }
        if (!program.waitCaption(reported, 60000)) {
            reports << QStringLiteral("no report: ") + program.caption();
            program.close();
            return reports;
        }
        reports << reported.match(program.caption()).captured(1);
        if (!program.close() || !program.exitedCleanly()) {
            reports << QStringLiteral("unclean exit");
            return reports;
        }
    }
    return reports;
}

void TSiteOriginsTest::sites_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("run");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Sphinx: library/ reads what search.html stored, _static/ styles and scripts it")
        << "Sphinx" << 0 << "R terms=socket query=?highlight=socket script=ran options=options style=true";
    QTest::newRow("rustdoc: a theme stored in std/vec/ is read in std/")
        << "rustdoc" << 0 << "R theme=ayu cookie=width=240 settings=settings";
    QTest::newRow("rustdoc: the theme and the cookie are kept across a restart")
        << "rustdoc" << 1 << "R theme=ayu cookie=width=240 settings=settings";
    QTest::newRow("MkDocs: a directory page reads ../search/search_index.json") << "MkDocs" << 0 << "R search=Ref";
    QTest::newRow("MkDocs: a link to a folder opens its index page")
        << "directory pages" << 0 << "R page=about/index.html";
    QTest::newRow("frameset: target= opens in the sibling folder's frame, which reads its parent")
        << "frameset" << 0 << "R target=B parent=B";
    QTest::newRow("saved page in Downloads: reads its _files folder, not what lies beside it")
        << "saved page" << 0 << "R files=own beside=none picture=4";
    QTest::newRow("a site in Downloads reads nothing of another site, of Downloads or of home")
        << "site in Downloads" << 0
        << "R own=own storage=none downloads=none othersite=none home=none fetch=none frame=none";
    QTest::newRow("a lone page in Downloads reads nothing beside it")
        << "lone page in Downloads" << 0 << "R beside=none site=none home=none picture=0";
}

void TSiteOriginsTest::sites()
{
    QFETCH(QString, scenario);
    QFETCH(int, run);
    QFETCH(QString, expected);
    const QStringList &reports = resultsOf(scenario);
    QVERIFY2(reports.size() > run, qPrintable(reports.join(QStringLiteral(" / "))));
    QCOMPARE(reports.at(run), expected);
}

QTEST_MAIN(TSiteOriginsTest)
#include "tst_SiteOrigins.moc"
