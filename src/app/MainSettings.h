// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// The main window's own settings (sections "Common", "File" and "Programs";
// its toolbar is DockToolbar's). A plain value: the main window copies it in and out.
struct TMainSettings
{
    // "WDiv" and "HDiv" are read into the smallest size their splitter lets a
    // drag give (a smaller pane could never be dragged back) .. this (more
    // than any screen holds).
    static constexpr int MaxPanelExtent = 16384;
    static constexpr int MinFileBrowserWidth = 100; // VSplitter's TopLeftLimit
    static constexpr int MinFolderPanelHeight = 90; // HSplitter's BottomRightLimit
    static inline const QString DefaultMask = QStringLiteral("*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;");

    // "Common"
    bool closeOnEscape = true;
    bool flatButtons = true;
    int wDiv = 156;
    int hDiv = 168;
    bool offlineMode = false;
    bool silentMode = false;
    bool sync = false;
    int charset = 1; // read only
    bool showHS = false;
    bool execLocalFiles = true;
    QString execExts = QStringLiteral("*.exe;*.lnk");
    bool bmView = false;
    QString mailer;
    bool phoneLinks = true;
    bool enableMonitor = false;

    // "File"
    QString lastDir;
    QString mask = DefaultMask;
    QString autoLoad; // read only
    // Owned by the file list's settings step, which writes them; read here
    // so that one load gives the whole section.
    int sortBy = 0;
    bool invertSort = false;
    bool details = true;

    // "Programs": the "Run With" entries in list order, and the stored ones
    // too long to read, which are written back after them as they were.
    QStringList programs;
    QStringList unheldPrograms;

    void load(const TIniFile &ini);
    // The keys in their fixed order (the main settings save step writes the
    // toolbar just before); "Charset", "AutoLoad" and the file list's keys
    // are not written.
    void save(TIniFile &ini) const;
};
