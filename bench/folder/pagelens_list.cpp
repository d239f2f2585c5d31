// SPDX-License-Identifier: GPL-3.0-or-later
// The folder listing as a program of its own, for comparing process with
// process: pagelens-list FOLDER reads FOLDER the way the file list does with
// mask "*" (one status a file, sorted by name) and prints a line a file, as
// `find -printf "%M %s %T@ %f\n"` does: attributes, size, time and name.

#include "filebrowser/FileListSettings.h"
#include "filebrowser/FileScan.h"
#include "framework/MaskSearch.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pagelens-list FOLDER\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    TFolderScanOptions options;
    QStringList masks;
    ParseMasks(QStringLiteral("*"), masks, true, false);
    options.matches = [masks](const QString &n) { return MatchesMasks(n, masks, true, false); };
    TqRows rows;
    ReadFolder(QFile::decodeName(argv[1]), options,
               [&rows](std::unique_ptr<TqFileData> d) { rows.push_back(std::move(d)); });
    SortFileData(rows, clName, false);
    QByteArray out;
    out.reserve(qsizetype(rows.size()) * 64);
    for (const auto &row : rows) {
        if (row->IsParentDir())
            continue;
        out += QByteArray::number(row->Attributes, 16) + ' '
               + QByteArray::number((qint64(row->SizeHigh) << 32) | row->SizeLow) + ' '
               + QByteArray::number(qlonglong(row->LastWriteTime)) + ' ' + row->FileNameView().toUtf8() + '\n';
    }
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) ? 0 : 1;
}
