// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Mounted volumes as the drive list and the folder tree see them. QtCore only:
// the mount table is parsed here, the widgets only show the result.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

enum TDriveType { dtUnknown, dtRemovable, dtFixed, dtRemote, dtCDROM, dtRamDisk };

// One line of /proc/self/mountinfo.
struct TMountEntry
{
    QString mountPoint;
    QString root;   // the mounted subtree of the source ("/" for a whole volume)
    QString device; // the mount source: a block device, "server:/x", "//srv/share"
    QString fsType;
    QString options; // per-mount and superblock options, comma-separated
    unsigned major = 0;
    unsigned minor = 0;
};

struct TVolume
{
    QString mountPoint; // the volume's "letter"
    QString device;
    QString fsType;
    QString options;
    QString label; // as stored; empty when none or not read (remote)
    TDriveType type = dtUnknown;
    // Known not to be case-sensitive (vfat, exfat, ...). False when unknown:
    // then names compare exactly and are shown as stored.
    bool caseInsensitive = false;

    // "/mnt/usb [LABEL]", or for a remote volume its source: "/mnt/x server:/export".
    QString ItemText() const;
};

// Result of looking at a path without risking a hang.
enum TPathKind { pkMissing, pkFolder, pkFile, pkOther, pkTimedOut };

namespace Volumes {

// One field of a mountinfo line with its octal escapes (\040) decoded, as bytes.
QByteArray UnescapeMountField(const QByteArray &field);
// Parses mountinfo text; malformed lines are skipped. Octal escapes (\040) are decoded.
QList<TMountEntry> ParseMountInfo(const QByteArray &text);
QByteArray ReadMountTable();
// The mount table and the volumes, read once and again only after the kernel
// reports a change of /proc/self/mountinfo (POLLPRI), so navigating costs no
// re-read of the table and no statfs of every mount.
QByteArray CurrentMountTable();
// The volumes as the table names them: labels, the removable flag and the
// look at each local mount point come from a worker, since a mount that does
// not answer (a stalled FUSE volume) would hold the caller in the system call;
// until that worker is done, the table alone describes them.
QList<TVolume> CurrentVolumes();
// How often the table has been read so far (for tests and benchmarks).
quint64 MountTableReads();
// Called before each look at a local mount point (labels, status). Tests put
// a probe here that blocks, in place of a mount that stops answering.
using TMountLookProbe = void (*)(const QString &mountPoint);
void SetMountLookProbe(TMountLookProbe probe);

bool IsPseudoFs(const QString &fsType);
bool IsRemoteFs(const QString &fsType);
// A volume the user works with: no pseudo filesystem, no snap or loop image,
// nothing under /proc, /sys, /dev or /run (except /run/media), no mounted file.
bool IsUserMount(const TMountEntry &m);
// removableDevice: the block device says it is removable.
TDriveType DriveTypeOf(const TMountEntry &m, bool removableDevice);
// From the filesystem type, its options and (local volumes only) the statfs magic; 0 = not known.
bool IsCaseInsensitiveFs(const QString &fsType, const QString &options, long statfsMagic = 0);

// The user's volumes from parsed mount entries: later mounts over the same
// point hide earlier ones. readLocal says whether local volumes may be
// looked at (label, statfs); remote ones never are.
QList<TVolume> VolumesFromMounts(const QList<TMountEntry> &mounts, bool readLocal = true);
// The live list, sorted by mount point, read afresh.
QList<TVolume> MountedVolumes();

// Index of the volume mounted at the longest prefix of the absolute path
// (whole components: "/mnt/a" does not hold "/mnt/ab"); -1 when none.
int IndexOfVolumeOfPath(const QList<TVolume> &volumes, const QString &path);
bool PathIsUnder(const QString &path, const QString &folder);

// Runs fn on a detached worker and waits at most timeoutMs. On a timeout the
// worker is left to finish on its own; the result is then `fallback`.
bool RunWithTimeout(const std::function<bool()> &fn, int timeoutMs, bool fallback, bool *timedOut = nullptr);

// What the path is (links followed), stat'ed on a worker with a timeout when it
// lies on a remote volume of `volumes`, directly otherwise. Never opens anything.
TPathKind ProbePath(const QString &path, const QList<TVolume> &volumes, int timeoutMs = 1500);
// The same against the mount table as last read; no volume is looked at.
TPathKind ProbePath(const QString &path);

// Still in the mount table at that point and its folder can be entered.
bool IsVolumeReady(const TVolume &volume, const QList<TVolume> &current, int timeoutMs = 1500);

// Case rule of the volume holding path: exact unless known case-insensitive.
bool PathIsCaseInsensitive(const QString &path, const QList<TVolume> &volumes);
// Two paths name the same entry: equal, or equal ignoring case on one volume
// that is known not to be case-sensitive.
bool SamePath(const QString &a, const QString &b, const QList<TVolume> &volumes);
bool SamePath(const QString &a, const QString &b);

// Replaceable source of the volume list (tests give fixed folders); the
// default is CurrentVolumes().
using TVolumeSource = std::function<QList<TVolume>()>;
TVolumeSource DefaultSource();

} // namespace Volumes
