// Long work inside a button handler (cleaning, transforming, scanning). The work runs on a worker
// thread while the user interface thread keeps painting and keeps the progress bar moving; the
// dialogs that were open when it started take no input (keys, mouse, close box) until it ends.
// Message boxes that the work opens take input as usual.
//
// The work may call, from its thread, the operations that are carried to the user interface
// thread: ProgressCtrl, ShowMessage, ShowNotice, MessageBoxHost and RunOnUiThread. It must not
// touch widgets itself: read the controls (UpdateData(true)) before, write them after.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>

namespace velmora::ui {

// Runs `call` on the user interface thread and returns when it has run (at once when already
// there).
void RunOnUiThread(const std::function<void()>& call);

// True on the user interface thread.
bool OnUiThread();

// Runs `work` as described above and returns when it has returned. An exception thrown by the
// work is thrown again here.
void RunLongWork(const std::function<void()>& work);

// The same for work with a result: `auto count = RunLongWork([&] { return TransformFile(...); });`
template <class Work>
auto RunLongWork(Work&& work)
    -> std::enable_if_t<!std::is_void_v<std::invoke_result_t<Work&>>, std::invoke_result_t<Work&>> {
    std::optional<std::invoke_result_t<Work&>> result;
    RunLongWork(std::function<void()>([&] { result.emplace(work()); }));
    return std::move(*result);
}

}  // namespace velmora::ui
