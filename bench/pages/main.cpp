// SPDX-License-Identifier: GPL-3.0-or-later
// A local page with 2,000 pictures and 200 style sheets, half of them in
// ../_static as documentation themes keep them: from navigate to load finished
// in Pagelens' browser control (through the local scheme, its request guard
// and worker-thread file reads) against a bare QWebEngineView loading the
// same page as a file: URL, in one run, alternating, each load in a fresh view.

#include "web/Wb2.h"

#include "../BenchWait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Pictures = 2000;
constexpr int Styles = 200;
constexpr int Rounds = 7;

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
    return writeFile(QDir(root).filePath(QStringLiteral("lib/page.htm")),
                     "<!DOCTYPE html><html><head><title>pictures</title>" + head + "</head><body>" + body
                         + "</body></html>");
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return ::waitUntil(done, timeoutMs, 1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// How many pictures and style sheets the page shows.
QString shown(QWebEngineView &view)
{
    QString answer;
    bool done = false;
    view.page()->runJavaScript(
        QStringLiteral("Array.from(document.images).filter(i => i.naturalWidth === 16).length + ' pictures, '"
                       " + Array.from(document.styleSheets).filter(s => s.cssRules.length).length + ' styles'"),
        [&](const QVariant &v) {
            answer = v.toString();
            done = true;
        });
    waitUntil([&] { return done; }, 10000);
    return answer;
}

// One load in a fresh view; -1 when it did not finish or did not show it all.
double timeLoad(QWebEngineView &view, const std::function<void()> &navigate)
{
    bool finished = false;
    bool ok = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&](bool success) {
        finished = true;
        ok = success;
    });
    QElapsedTimer clock;
    clock.start();
    navigate();
    if (!waitUntil([&] { return finished; }, 60000) || !ok)
        return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    const QString expected = QStringLiteral("%1 pictures, %2 styles").arg(Pictures).arg(Styles);
    if (shown(view) != expected) {
        std::fprintf(stderr, "shown: %s, not %s\n", qPrintable(shown(view)), qPrintable(expected));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TWb2::PrepareEngine();
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid() || !writeSite(root.path())) {
        std::fprintf(stderr, "cannot write the site\n");
        return 1;
    }
    const QString page = root.filePath(QStringLiteral("lib/page.htm"));

    std::vector<double> ours, peer;
    for (int round = 0; round < Rounds + 1; ++round) {
        {
            TWb2 view;
            view.resize(1024, 768);
            view.show();
            const double ms = timeLoad(view, [&] { view.NavigateFile(page); });
            if (ms < 0) {
                std::fprintf(stderr, "Pagelens' view did not load the page\n");
                return 1;
            }
            if (round > 0)
                ours.push_back(ms);
        }
        {
            QWebEngineProfile profile; // off the record, as Pagelens' own
            QWebEngineView view;
            auto *bare = new QWebEnginePage(&profile, &view);
            view.setPage(bare);
            view.resize(1024, 768);
            view.show();
            const double ms = timeLoad(view, [&] { view.load(QUrl::fromLocalFile(page)); });
            view.setPage(nullptr);
            delete bare; // before its profile
            if (ms < 0) {
                std::fprintf(stderr, "the bare view did not load the page\n");
                return 1;
            }
            if (round > 0)
                peer.push_back(ms);
        }
    }
    const double on = median(ours), off = median(peer);
    std::printf("page: %d pictures, %d style sheets, half in ../_static; %zu loads each, first of each left out\n",
                Pictures, Styles, ours.size());
    std::printf("bare QWebEngineView, file: URL (peer): %8.1f ms median\n", off);
    std::printf("Pagelens, local scheme (ours):         %8.1f ms median\n", on);
    std::printf("ratio: %.3f\n", on / off);
    return 0;
}
