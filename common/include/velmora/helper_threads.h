// Helper threads for the tools' file copies: whether a job gets any, and how one is started.
// A helper only ever makes a job faster: where none may start (a process limit, a container's
// pids limit) the caller does the same work itself.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace velmora {

// How many processors this process may run on (its affinity mask, as taskset sets it); 1 when
// that cannot be told.
std::size_t UsableProcessors();

// How many helper threads pay for a job of `size` bytes: none for a job that fits in one
// buffer of `buffer` bytes (starting a thread costs more than it saves) or for a process that
// may use only one processor (the helper would take turns with the caller); else one for each
// further processor, up to `most`.
std::size_t HelpersThatPay(long long size, std::size_t buffer, std::size_t processors,
                           std::size_t most);

// Starts `work` on `thread`. False, with nothing started, where the system refuses a thread.
bool StartThread(std::thread& thread, std::function<void()> work);

}  // namespace velmora
