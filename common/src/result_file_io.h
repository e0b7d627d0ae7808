// The file steps of a result file that know nothing of its state: links followed, names made
// up, bytes written, a lock waited for, space reserved, a result copied in, the failure
// recorded. Private to the result file's writer (result_file.cpp).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "velmora/result_file.h"

namespace velmora::result_io {

// The path a write to a missing `path` lands on: symbolic links followed to their final target,
// as writing through a dangling link creates its target.
bool FollowLinks(const std::string& path, std::string& target, int& systemError);
// The last part of a path: the name in its folder.
std::string NameIn(const std::string& path);

// A name for a hidden file in the destination's folder, or in TMPDIR.
std::string HiddenName();
// Whether unnamed files can be linked in through /proc/self/fd.
bool ProcFdAvailable();
std::string ProcPathOf(int fd);

// Where results wait to be copied in: TMPDIR, else /tmp.
std::string StagingFolder();
// The steps below hand back 0, or the errno they failed with.

// A descriptor, or -1 and the errno of the failure.
struct OpenedFile {
    int fd = -1;
    int error = 0;
};
// An unnamed file in `base` that holds a result until it is copied in.
OpenedFile CreateStagingFile(const std::string& base);

// Writes every byte: at `offset` and on, or at the file's position when it is negative.
int WriteAll(int fd, const unsigned char* bytes, std::size_t size, off_t offset);

// Waits for the destination's exclusive lock; a long wait is announced once (AnnounceLockWaits).
int LockExclusively(int fd, const std::string& shownName);

// Syncs a file whose size is all the metadata that changed since it was created or opened.
int SyncData(int fd);

// Copies the complete result into the destination from `at` on (0, or its end when appending),
// once its space is reserved; the caller holds the destination's lock. The caught signals wait
// until the copy is done, so that only SIGKILL or an I/O error can cut it short.
int CopyIn(int from, int to, off_t at);

// Whether a failed rename means the folder refuses it (the result can still be copied in).
bool RenameRefused(int error);
// Closes a descriptor that may be -1 and marks it closed: 0, or the errno of the close.
int CloseDescriptor(int& fd);

// What the last failed Open or Commit of this thread was about (LastResultFailure): the
// destination, or the folder named.
void BlameDestination();
void Blame(ResultFailure::About about, const std::string& folder);

}  // namespace velmora::result_io
