// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file list's settings in the settings file: "Mask", "SortBy",
// "InvertSort", "Details" in section "File", "ShowHS" in "Common", and the
// column widths in a section of their own ("ColWidths").

#include "filebrowser/FileScan.h"

#include <array>

class TIniFile;

struct TFileListSettings
{
    static inline const QString FileSection = QStringLiteral("File");
    static inline const QString CommonSection = QStringLiteral("Common");
    static inline const QString DefaultMask = QStringLiteral("*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;");

    QString Mask = DefaultMask;
    TqColumn SortBy = clName;
    bool InvertSort = false;
    bool Details = true;
    bool ShowHS = false;

    // A stored "SortBy" outside the four columns gives clName.
    static TqColumn ReadSortBy(const TIniFile &ini);
    void Load(const TIniFile &ini);
    void Save(TIniFile &ini) const;
};

struct TColumnWidths
{
    static constexpr std::array<int, TqColumnCount> Defaults{150, 60, 130, 100};
    static const std::array<const char *, TqColumnCount> Keys;

    std::array<int, TqColumnCount> Widths = Defaults;

    // Missing, non-numeric or negative values give the column's default.
    void Load(const TIniFile &ini, const QString &section);
    // Erases the section, then writes the four keys.
    void Save(TIniFile &ini, const QString &section) const;
};
