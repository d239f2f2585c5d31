// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The libFuzzer entry of one target: a check that returns a failure text;
// any text stops the run with the input saved as a crash.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define PAGELENS_FUZZ_TARGET(check)                                                                                    \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                                            \
    {                                                                                                                  \
        const QString failure = check(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))); \
        if (!failure.isEmpty()) {                                                                                      \
            std::fprintf(stderr, "check failed: %s\n", failure.toUtf8().constData());                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
        return 0;                                                                                                      \
    }
