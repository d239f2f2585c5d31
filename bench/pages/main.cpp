// SPDX-License-Identifier: GPL-3.0-or-later
// Local pages from navigate to load finished in Pagelens' browser control
// (through the local scheme, its request guard and worker-thread file reads)
// against a bare QWebEngineView loading the same file as a file: URL, each
// load in a fresh view, alternating. Rows: a page of 2,000 pictures and 200
// style sheets (half in ../_static as documentation themes keep them) with an
// 8 MB script, which takes the streamed path; big HTML and text documents of
// 5, 20 and 50 MB, streamed whole; and a cold row, the page cache dropped
// before each load. Both sides must show the same document before any time
// counts. The headline ratio is the worst row's.
//
// bench_pages [ROW...] runs only the rows whose names contain one of the words.

#include "web/Wb2.h"

#include "../BenchStats.h"
#include "../BenchWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <functional>

namespace {

constexpr int Pictures = 2000;
constexpr int Styles = 200;
constexpr qint64 BigScript = qint64(8) << 20;

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool writeSite(const QString &root)
{
    QByteArray head, body;
    for (int k = 0; k < Styles; ++k) {
        const QString name = k % 2 ? QStringLiteral("_static/s%1.css") : QStringLiteral("lib/css/s%1.css");
        if (!writeFile(QDir(root).filePath(name.arg(k)), QStringLiteral(".c%1 { border: 1px solid #%2; }\n")
                                                             .arg(k)
                                                             .arg(k * 4099 % 0xffffff, 6, 16, QLatin1Char('0'))
                                                             .toUtf8()))
            return false;
        head += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n")
                    .arg(k % 2 ? QStringLiteral("../_static/s%1.css").arg(k) : QStringLiteral("css/s%1.css").arg(k))
                    .toUtf8();
    }
    for (int k = 0; k < Pictures; ++k) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(k * 2654435761u % 0xffffff));
        const QString name = k % 2 ? QStringLiteral("_static/img/p%1.png") : QStringLiteral("lib/img/p%1.png");
        const QString path = QDir(root).filePath(name.arg(k));
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!picture.save(path, "PNG"))
            return false;
        body += QStringLiteral("<img class=\"c%1\" src=\"%2\">")
                    .arg(k % Styles)
                    .arg(k % 2 ? QStringLiteral("../_static/img/p%1.png").arg(k) : QStringLiteral("img/p%1.png").arg(k))
                    .toUtf8();
    }
    // A search index as big sites ship it: far over the size read whole.
    QByteArray script = "window.bigIndex = [";
    while (script.size() < BigScript)
        script += "\"entry number " + QByteArray::number(script.size()) + "\",\n";
    script += "0].length;\n";
    if (!writeFile(QDir(root).filePath(QStringLiteral("_static/searchindex.js")), script))
        return false;
    return writeFile(QDir(root).filePath(QStringLiteral("lib/page.htm")),
                     "<!DOCTYPE html><html><head><title>pictures</title>" + head
                         + "<script src=\"../_static/searchindex.js\"></script></head><body>" + body
                         + "</body></html>");
}

// A document of about `bytes`: paragraphs of HTML, or lines of text.
bool writeBig(const QString &path, qint64 bytes, bool html)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    if (html)
        block = "<!DOCTYPE html><html><head><title>big</title></head><body>\n";
    for (qint64 line = 0, written = 0; written + block.size() < bytes; ++line) {
        const QByteArray n = QByteArray::number(line);
        block += html ? "<p id=\"p" + n + "\">Paragraph " + n
                            + " of a long generated page, with <b>some</b> markup and <a href=\"#p" + n
                            + "\">a link</a> in it.</p>\n"
                      : "Line " + n + " of a long generated log, with some words in it and a number " + n + ".\n";
        if (block.size() > (1 << 20)) {
            written += block.size();
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    if (html)
        block += "</body></html>\n";
    return file.write(block) == block.size();
}

// What the page shows, by a script both sides run.
QString shown(QWebEngineView &view, const QString &script)
{
    QString answer;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &v) {
        answer = v.toString();
        done = true;
    });
    waitUntil([&] { return done; }, 60000, 1);
    return answer;
}

// One load; -1 when it did not finish.
double timeLoad(QWebEngineView &view, const std::function<void()> &navigate)
{
    bool finished = false, ok = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&](bool success) {
        finished = true;
        ok = success;
    });
    QElapsedTimer clock;
    clock.start();
    navigate();
    if (!waitUntil([&] { return finished; }, 600000, 1) || !ok)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

struct TRow
{
    QString name;
    QString page;
    QString check;    // a script whose answer both sides must give
    QString expected; // and which it must be
    int rounds;
    bool cold;
};

