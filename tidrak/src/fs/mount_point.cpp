/*
 * Tells whether a folder entry sits on a different mount from its parent by reading an identity
 * for each side and comparing the two. Each lookup goes through one stat helper, which reports
 * failure as an errno value. The comparison passes on the parent's error first, then the child's,
 * and only then judges the identities.
 */
#include "tidrak/fs/mount_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace tidrak {

namespace {

MountRead FromStat(const struct stat& status) {
    MountRead read;
    read.identity.device = status.st_dev;
    read.identity.inode = status.st_ino;
    return read;
}

// One statx for the mount ID; where the system has no statx (seccomp filters, kernels before
// 4.11), one fstatat for the device alone.
MountRead Read(int folder, const char* name, int flags, MountKey key) {
    struct statx status {};
    if (statx(folder, name, flags, STATX_INO | STATX_MNT_ID, &status) != 0) {
        if (errno != ENOSYS) {
            return {{}, errno};
        }
        struct stat fallback {};
        // fstatat rejects flags it does not know with EINVAL, so only those it shares with statx
        // are kept.
        const int statFlags = flags & (AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
        if (fstatat(folder, name, &fallback, statFlags) != 0) {
            return {{}, errno};
        }
        return FromStat(fallback);
    }
    MountRead read;
    read.identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    read.identity.inode = status.stx_ino;
    // statx can succeed without filling in the mount ID, so the returned mask decides whether the
    // field counts.
    if (key == MountKey::MountIdWhereGiven && (status.stx_mask & STATX_MNT_ID) != 0) {
        read.identity.mountId = status.stx_mnt_id;
        read.identity.hasMountId = true;
    }
    return read;
}

MountPointRead Compare(const MountRead& parent, const MountRead& child) {
    if (!parent) {
        return {false, parent.error};
    }
    if (!child) {
        return {false, child.error};
    }
    return {!SameMount(parent.identity, child.identity), 0};
}

}  // namespace

bool SameMount(const MountIdentity& first, const MountIdentity& second) {
    // A bind mount can share its source's device: IDs 31 and 47 on one device differ here, but if
    // either ID is absent they compare as the same mount.
    if (first.hasMountId && second.hasMountId) {
        return first.mountId == second.mountId;
    }
    return first.device == second.device;
}

MountRead MountOf(int descriptor, MountKey key) {
    return Read(descriptor, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT, key);
}

MountRead MountOfEntry(const Folder& folder, const std::string& name, MountKey key) {
    // Without following links, a symlink to another mount is judged by where the link itself lies.
    return Read(folder.descriptor(), name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, key);
}

MountRead MountOfPath(const std::string& path, MountKey key) {
    return Read(AT_FDCWD, path.c_str(), AT_NO_AUTOMOUNT, key);
}

MountPointRead IsMountPoint(const Folder& parent, const std::string& name, MountKey key) {
    return Compare(MountOf(parent, key), MountOfEntry(parent, name, key));
}

MountPointRead IsMountPoint(const Folder& parent, const Folder& child, MountKey key) {
    return Compare(MountOf(parent, key), MountOf(child, key));
}

}  // namespace tidrak
