/*
 * Asks the kernel whether a descriptor's file lives in memory; a failed query answers false.
 */
#include "velmora/file_system.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace velmora {

bool InMemoryFileSystem(int fd) {
    struct statfs system {};
    return fstatfs(fd, &system) == 0 &&
           (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
}

}  // namespace velmora