QString answerOf(const QString &what, const QString &answer)
{
    return what + QLatin1String(": ") + (answer.isEmpty() ? QStringLiteral("(nothing)") : answer);
}

// Ours and the bare view, each in a fresh view; the answer of the check goes to *answer.
double loadOurs(const TRow &row, QString *answer)
{
    TWb2 view;
    view.resize(1024, 768);
    view.show();
    const double ms = timeLoad(view, [&] { view.NavigateFile(row.page); });
    if (answer && ms >= 0)
        *answer = shown(view, row.check);
    return ms;
}

double loadPeer(const TRow &row, QString *answer)
{
    QWebEngineProfile profile; // off the record
    QWebEngineView view;
    auto *bare = new QWebEnginePage(&profile, &view);
    view.setPage(bare);
    view.resize(1024, 768);
    view.show();
    const double ms = timeLoad(view, [&] { view.load(QUrl::fromLocalFile(row.page)); });
    if (answer && ms >= 0)
        *answer = shown(view, row.check);
    view.setPage(nullptr);
    delete bare; // before its profile
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TWb2::PrepareEngine();
    QApplication app(argc, argv);
    QStringList only;
    for (int i = 1; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);

    QTemporaryDir root;
    if (!root.isValid() || !writeSite(root.path())) {
        std::fprintf(stderr, "cannot write the site\n");
        return 1;
    }
    const QString textCheck = QStringLiteral("String(document.body.textContent.length)");
    const QString htmlCheck = QStringLiteral(
        "document.getElementsByTagName('p').length + ' paragraphs, last ' + document.body.lastElementChild.id");
    std::vector<TRow> rows;
    rows.push_back({QStringLiteral("pictures + 8 MB script"), root.filePath(QStringLiteral("lib/page.htm")),
                    QStringLiteral("Array.from(document.images).filter(i => i.naturalWidth === 16).length"
                                   " + ' pictures, ' + Array.from(document.styleSheets).filter(s => "
                                   "s.cssRules.length).length + ' styles, ' + (window.bigIndex > 0)"),
                    QStringLiteral("%1 pictures, %2 styles, true").arg(Pictures).arg(Styles), 7, false});
    for (const int mb : {5, 20, 50}) {
        for (const bool html : {true, false}) {
            const QString path = root.filePath(QStringLiteral("big%1.%2").arg(mb).arg(html ? "html" : "txt"));
            if (!writeBig(path, qint64(mb) << 20, html)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            rows.push_back({QStringLiteral("%1 %2 MB").arg(html ? "html" : "text").arg(mb), path,
                            html ? htmlCheck : textCheck, QString(), mb >= 50 ? 3 : 5, false});
        }
    }
    if (canDropCaches())
        rows.push_back({QStringLiteral("html 20 MB cold"), root.filePath(QStringLiteral("big20.html")), htmlCheck,
                        QString(), 3, true});

    printHeader();
    double worst = 0;
    for (TRow &row : rows) {
        if (!only.isEmpty()
            && std::none_of(only.begin(), only.end(), [&](const QString &w) { return row.name.contains(w); }))
            continue;
        // One load each first, untimed: both must show the same document.
        QString ours, peer;
        if (loadOurs(row, &ours) < 0 || loadPeer(row, &peer) < 0) {
            std::fprintf(stderr, "%s: a view did not load the page\n", qPrintable(row.name));
            return 1;
        }
        if (ours != peer || ours.isEmpty() || (!row.expected.isEmpty() && ours != row.expected)) {
            std::fprintf(stderr, "%s: the views differ: %s, %s\n", qPrintable(row.name),
                         qPrintable(answerOf(QStringLiteral("Pagelens"), ours)),
                         qPrintable(answerOf(QStringLiteral("bare view"), peer)));
            return 1;
        }
        TBenchSample oursMs, peerMs;
        if (!interleave(
                row.rounds, row.cold, [&] { return loadOurs(row, nullptr); }, [&] { return loadPeer(row, nullptr); },
                oursMs, peerMs)) {
            std::fprintf(stderr, "%s: a load failed\n", qPrintable(row.name));
            return 1;
        }
        worst = std::max(worst, printRow(row.name, QStringLiteral("bare view"), oursMs, peerMs));
    }
    if (!canDropCaches())
        std::printf("no cold row: dropping the page cache needs root\n");
    std::printf("peer: a bare QWebEngineView, file: URL; loads in fresh views, alternating\n");
    std::printf("note: the engine's pipe for a scheme's reply holds 64 KiB, against megabytes for file:,\n"
                "      and the page is laid out again after nearly every piece\n");
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
