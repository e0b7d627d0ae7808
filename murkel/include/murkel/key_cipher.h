// Murkel's cipher: a password folded into one key byte, and a copy of a file in which every byte
// is combined with that key byte by exclusive-or. The same call encrypts and decrypts.
//
// The output has exactly the length of the input and no header of any kind. This hides a
// file's content from a casual look and nothing more: there are only 256 possible keys.
//
// Nothing here talks to the user; results are integer codes that the caller turns into texts
// (see messages.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "velmora/host.h"
#include "velmora/system_error.h"

namespace murkel {

// The exclusive-or of all bytes of the key; 0 for the empty key. Every reordering of a key
// gives the same byte, and so does every key of pairs of equal characters (0).
std::uint8_t KeyByte(std::string_view key);

// Combines every byte of the block with the key byte, in place.
void XorBlock(unsigned char* bytes, std::size_t count, std::uint8_t keyByte);

// Results of TransformFile: the number of bytes written (0 for an empty source) or one of these.
inline constexpr std::int64_t kSourceNotOpened = -1;       // nothing created or touched
inline constexpr std::int64_t kDestinationNotOpened = -2;  // destination and progress untouched
inline constexpr std::int64_t kReadFailed = -3;            // destination keeps what it held
inline constexpr std::int64_t kWriteFailed = -4;           // destination keeps what it held

// Writes the transformed copy of `source` to `destination`. On a failure, `failure` (when given)
// gets the failed call's error and the file it was about, the source or the destination; its
// errorNumber stays 0 for a failure that no call reported.
//
// The source is opened first: when it cannot be read, the destination is never touched. An
// existing destination is replaced without a question, through velmora::ResultFile: until every
// byte has been written it keeps what it held, and a failure part way (disk full, an I/O error,
// a signal) leaves it so and nothing else behind. Since the whole copy exists before the
// destination changes, naming one file twice, also through a link or another spelling of its
// path, transforms it safely, in a folder that takes no new files too.
//
// A device or FIFO is written through; a directory is refused, and so is a read-only
// destination file, judged from its mode bits as well, so that root cannot overwrite one by
// accident either.
//
// The progress bar gets range 0..100, step 10, position 0 once the destination is open, then one
// step each time size / 10 bytes have passed (one per byte below 10 bytes); it is not reset here.
std::int64_t TransformFile(const std::string& source, const std::string& destination,
                           std::string_view key, velmora::ProgressBar& progress,
                           velmora::SystemError* failure = nullptr);

// Number of progress steps after `processed` bytes of a source of `size` bytes: a step every
// size / 10 bytes, one per byte when that quotient is 0.
std::int64_t ProgressStepsAfter(std::int64_t size, std::int64_t processed);

}  // namespace murkel
