// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileListSettings.h"

#include "framework/IniFile.h"

const std::array<const char *, TqColumnCount> TColumnWidths::Keys{"clName", "clSize", "clType", "clDate"};

TqColumn TFileListSettings::ReadSortBy(const TIniFile &ini)
{
    const int value = ini.ReadInteger(FileSection, QStringLiteral("SortBy"), clName);
    return value >= clName && value <= clDate ? TqColumn(value) : clName;
}

void TFileListSettings::Load(const TIniFile &ini)
{
    Mask = ini.ReadString(FileSection, QStringLiteral("Mask"), DefaultMask);
    SortBy = ReadSortBy(ini);
    InvertSort = ini.ReadBool(FileSection, QStringLiteral("InvertSort"), false);
    Details = ini.ReadBool(FileSection, QStringLiteral("Details"), true);
    ShowHS = ini.ReadBool(CommonSection, QStringLiteral("ShowHS"), false);
}

void TFileListSettings::Save(TIniFile &ini) const
{
    ini.WriteString(FileSection, QStringLiteral("Mask"), Mask);
    ini.WriteInteger(FileSection, QStringLiteral("SortBy"), SortBy);
    ini.WriteBool(FileSection, QStringLiteral("InvertSort"), InvertSort);
    ini.WriteBool(FileSection, QStringLiteral("Details"), Details);
    ini.WriteBool(CommonSection, QStringLiteral("ShowHS"), ShowHS);
}

void TColumnWidths::Load(const TIniFile &ini, const QString &section)
{
    for (int i = 0; i < TqColumnCount; ++i) {
        const int w = ini.ReadInteger(section, QLatin1String(Keys[size_t(i)]), Defaults[size_t(i)]);
        Widths[size_t(i)] = w < 0 ? Defaults[size_t(i)] : w;
    }
}

void TColumnWidths::Save(TIniFile &ini, const QString &section) const
{
    ini.EraseSection(section);
    for (int i = 0; i < TqColumnCount; ++i)
        ini.WriteInteger(section, QLatin1String(Keys[size_t(i)]), Widths[size_t(i)]);
}
