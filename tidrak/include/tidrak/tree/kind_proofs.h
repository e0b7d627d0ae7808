// The proofs of the kinds' table (project_kinds.h) that need code, each named for what it
// checks. Each reads the folder it is given through its descriptor, never through a link, and
// reads only small files (a manifest, a tag, a cache's header): a file larger than
// kLargestProofFile proves nothing.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tidrak/fs/folder.h"
#include "tidrak/tree/project_kinds.h"

namespace tidrak {

inline constexpr std::size_t kLargestProofFile = 4 << 20;

// The content of the regular file at `path` below the folder ("meson-info/meson-info.json"),
// reached without following a link; nothing when it is missing, not a regular file, unreadable
// or larger than kLargestProofFile.
std::optional<std::string> ReadProofFile(const Folder& folder, std::string_view path);

// Whether the folder holds an entry matching one of the alternatives of `word`, separated by
// '|': a regular file, or a folder where the alternative ends in '/'; each a name or a pattern
// ("CACHEDIR.TAG|.rustc_info.json", "streams/|scala-*/", "project.assets.json|*.nuget.*").
bool Holds(const Folder& folder, std::string_view word);
// Whether a folder's listing holds an entry matching one of the alternatives of `word`, as
// Holds reads them.
bool Lists(std::span<const FolderEntry> entries, std::string_view word);
// Whether the folder holds at least one entry, and every entry matches one of the
// alternatives of `word` as Holds reads them ("*.pyc", "lib*/|bdist.*/|temp.*/").
bool HoldsOnly(const Folder& folder, std::string_view word);

// A CACHEDIR.TAG that starts with the Cache Directory Tagging signature (a link or a folder by
// that name is no tag).
bool HoldsCacheTag(const Folder& folder, std::string_view unused = {});
// The same tag, and it belongs to the folder's owner: what makes a folder, or a cache's part, an
// output (a tag someone else put in a folder tags nothing of it).
bool HoldsOwnCacheTag(const Folder& folder, std::string_view unused = {});
// A cache whose parts are tagged, not its top (ccache 4): a ccache.conf, no marker of any other
// kind, at least one subfolder tagged by its owner and every subfolder so tagged but `tmp`,
// where ccache keeps its temporary files untagged.
bool IsTopOfTaggedParts(const Folder& folder, std::string_view unused = {});
// Either: a tagged folder, or the top of tagged parts.
bool IsCache(const Folder& folder, std::string_view unused = {});

// Whether the project's package.json names `dependency` among its dependencies (also its
// development and optional ones).
bool PackageJsonNames(const Folder& project, std::string_view dependency);
// Whether the project's pubspec.yaml holds the key `key` (`flutter:`), at any indentation,
// outside a comment.
bool PubspecNames(const Folder& project, std::string_view key);
// Terraform's working folder: its providers/ or modules/, and no state file (*.tfstate) in it.
bool IsTerraformWorkFolder(const Folder& folder, std::string_view unused = {});

// CMake's build folder: the CMAKE_HOME_DIRECTORY of its CMakeCache.txt is that project folder.
bool CMakeCacheNamesSource(const Folder& buildFolder, const struct stat& projectFolder);
// Meson's build folder: meson-info/meson-info.json names that project folder as the source.
bool MesonInfoNamesSource(const Folder& buildFolder, const struct stat& projectFolder);

// LaTeX's by-products beside a source: a file STEM.aux, STEM.toc, ... (STEM.log only where
// STEM.aux is there too) or the folder _minted-STEM, where STEM.tex is among the files.
bool IsLatexByproduct(const FolderEntry& entry, const FileNames& files);

}  // namespace tidrak
