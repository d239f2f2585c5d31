// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainSettings.h"

#include "framework/IniFile.h"
#include "framework/NumberedList.h"

#include <QtGlobal>

namespace {

const QString Common = QStringLiteral("Common");
const QString File = QStringLiteral("File");
const QString Programs = QStringLiteral("Programs");

} // namespace

void TMainSettings::load(const TIniFile &ini)
{
    const TMainSettings d;
    closeOnEscape = ini.ReadBool(Common, QStringLiteral("CloseOnEscape"), d.closeOnEscape);
    flatButtons = ini.ReadBool(Common, QStringLiteral("FlatButtons"), d.flatButtons);
    // Pixel sizes: a hand-edited or damaged value (-2147483648) would overflow
    // the layout's sums and be saved back; one below the splitter's limit
    // (HDiv=-50) would hide the pane where no drag can reach it.
    wDiv = qBound(MinFileBrowserWidth, ini.ReadInteger(Common, QStringLiteral("WDiv"), d.wDiv), MaxPanelExtent);
    hDiv = qBound(MinFolderPanelHeight, ini.ReadInteger(Common, QStringLiteral("HDiv"), d.hDiv), MaxPanelExtent);
    offlineMode = ini.ReadBool(Common, QStringLiteral("OfflineMode"), d.offlineMode);
    silentMode = ini.ReadBool(Common, QStringLiteral("SilentMode"), d.silentMode);
    lastDir = ini.ReadString(File, QStringLiteral("LastDir"), d.lastDir);
    mask = ini.ReadString(File, QStringLiteral("Mask"), d.mask);
    sync = ini.ReadBool(Common, QStringLiteral("Sync"), d.sync);
    charset = ini.ReadInteger(Common, QStringLiteral("Charset"), d.charset);
    showHS = ini.ReadBool(Common, QStringLiteral("ShowHS"), d.showHS);
    execLocalFiles = ini.ReadBool(Common, QStringLiteral("ExecLocalFiles"), d.execLocalFiles);
    execExts = ini.ReadString(Common, QStringLiteral("ExecExts"), d.execExts);
    bmView = ini.ReadBool(Common, QStringLiteral("BmView"), d.bmView);
    mailer = ini.ReadString(Common, QStringLiteral("Mailer"), d.mailer);
    phoneLinks = ini.ReadBool(Common, QStringLiteral("PhoneLinks"), d.phoneLinks);
    enableMonitor = ini.ReadBool(Common, QStringLiteral("EnableMonitor"), d.enableMonitor);
    autoLoad = ini.ReadString(File, QStringLiteral("AutoLoad"), d.autoLoad);
    sortBy = ini.ReadInteger(File, QStringLiteral("SortBy"), d.sortBy);
    invertSort = ini.ReadBool(File, QStringLiteral("InvertSort"), d.invertSort);
    details = ini.ReadBool(File, QStringLiteral("Details"), d.details);

    // Key names carry no meaning on reading: values in file order.
    const TNumberedList::TValues stored = TNumberedList::Indexed(Programs).Read(ini);
    programs = stored.items;
    unheldPrograms = stored.unheld;
}

void TMainSettings::save(TIniFile &ini) const
{
    ini.WriteBool(Common, QStringLiteral("CloseOnEscape"), closeOnEscape);
    ini.WriteBool(Common, QStringLiteral("FlatButtons"), flatButtons);
    ini.WriteInteger(Common, QStringLiteral("WDiv"), wDiv);
    ini.WriteInteger(Common, QStringLiteral("HDiv"), hDiv);
    ini.WriteBool(Common, QStringLiteral("OfflineMode"), offlineMode);
    ini.WriteBool(Common, QStringLiteral("SilentMode"), silentMode);
    // A folder name with a line end (or beyond what a read returns) cannot come
    // back whole: it is stored as no folder rather than as another one.
    ini.WriteString(File, QStringLiteral("LastDir"), IsStorableValue(lastDir) ? lastDir : QString());
    ini.WriteString(File, QStringLiteral("Mask"), mask);
    ini.WriteBool(Common, QStringLiteral("Sync"), sync);
    ini.WriteBool(Common, QStringLiteral("ShowHS"), showHS);
    ini.WriteBool(Common, QStringLiteral("ExecLocalFiles"), execLocalFiles);
    ini.WriteString(Common, QStringLiteral("ExecExts"), execExts);
    ini.WriteBool(Common, QStringLiteral("BmView"), bmView);
    ini.WriteString(Common, QStringLiteral("Mailer"), mailer);
    ini.WriteBool(Common, QStringLiteral("PhoneLinks"), phoneLinks);
    ini.WriteBool(Common, QStringLiteral("EnableMonitor"), enableMonitor);

    TNumberedList::Indexed(Programs).Write(ini, programs, unheldPrograms);
}
