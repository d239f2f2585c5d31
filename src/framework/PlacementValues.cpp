// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/PlacementValues.h"

#include "framework/IniFile.h"

#include <QStringList>

namespace {

std::optional<int> readOptionalInteger(const TIniFile &ini, const QString &section, const QString &key)
{
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    // Two different defaults tell a number from junk without a sentinel.
    const int a = ini.ReadInteger(section, key, 0);
    const int b = ini.ReadInteger(section, key, 1);
    if (a != b)
        return std::nullopt;
    return a;
}

} // namespace

void TToolbarPlace::load(const TIniFile &ini, const QString &section)
{
    *this = TToolbarPlace();
    if (ini.ReadInteger(section, QStringLiteral("Rev"), 0) != Revision)
        return;
    valid = true;
    if (const auto v = readOptionalInteger(ini, section, QStringLiteral("Visible")))
        visible = *v != 0;
    dockedTo = ini.ReadString(section, QStringLiteral("DockedTo"), QString());
    dockRow = readOptionalInteger(ini, section, QStringLiteral("DockRow"));
    dockPos = readOptionalInteger(ini, section, QStringLiteral("DockPos"));
    floatLeft = ini.ReadInteger(section, QStringLiteral("FloatLeft"), 0);
    floatTop = ini.ReadInteger(section, QStringLiteral("FloatTop"), 0);
}

void TToolbarPlace::save(TIniFile &ini, const QString &section) const
{
    ini.WriteInteger(section, QStringLiteral("Rev"), Revision);
    ini.WriteBool(section, QStringLiteral("Visible"), visible.value_or(true));
    ini.WriteString(section, QStringLiteral("DockedTo"), dockedTo);
    ini.WriteInteger(section, QStringLiteral("DockRow"), dockRow.value_or(0));
    ini.WriteInteger(section, QStringLiteral("DockPos"), dockPos.value_or(0));
    ini.WriteInteger(section, QStringLiteral("FloatLeft"), floatLeft);
    ini.WriteInteger(section, QStringLiteral("FloatTop"), floatTop);
}

TWindowPlacement::TWindowState TWindowPlacement::state() const
{
    switch (showCmd) {
    case 3: return wsMaximized;
    case 2:
    case 6:
    case 7: return wsMinimized;
    default: return wsNormal;
    }
}

int TWindowPlacement::showCmdFor(TWindowState state)
{
    switch (state) {
    case wsMaximized: return 3;
    case wsMinimized: return 2;
    case wsNormal: break;
    }
    return 1;
}

bool TWindowPlacement::appliesTo(int screenPixelsPerInch) const
{
    if (!hasMinMaxPos && !hasNormPos)
        return false;
    // Pixels from another scale would misplace the window.
    if (pixelsPerInch && *pixelsPerInch != screenPixelsPerInch)
        return false;
    return left < right && top < bottom;
}

bool TWindowPlacement::parseFour(const QString &text, int out[4])
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

void TWindowPlacement::load(const TIniFile &ini, const QString &section)
{
    *this = TWindowPlacement();
    flags = ini.ReadInteger(section, QStringLiteral("Flags"), 0);
    showCmd = ini.ReadInteger(section, QStringLiteral("ShowCmd"), 1);
    // A resolution that cannot be read is not taken for a match.
    if (ini.ValueExists(section, QStringLiteral("PixelsPerInch")))
        pixelsPerInch = ini.ReadInteger(section, QStringLiteral("PixelsPerInch"), 0);
    int v[4];
    hasMinMaxPos = ini.ValueExists(section, QStringLiteral("MinMaxPos"));
    if (hasMinMaxPos && parseFour(ini.ReadString(section, QStringLiteral("MinMaxPos"), QString()), v)) {
        minX = v[0];
        minY = v[1];
        maxX = v[2];
        maxY = v[3];
    }
    hasNormPos = ini.ValueExists(section, QStringLiteral("NormPos"));
    // A malformed rectangle stays empty, so it is never applied.
    if (hasNormPos && parseFour(ini.ReadString(section, QStringLiteral("NormPos"), QString()), v)) {
        left = v[0];
        top = v[1];
        right = v[2];
        bottom = v[3];
    }
    visible = ini.ReadBool(section, QStringLiteral("Visible"), true);
}

void TWindowPlacement::save(TIniFile &ini, const QString &section) const
{
    const QString four = QStringLiteral("%1,%2,%3,%4");
    ini.WriteInteger(section, QStringLiteral("Flags"), flags);
    ini.WriteInteger(section, QStringLiteral("ShowCmd"), showCmd);
    ini.WriteInteger(section, QStringLiteral("PixelsPerInch"), pixelsPerInch.value_or(96));
    ini.WriteString(section, QStringLiteral("MinMaxPos"), four.arg(minX).arg(minY).arg(maxX).arg(maxY));
    ini.WriteString(section, QStringLiteral("NormPos"), four.arg(left).arg(top).arg(right).arg(bottom));
    ini.WriteBool(section, QStringLiteral("Visible"), visible);
}
