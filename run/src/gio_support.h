// What opening a document and explaining it share: ownership of GLib's objects, resolved paths,
// the path GIO is handed for a file, and the default application GIO names for its type.
#pragma once

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <string>

namespace run::gio {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// The path as the system resolves it, links, "." and ".." included; unchanged when it cannot.
std::string ResolvedPath(const std::string& path);

// The file as GIO is to see it. GIO simplifies "." and ".." by the text of a path, which
// differs from the file system's answer when a ".." follows a symbolic link; such a path is
// handed on as the system resolves it.
GObjectPtr<GFile> FileForApplication(const std::string& path);

// The file's content type as GIO guesses it from its name and content; nothing, with the
// reason in `error`, when the file cannot be queried.
GObjectPtr<GFileInfo> QueryContentType(GFile* file, GErrorPtr& error);

// The desktop entry that opens files of the content type by default; nothing when there is
// none, or when the default application is not a desktop entry.
GObjectPtr<GDesktopAppInfo> DefaultApplicationFor(const char* contentType);

}  // namespace run::gio
