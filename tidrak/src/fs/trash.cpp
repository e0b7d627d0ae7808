#include "tidrak/fs/trash.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <memory>
#include <optional>

#include "velmora/result_file.h"

namespace tidrak {

namespace {

// GIO is loaded at the first question to the trash, not linked: a run that deletes, and every
// other command line, would otherwise pay for loading GIO and the dozen libraries below it
// at each start.
struct Gio {
    decltype(&g_file_new_for_path) fileNewForPath;
    decltype(&g_file_trash) fileTrash;
    decltype(&g_file_query_info) fileQueryInfo;
    decltype(&g_file_info_get_attribute_boolean) fileInfoGetAttributeBoolean;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_clear_error) clearError;
};

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// GIO's functions; nothing, with dlerror's reason, when the library cannot be loaded. Loaded
// once for the process (the walk's threads may ask at once).
const Gio* LoadedGio(std::string& reason) {
    static std::string failure;
    static const std::optional<Gio> gio = []() -> std::optional<Gio> {
        void* const library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        Gio loaded{};
        const bool resolved = library != nullptr &&
                              Resolve(library, "g_file_new_for_path", loaded.fileNewForPath) &&
                              Resolve(library, "g_file_trash", loaded.fileTrash) &&
                              Resolve(library, "g_file_query_info", loaded.fileQueryInfo) &&
                              Resolve(library, "g_file_info_get_attribute_boolean",
                                      loaded.fileInfoGetAttributeBoolean) &&
                              Resolve(library, "g_object_unref", loaded.objectUnref) &&
                              Resolve(library, "g_clear_error", loaded.clearError);
        if (!resolved) {
            const char* const error = dlerror();
            failure = std::string("the desktop's trash (GIO) is not available: ") +
                      (error != nullptr ? error : "unknown failure");
            return std::nullopt;
        }
        return loaded;
    }();
    if (!gio) {
        reason = failure;
        return nullptr;
    }
    return &*gio;
}

class ObjectUnref {
  public:
    explicit ObjectUnref(const Gio& gio) : gio_(&gio) {}
    void operator()(gpointer object) const { gio_->objectUnref(object); }

  private:
    const Gio* gio_;
};
using FileHandle = std::unique_ptr<GFile, ObjectUnref>;
using InfoHandle = std::unique_ptr<GFileInfo, ObjectUnref>;

FileHandle FileFor(const Gio& gio, const std::string& path) {
    return FileHandle(gio.fileNewForPath(path.c_str()), ObjectUnref(gio));
}

// Takes the error's message into `reason` and frees it.
void TakeReason(const Gio& gio, GError* error, std::string& reason) {
    reason = error != nullptr ? error->message : "unknown failure";
    gio.clearError(&error);
}

}  // namespace

bool DesktopTrash::MoveToTrash(const TrashEntry& entry, std::string& reason) {
    const Gio* const gio = LoadedGio(reason);
    if (gio == nullptr) {
        return false;
    }
    // Trashing writes an info file; the file-size limit must fail that write, not kill the run
    // between GIO's steps.
    velmora::IgnoreFileSizeSignal();
    GError* error = nullptr;
    if (gio->fileTrash(FileFor(*gio, entry.path).get(), nullptr, &error)) {
        return true;
    }
    TakeReason(*gio, error, reason);
    return false;
}

bool DesktopTrash::CanTrash(const TrashEntry& entry, std::string& reason) {
    const Gio* const gio = LoadedGio(reason);
    if (gio == nullptr) {
        return false;
    }
    GError* error = nullptr;
    const InfoHandle info(
        gio->fileQueryInfo(FileFor(*gio, entry.path).get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                           G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error),
        ObjectUnref(*gio));
    if (!info) {
        TakeReason(*gio, error, reason);
        return false;
    }
    if (!gio->fileInfoGetAttributeBoolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH)) {
        reason = "its file system has no trash that takes it";
        return false;
    }
    return true;
}

}  // namespace tidrak
