// Which mount a folder or an entry lies on, and whether a subdirectory is a mount point: what a
// walk asks before it enters, sizes or cleans a folder, and what the trash asks to find the top
// of a file system.
//
// A mount is told apart by its mount ID (statx's STATX_MNT_ID, Linux 5.8 and later), so that a
// bind mount of the same file system inside a folder counts as a mount point although its
// device number is the folder's own. Where the kernel gives no mount ID (or has no statx), the
// device number is all there is, as `stat` gives it, and a bind mount of the same file system
// is then not seen.
//
// It does not read the mount table, does not name a mount's file system type, and triggers no
// automount: an automount point not yet mounted answers as the mount it belongs to.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tidrak/fs/folder.h"

namespace tidrak {

struct MountIdentity {
    std::uint64_t mountId = 0;
    bool hasMountId = false;  // false: the kernel gave none, only `device` tells
    dev_t device = 0;
    ino_t inode = 0;  // of the folder or entry examined, not of the mount
};

// Whether both lie on one mount: the same mount ID where both have one, else the same device.
bool SameMount(const MountIdentity& first, const MountIdentity& second);

// What one statx read, or the errno value it failed with.
struct MountRead {
    MountIdentity identity;
    int error = 0;

    explicit operator bool() const { return error == 0; }
};

// How a mount is told. DeviceOnly answers as a kernel without mount IDs does, so that the
// fallback can be shown on a kernel that has them.
enum class MountKey { MountIdWhereGiven, DeviceOnly };

// The mount of an open folder (or of any open descriptor).
MountRead MountOf(int descriptor, MountKey key = MountKey::MountIdWhereGiven);
inline MountRead MountOf(const Folder& folder, MountKey key = MountKey::MountIdWhereGiven) {
    return MountOf(folder.descriptor(), key);
}

// The mount of the entry `name` of a folder, examined relative to the folder's descriptor: a
// link's own, never its target's; a folder something is mounted on answers with the mount on
// top, as the walk would meet it.
MountRead MountOfEntry(const Folder& folder, const std::string& name,
                       MountKey key = MountKey::MountIdWhereGiven);

// The mount of what the path leads to now, through links (for walking up a path the user gave).
MountRead MountOfPath(const std::string& path, MountKey key = MountKey::MountIdWhereGiven);

struct MountPointRead {
    bool mountPoint = false;
    int error = 0;  // why it cannot tell (an errno value); mountPoint is then false

    explicit operator bool() const { return error == 0; }
};

// Whether the subdirectory `name` of `parent`, examined relative to the parent's descriptor, is
// on another mount than the parent.
MountPointRead IsMountPoint(const Folder& parent, const std::string& name,
                            MountKey key = MountKey::MountIdWhereGiven);

// The same for a subdirectory already opened below `parent`: the folder opened is the one asked
// about, whatever its name leads to by now.
MountPointRead IsMountPoint(const Folder& parent, const Folder& child,
                            MountKey key = MountKey::MountIdWhereGiven);

}  // namespace tidrak
