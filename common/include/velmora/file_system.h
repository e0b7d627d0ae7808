// What kind of file system a file is on, where that changes how best to write it.
#pragma once

namespace velmora {

// Whether the open file lives in memory alone (tmpfs, ramfs): no disk to write back to, and
// every page written is a page allocated, so that writing costs about twice what reading does.
// False when that cannot be told.
bool InMemoryFileSystem(int fd);

}  // namespace velmora
