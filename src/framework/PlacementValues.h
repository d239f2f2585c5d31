// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class TIniFile;

// The settings-file form of a window's and a toolbar's place. These value
// structs are the only readers and writers of those keys; DockToolbar and
// WindowPlacement apply them to widgets.

// Saved position of a dockable toolbar (section named after the toolbar):
// "Rev" (always 2), "Visible", "DockedTo" ("TopDock", "BottomDock",
// "LeftDock", "RightDock", or "+" when floating), "DockRow", "DockPos",
// "FloatLeft", "FloatTop". Loading fills only what the file says.
struct TToolbarPlace
{
    static constexpr int Revision = 2;
    static inline const QString FloatingDock = QStringLiteral("+");

    bool valid = false;          // the section exists with "Rev" 2
    std::optional<bool> visible; // unset: keep the current visibility
    QString dockedTo;            // dock name, "+" floating, empty: leave it
    std::optional<int> dockRow;  // unset: keep the current row
    std::optional<int> dockPos;  // unset: keep the current position
    int floatLeft = 0;
    int floatTop = 0;

    bool floating() const { return dockedTo == FloatingDock; }
    void load(const TIniFile &ini, const QString &section = QStringLiteral("Toolbar"));
    // Writes every key; unset optionals as visible, row 0, position 0.
    void save(TIniFile &ini, const QString &section = QStringLiteral("Toolbar")) const;
};

// Saved placement of a window (section named after the window's class):
// "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible".
// Rectangles are the platform's: right = left + width, bottom = top + height.
struct TWindowPlacement
{
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };

    int flags = 0;
    int showCmd = 1;
    // Unset when the key is missing; a value that is not a number reads as 0,
    // which matches no screen.
    std::optional<int> pixelsPerInch;
    bool hasMinMaxPos = false;
    bool hasNormPos = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool visible = true;

    // 1, 5, 9 normal; 3 maximised; 2, 6, 7 minimised; anything else normal.
    TWindowState state() const;
    static int showCmdFor(TWindowState state); // 1, 2 or 3
    // Whether a window on a screen of that resolution takes the saved position:
    // a position exists, was saved at the same pixels per inch (or none was
    // saved), and the normal rectangle is not empty.
    bool appliesTo(int screenPixelsPerInch) const;

    void load(const TIniFile &ini, const QString &section = QStringLiteral("TMainForm"));
    // Writes all six keys; an unset resolution as 96.
    void save(TIniFile &ini, const QString &section = QStringLiteral("TMainForm")) const;

    // "%d,%d,%d,%d"; false unless the text is exactly four integers.
    static bool parseFour(const QString &text, int out[4]);
};
