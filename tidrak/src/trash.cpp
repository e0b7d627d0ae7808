#include "tidrak/trash.h"

#include <gio/gio.h>

#include <memory>

#include "velmora/result_file.h"

namespace tidrak {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using FileHandle = std::unique_ptr<GFile, ObjectUnref>;
using InfoHandle = std::unique_ptr<GFileInfo, ObjectUnref>;

FileHandle FileFor(const std::string& path) {
    return FileHandle(g_file_new_for_path(path.c_str()));
}

// Takes the error's message into `reason` and frees it.
void TakeReason(GError* error, std::string& reason) {
    reason = error != nullptr ? error->message : "unknown failure";
    g_clear_error(&error);
}

}  // namespace

bool DesktopTrash::MoveToTrash(const std::string& path, std::string& reason) {
    // Trashing writes an info file; the file-size limit must fail that write, not kill the run
    // between GIO's steps.
    velmora::IgnoreFileSizeSignal();
    GError* error = nullptr;
    if (g_file_trash(FileFor(path).get(), nullptr, &error)) {
        return true;
    }
    TakeReason(error, reason);
    return false;
}

bool DesktopTrash::CanTrash(const std::string& path, std::string& reason) {
    GError* error = nullptr;
    const InfoHandle info(g_file_query_info(FileFor(path).get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                            G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error));
    if (!info) {
        TakeReason(error, reason);
        return false;
    }
    if (!g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH)) {
        reason = "its file system has no trash that takes it";
        return false;
    }
    return true;
}

}  // namespace tidrak
