// The file search engine alone against grep -rl and ripgrep on one thread, on
// /usr/include and on a generated tree. The hit sets must equal grep's first.

#include "search/SearchEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Query
{
    QString name;
    QString folder;                 // with a trailing "/"
    QStringList includes;           // file masks, also the grep and rg globs
    QString text;
};

double bestOf(int runs, const std::function<void()> &f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QStringList runTool(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    *ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit
          && p.exitCode() <= 1;   // 1: nothing found
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ours(const Query &q)
{
    TSearchParams p;
    p.startFolder = q.folder;
    p.maskText = q.includes.join(QLatin1Char(';'));
    p.text = q.text;
    p.wholeWords = true;
    QStringList hits;
    TSearchEngine engine(p, nullptr);
    engine.setHitHandler([&](const QString &h) { hits << h; });
    engine.RunSearch();
    return hits;
}

QStringList grepArgs(const Query &q)
{
    // The first of --include/--exclude decides for names that match neither.
    QStringList a{"-r", "-l", "-i", "-w", "-F", "-a", "-D", "skip"};
    for (const QString &m : q.includes)
        a << QStringLiteral("--include=%1").arg(m);
    return a << "--exclude=.*" << "--exclude-dir=.*" << "-e" << q.text << q.folder;
}

QStringList rgArgs(const Query &q)
{
    // One thread, no ignore files, hidden entries skipped as ours are, binary
    // files searched as text, names matched ignoring case as ours are.
    QStringList a{"-j1", "-l", "-i", "-w", "-F", "-a", "--no-ignore", "--no-messages"};
    for (const QString &m : q.includes)
        a << "--iglob" << m;
    return a << "-e" << q.text << q.folder;
}

QSet<QString> cleaned(const QStringList &paths, bool dropLinks)
{
    QSet<QString> set;
    for (const QString &p : paths)
        if (!dropLinks || !QFileInfo(p).isSymLink())   // grep -r skips links met on the way
            set.insert(QDir::cleanPath(p));
    return set;
}

bool makeTree(const QString &root, int files)
{
    QRandomGenerator rng(20240501);
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "value", "index",
                                        "struct", "return", "template", "class", "public",
                                        "static", "const", "void", "size", "name", "space"};
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/d%2/e%3").arg(root).arg(i % 50).arg(i % 7);
        if (i < 350 && !QDir().mkpath(folder))
            return false;
        static const char *const ext[] = {".h", ".txt", ".c", ".htm"};
        QFile f(QStringLiteral("%1/f%2%3").arg(folder).arg(i).arg(ext[i % 4]));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Mixed sizes: most small, some tens of KiB, a few of several MiB.
        const int r = int(rng.bounded(1000));
        const qint64 size = r < 900 ? 200 + rng.bounded(8000)
                          : r < 995 ? 20000 + rng.bounded(200000)
                                    : 2000000 + rng.bounded(4000000);
        QByteArray data;
        data.reserve(size + 64);
        const int plant = int(rng.bounded(10));   // where "namespace" goes, if anywhere
        while (data.size() < size) {
            data += words[rng.bounded(int(std::size(words)))];
            data += rng.bounded(12) ? " " : "\n";
        }
        if (plant == 0)
            data.insert(int(rng.bounded(int(data.size()))), " Namespace ");
        else if (plant == 1)
            data.insert(int(rng.bounded(int(data.size()))), " namespaces ");   // not a whole word
        else if (plant == 2)
            data.append("\nnamespace");
        if (f.write(data) != data.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    std::printf("generating 20000 files ...\n");
    std::fflush(stdout);
    if (!tmp.isValid() || !makeTree(tmp.filePath("tree"), 20000)) {
        std::fprintf(stderr, "cannot make the generated tree\n");
        return 1;
    }
    const QList<Query> queries{
        {"/usr/include", "/usr/include/", {"*.h"}, "namespace"},
        {"generated", tmp.filePath("tree") + "/", {"*.h", "*.txt", "*.c", "*.htm"}, "namespace"},
    };

    double worst = 0;
    for (const Query &q : queries) {
        bool ok = false;
        const QSet<QString> grepSet = cleaned(runTool("grep", grepArgs(q), &ok), false);
        if (!ok) {
            std::fprintf(stderr, "grep failed on %s\n", qPrintable(q.name));
            return 1;
        }
        const QSet<QString> ourSet = cleaned(ours(q), true);
        if (ourSet != grepSet) {
            std::fprintf(stderr, "%s: hit sets differ: ours %lld, grep %lld\n", qPrintable(q.name),
                         qlonglong(ourSet.size()), qlonglong(grepSet.size()));
            for (const QString &p : ourSet - grepSet)
                std::fprintf(stderr, "  only ours: %s\n", qPrintable(p));
            for (const QString &p : grepSet - ourSet)
                std::fprintf(stderr, "  only grep: %s\n", qPrintable(p));
            return 1;
        }
        const qsizetype rgHits = runTool("rg", rgArgs(q), &ok).size();
        if (!ok) {
            std::fprintf(stderr, "rg failed on %s\n", qPrintable(q.name));
            return 1;
        }
        const int runs = 5;
        const double tOurs = bestOf(runs, [&] { ours(q); });
        const double tGrep = bestOf(runs, [&] { bool k; runTool("grep", grepArgs(q), &k); });
        const double tRg = bestOf(runs, [&] { bool k; runTool("rg", rgArgs(q), &k); });
        std::printf("%s: %lld hits (grep same; rg %lld)\n", qPrintable(q.name),
                    qlonglong(ourSet.size()), qlonglong(rgHits));
        std::printf("  pagelens %8.1f ms\n  grep -rl %8.1f ms\n  rg -j1   %8.1f ms\n", tOurs, tGrep,
                    tRg);
        std::printf("  ratio to rg -j1: %.3f, to grep: %.3f\n", tOurs / tRg, tOurs / tGrep);
        worst = std::max(worst, tOurs / tRg);
    }
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
