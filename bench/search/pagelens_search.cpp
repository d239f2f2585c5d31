// SPDX-License-Identifier: GPL-3.0-or-later
// The search engine as a program of its own, for comparing process with
// process: pagelens-search [-j N] MASKS TEXT FOLDER prints the files whose
// names match MASKS (";"-separated) and which hold TEXT as a whole word,
// ignoring case, one path a line in walk order, as `rg -l -i -w` does.

#include "search/SearchEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    int threads = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-j") == 0) {
        threads = std::atoi(argv[2]);
        first = 3;
    }
    if (argc - first != 3) {
        std::fprintf(stderr, "usage: pagelens-search [-j N] MASKS TEXT FOLDER\n");
        return 2;
    }
    TSearchParams p;
    p.maskText = QString::fromLocal8Bit(argv[first]);
    p.text = QString::fromLocal8Bit(argv[first + 1]);
    p.startFolder = QString::fromLocal8Bit(argv[first + 2]);
    p.wholeWords = true;
    p.threads = threads;
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);
    TSearchEngine engine(p, nullptr);
    engine.setResultHandler([](const TSearchHit &h) {
        const QByteArray path = QFile::encodeName(h.path);
        std::fwrite(path.constData(), 1, size_t(path.size()), stdout);
        std::fputc('\n', stdout);
    });
    const int hits = engine.RunSearch();
    std::fflush(stdout);
    if (hits < 0) {
        std::fprintf(stderr, "pagelens-search: %s is no folder\n", argv[first + 2]);
        return 2;
    }
    return hits > 0 ? 0 : 1;
}
