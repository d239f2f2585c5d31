// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelSync.h"

#include "app/BrowserPane.h"
#include "app/Common.h"
#include "filebrowser/FileScan.h"
#include "filebrowser/qFL.h"
#include "filebrowser/wThread.h"
#include "filebrowser/zFileCtrls.h"
#include "framework/NativeNames.h"
#include "framework/Volumes.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

TPanelSync::TPanelSync(TQuickFileList *fileList, TzDirListBox *dirList, TBrowserPane *browser, QObject *parent)
    : QObject(parent),
      m_fileList(fileList),
      m_dirList(dirList),
      m_browser(browser),
      m_monitor(new TRxFolderMonitor(this)),
      m_targetMonitor(new TRxFolderMonitor(this))
{
    for (TRxFolderMonitor *monitor : {m_monitor, m_targetMonitor}) {
        monitor->SetMonitorSubtree(false);
        monitor->SetFilter({fnLastWrite});
        connect(monitor, &TRxFolderMonitor::OnChange, this, &TPanelSync::FolderMonitorChange);
    }
}

void TPanelSync::FileListClick()
{
    const QString selected = m_fileList->SelectedFile();
    if (selected.isEmpty() || (QApplication::keyboardModifiers() & Qt::ControlModifier) || !viewable(selected))
        return;
    if (selected != DocumentOf(AddressToPath(m_browser->CurrentAddress())))
        m_browser->OpenDocument(selected);
}

// The regular file shown at a row of the list, or empty. A mouse press makes
// the row current before it selects it, so the change reports the new row
// while the selection still names the old one: the row is what counts.
QString TPanelSync::fileAt(int index) const
{
    const TqFileData *record = m_fileList->Record(index);
    if (!record || record->IsFolder())
        return QString();
    const QString path = AddBackslash(m_fileList->Directory()) + record->FileName();
    return Volumes::ProbePath(path) == pkFile ? path : QString();
}

bool TPanelSync::viewable(const QString &path)
{
    if (!HasForeignBytes(path))
        return true;
    // The viewer is handed a file by its address, and an address is text:
    // bytes that are no UTF-8 cannot be put into one without naming another file.
    const QString name = FileNameOfPath(path);
    if (HasForeignBytes(name))
        Q_EMIT statusMessage(tr("'%1' cannot be shown: its name is not valid UTF-8. "
                                "Rename it to view it.")
                                 .arg(ShownName(name)));
    else
        Q_EMIT statusMessage(tr("'%1' cannot be shown: the name of its folder '%2' is not valid UTF-8.")
                                 .arg(name, ShownName(FolderOfPath(path))));
    return false;
}

void TPanelSync::FileListItemIndexChange(int index)
{
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    if ((mods & Qt::ControlModifier) || m_suppressOpen
        || (!(mods & Qt::ShiftModifier) && m_fileList->RightButtonDown()))
        return;
    const QString selected = fileAt(index);
    if (!selected.isEmpty() && viewable(selected))
        m_browser->OpenDocument(selected);
}

void TPanelSync::FileListEnter(const QString &file)
{
    if (!file.isEmpty() && viewable(file))
        m_browser->OpenDocument(file);
}

void TPanelSync::WebBrowserNavigateComplete(const QString &address)
{
    // Once synchronised when the document showed, the selection stays where
    // the user may have moved it since.
    if (m_sync && address != m_syncedWhenShown)
        SyncToAddress(address);
    m_syncedWhenShown.clear();
    WatchDocument();
}

void TPanelSync::WebBrowserDocumentShown(const QString &address)
{
    m_syncedWhenShown.clear();
    if (!m_sync)
        return;
    SyncToAddress(address);
    m_syncedWhenShown = address;
}

void TPanelSync::selectWithoutOpening(int index)
{
    m_suppressOpen = true;
    m_fileList->SelectItem(index);
    m_fileList->EnsureVisible(index, false);
    m_suppressOpen = false;
}

void TPanelSync::SyncToAddress(const QString &address)
{
    // Only plain local paths name folders here; web addresses change nothing.
    if (!address.startsWith(QLatin1Char('/')))
        return;
    const QString folder = FolderOf(address);
    if (IsExistingFolder(folder) && AddBackslash(folder) != AddBackslash(m_dirList->Directory()))
        m_dirList->ChangeDirectory(folder);
    const int index = m_fileList->IndexOfName(FileNameOf(address));
    if (index != -1)
        selectWithoutOpening(index);
}

void TPanelSync::SetSync(bool on, bool applyingSettings)
{
    if (on == m_sync && !applyingSettings)
        return;
    m_sync = on;
    Q_EMIT syncChanged(on);
    SyncToAddress(m_browser->CurrentAddress());
}

QDateTime TPanelSync::modificationTime(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

void TPanelSync::WatchDocument()
{
    m_monitor->SetActive(false);
    m_targetMonitor->SetActive(false);
    const QString last = m_browser->LastAddress();
    if (last.isEmpty() || !last.startsWith(QLatin1Char('/')))
        return;
    m_monitor->SetFolderName(FolderOf(last));
    m_documentPath = AddBackslash(FolderOf(last)) + FileNameOf(last);
    m_documentTime = modificationTime(m_documentPath);
    // Reached through a symbolic link, the file is written where the link
    // leads: that folder's events are the ones that tell.
    const QString target = QFileInfo(m_documentPath).canonicalFilePath();
    const QString targetFolder = target.isEmpty() ? QString() : FolderOfPath(target);
    const bool linked = !targetFolder.isEmpty() && targetFolder != QFileInfo(FolderOf(last)).canonicalFilePath();
    m_targetMonitor->SetFolderName(linked ? targetFolder : QString());
    if (m_enableMonitor) {
        m_monitor->SetActive(true);
        if (linked)
            m_targetMonitor->SetActive(true);
    }
}

void TPanelSync::FolderMonitorChange()
{
    if (!m_browser->RefreshAction()->isEnabled())
        return;
    const QDateTime time = modificationTime(m_documentPath);
    if (time != m_documentTime) {
        m_documentTime = time;
        m_browser->RefreshBtnClick();
    }
}
