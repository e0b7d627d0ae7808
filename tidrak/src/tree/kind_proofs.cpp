/*
 * Decides from a folder's entries, and from a few small files inside it, whether the folder is
 * what a rule takes it for. Some proofs match entry names against a word of alternatives; others
 * read a cache tag, a package manifest or a build tool's own record of its source folder.
 * Manifests and records come in through ReadProofFile, which bounds their size and follows no link
 * at the last step, while CacheTagOwner opens the tag itself. No state is kept between calls. What
 * cannot be opened, read or parsed proves nothing: the answer is then false or no value.
 */
#include "tidrak/tree/kind_proofs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <vector>

#include "tidrak/tree/project_kinds.h"

namespace tidrak {

namespace {

using namespace std::string_view_literals;

// Reads the open file to its end, refusing one past the limit.
std::optional<std::string> ReadWhole(int fd) {
    struct stat status {};
    // The checks are made on the open descriptor, so they concern the very file that is read
    // below. A file of exactly the limit still passes.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > static_cast<off_t>(kLargestProofFile)) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 16384> chunk{};
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        // A signal can interrupt the read before a byte arrives; that is no failure, so the read
        // is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        // An empty file ends here at once and gives an empty text, which callers can tell from a
        // failed read.
        if (n == 0) {
            return text;
        }
        text.append(chunk.data(), static_cast<std::size_t>(n));
        if (text.size() > kLargestProofFile) {
            return std::nullopt;  // it grew while read
        }
    }
}

// The alternatives of a proof's word: "a|b/|c*".
std::vector<std::string_view> Alternatives(std::string_view word) {
    // The word "a|b/|c*" gives "a", "b/" and "c*". The parts are views into the word, so its text
    // must outlive them. An empty word gives one empty part, not none.
    std::vector<std::string_view> parts;
    for (;;) {
        const auto bar = word.find('|');
        parts.push_back(word.substr(0, bar));
        if (bar == std::string_view::npos) {
            return parts;
        }
        word.remove_prefix(bar + 1);
    }
}

// Whether the entry is what the alternative names: a folder for "name/", a regular file
// otherwise.
bool IsNamedBy(const FolderEntry& entry, std::string_view alternative) {
    const bool folder = alternative.ends_with('/');
    if (folder) {
        alternative.remove_suffix(1);
    }
    // An entry that is neither a folder nor a regular file matches no alternative, whatever its
    // name.
    const EntryType wanted = folder ? EntryType::Folder : EntryType::File;
    return entry.type == wanted && NameMatches(alternative, entry.name);
}

bool MatchesAny(const FolderEntry& entry, const std::vector<std::string_view>& alternatives) {
    return std::any_of(alternatives.begin(), alternatives.end(),
                       [&](std::string_view alternative) { return IsNamedBy(entry, alternative); });
}

// A word without a pattern names one entry, which one status settles without a listing.
bool HoldsExactly(const Folder& folder, std::string_view alternative) {
    const bool wantFolder = alternative.ends_with('/');
    if (wantFolder) {
        alternative.remove_suffix(1);
    }
    const auto status = folder.Examine(std::string(alternative));
    // The type has to agree as well as the name: "build/" is not met by a regular file called
    // "build".
    return status && (wantFolder ? S_ISDIR(status->st_mode) : S_ISREG(status->st_mode));
}

bool IsPattern(std::string_view alternative) {
    return alternative.find('*') != std::string_view::npos;
}

// The value of a CMakeCache.txt entry, "KEY:TYPE=value", on a line of its own.
std::optional<std::string_view> CacheEntry(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline empties the text, which ends the loop after that line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // The colon must follow the key directly, so a longer key that merely begins with this one
        // is passed over. The size test comes first to keep the index inside the line.
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') {
            continue;
        }
        const auto equals = line.find('=');
        if (equals != std::string_view::npos) {
            // "CMAKE_HOME_DIRECTORY:INTERNAL=/src/a=b" gives "/src/a=b": the value starts after
            // the first equals sign and keeps later ones. It is a view into the caller's text.
            return line.substr(equals + 1);
        }
    }
    return std::nullopt;
}

// Whether an absolute path, as the system resolves it now (links and all, as the build tool
// wrote it), is the project folder: the same device and inode. It only proves; nothing is done
// through the path.
bool IsProjectFolder(std::string_view path, const struct stat& projectFolder) {
    struct stat status {};
    // A relative path would resolve against the process's working directory, and an embedded zero
    // byte would make stat see a shorter path than the one given, so both are refused beforehand.
    return path.starts_with('/') && path.find('\0') == std::string_view::npos &&
           stat(std::string(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           IsSameFile(status, projectFolder.st_dev, projectFolder.st_ino);
}

std::optional<nlohmann::json> ReadJson(const Folder& folder, std::string_view path) {
    const auto text = ReadProofFile(folder, path);
    if (!text) {
        return std::nullopt;
    }
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw. Callers look members up by key, so a top-level array or bare value is refused too.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

// LaTeX's by-products, each the stem of a source and one of these endings.
constexpr std::array kLatexEndings = {
    ".aux"sv, ".fls"sv, ".fdb_latexmk"sv, ".synctex.gz"sv, ".toc"sv, ".lof"sv, ".lot"sv, ".out"sv,
    ".bbl"sv, ".blg"sv, ".bcf"sv,         ".run.xml"sv,    ".nav"sv, ".snm"sv, ".vrb"sv, ".xdv"sv,
};
constexpr std::string_view kMintedPrefix = "_minted-";

bool IsSourceStem(const FileNames& files, std::string_view stem) {
    return !stem.empty() && files.count(std::string(stem) + ".tex") != 0;
}

// The owner of the folder's CACHEDIR.TAG when it is a regular file that starts with the Cache
// Directory Tagging signature.
std::optional<uid_t> CacheTagOwner(const Folder& folder) {
    constexpr std::string_view kSignature = "Signature: 8a477f597d28d172789f06886806bc55";
    // A link fails to open, and a named pipe cannot block the open; the regular file check below
    // then turns the pipe away.
    const int fd =
        openat(folder.descriptor(), "CACHEDIR.TAG", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::string start(kSignature.size(), '\0');
    std::size_t got = 0;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // One read may return fewer bytes than asked for, so it goes on until the signature's
        // length is reached or the file ends. Text after the signature is never looked at.
        while (got < start.size()) {
            const ssize_t n = read(fd, start.data() + got, start.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    if (got != start.size() || start != kSignature) {
        return std::nullopt;
    }
    // The full count can be reached only after fstat succeeded, so the status is filled in by now.
    return status.st_uid;
}

}  // namespace

std::optional<std::string> ReadProofFile(const Folder& folder, std::string_view path) {
    const auto slash = path.rfind('/');
    // Declared outside the branch because the holder may point to it until the file is opened. For
    // "meson-info/meson-info.json" it is the folder "meson-info", and only the last name is left
    // to open.
    Folder below;
    const Folder* holder = &folder;
    if (slash != std::string_view::npos) {
        below = folder.OpenBelow(path.substr(0, slash));
        if (!below.isOpen()) {
            return std::nullopt;
        }
        holder = &below;
        path.remove_prefix(slash + 1);
    }
    const int fd = openat(holder->descriptor(), std::string(path).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    auto text = ReadWhole(fd);
    // ReadWhole leaves the descriptor open on each of its ways out, so it is closed here for
    // success and failure alike.
    close(fd);
    return text;
}

bool Holds(const Folder& folder, std::string_view word) {
    const auto alternatives = Alternatives(word);
    // A single pattern sends the whole word to the listing, since one pass over the entries then
    // settles the plain names too.
    if (std::none_of(alternatives.begin(), alternatives.end(), IsPattern)) {
        return std::any_of(alternatives.begin(), alternatives.end(),
                           [&](std::string_view name) { return HoldsExactly(folder, name); });
    }
    std::vector<FolderEntry> entries;
    return folder.ListEntries(entries) == 0 && Lists(entries, word);
}

bool Lists(std::span<const FolderEntry> entries, std::string_view word) {
    const auto alternatives = Alternatives(word);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const FolderEntry& entry) { return MatchesAny(entry, alternatives); });
}

bool HoldsOnly(const Folder& folder, std::string_view word) {
    const auto alternatives = Alternatives(word);
    std::vector<FolderEntry> entries;
    // An empty folder must be refused explicitly, because all_of is true when there is nothing to
    // test.
    return folder.ListEntries(entries) == 0 && !entries.empty() &&
           std::all_of(entries.begin(), entries.end(),
                       [&](const FolderEntry& entry) { return MatchesAny(entry, alternatives); });
}

bool HoldsCacheTag(const Folder& folder, std::string_view) {
    return CacheTagOwner(folder).has_value();
}

bool HoldsOwnCacheTag(const Folder& folder, std::string_view) {
    const auto tagOwner = CacheTagOwner(folder);
    const auto status = tagOwner ? folder.Status() : StatusRead{};
    // A tag counts only when the folder's owner also owns the tag; one that another user put there
    // proves nothing.
    return tagOwner && status && *tagOwner == status->st_uid;
}

bool IsTopOfTaggedParts(const Folder& folder, std::string_view) {
    std::vector<FolderEntry> entries;
    if (folder.ListEntries(entries) != 0 || FileNamesOf(entries).count("ccache.conf") == 0) {
        return false;
    }
    // The one kind a cache's top may be marked for is the cache's own, the one dated by its
    // outputs.
    const auto kinds = KindsMarkedBy(entries);
    if (std::any_of(kinds.begin(), kinds.end(),
                    [](ProjectKind kind) { return !DatedByItsOutputs(kind); })) {
        return false;
    }
    bool anyPart = false;
    // Each subfolder except "tmp" must open and carry its own tag, and a single one without it
    // settles the answer as false. Entries that are not folders are ignored.
    for (const auto& entry : entries) {
        if (entry.type != EntryType::Folder || entry.name == "tmp") {
            continue;
        }
        const Folder part = folder.OpenChild(entry.name);
        if (!part.isOpen() || !HoldsOwnCacheTag(part)) {
            return false;
        }
        anyPart = true;
    }
    // With no subfolder besides "tmp", no tag was seen, so the configuration file alone is not
    // enough.
    return anyPart;
}

bool IsCache(const Folder& folder, std::string_view) {
    return HoldsCacheTag(folder) || IsTopOfTaggedParts(folder);
}

bool PackageJsonNames(const Folder& project, std::string_view dependency) {
    const auto manifest = ReadJson(project, "package.json");
    if (!manifest) {
        return false;
    }
    for (const char* list : {"dependencies", "devDependencies", "optionalDependencies"}) {
        const auto found = manifest->find(list);
        // Only the name of the dependency matters, not its version. A list that is missing or not
        // an object is skipped and the next one is tried.
        if (found != manifest->end() && found->is_object() &&
            found->contains(std::string(dependency))) {
            return true;
        }
    }
    return false;
}

bool PubspecNames(const Folder& project, std::string_view key) {
    const auto text = ReadProofFile(project, "pubspec.yaml");
    if (!text) {
        return false;
    }
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            continue;
        }
        line.remove_prefix(start);
        // The file is scanned by line, not parsed as YAML, so the key counts at any indentation.
        // For the key "flutter", "  flutter:" matches, but "flutter_test:" and "# flutter:" do
        // not.
        if (line.starts_with(key) && line.substr(key.size()).starts_with(':')) {
            return true;
        }
    }
    return false;
}

bool IsTerraformWorkFolder(const Folder& folder, std::string_view) {
    std::vector<FolderEntry> entries;
    if (folder.ListEntries(entries) != 0) {
        return false;
    }
    const auto alternatives = Alternatives("providers/|modules/");
    // Providers and modules can be fetched again, but a state file records what Terraform manages,
    // so one regular file such as "terraform.tfstate" rules the folder out.
    const auto state = Alternatives("*.tfstate|*.tfstate.backup");
    return std::any_of(entries.begin(), entries.end(),
                       [&](const FolderEntry& entry) { return MatchesAny(entry, alternatives); }) &&
           std::none_of(entries.begin(), entries.end(),
                        [&](const FolderEntry& entry) { return MatchesAny(entry, state); });
}

bool CMakeCacheNamesSource(const Folder& buildFolder, const struct stat& projectFolder) {
    const auto cache = ReadProofFile(buildFolder, "CMakeCache.txt");
    if (!cache) {
        return false;
    }
    // CMake stores the top source folder under this key, so a build folder configured for another
    // project fails the comparison.
    const auto source = CacheEntry(*cache, "CMAKE_HOME_DIRECTORY");
    return source && IsProjectFolder(*source, projectFolder);
}

bool MesonInfoNamesSource(const Folder& buildFolder, const struct stat& projectFolder) {
    const auto info = ReadJson(buildFolder, "meson-info/meson-info.json");
    if (!info) {
        return false;
    }
    const auto directories = info->find("directories");
    if (directories == info->end() || !directories->is_object()) {
        return false;
    }
    const auto source = directories->find("source");
    // The type is tested before get_ref, which throws when the value is not a string.
    return source != directories->end() && source->is_string() &&
           IsProjectFolder(source->get_ref<const std::string&>(), projectFolder);
}

bool IsLatexByproduct(const FolderEntry& entry, const FileNames& files) {
    const std::string_view name = entry.name;
    if (entry.type == EntryType::Folder) {
        return name.starts_with(kMintedPrefix) &&
               IsSourceStem(files, name.substr(kMintedPrefix.size()));
    }
    if (entry.type != EntryType::File) {
        return false;
    }
    // Many programs write ".log" files, so this ending needs more proof than the others:
    // "paper.log" counts only beside both "paper.tex" and "paper.aux".
    if (name.ends_with(".log")) {
        const auto stem = name.substr(0, name.size() - 4);
        return IsSourceStem(files, stem) && files.count(std::string(stem) + ".aux") != 0;
    }
    return std::any_of(kLatexEndings.begin(), kLatexEndings.end(), [&](std::string_view ending) {
        // "paper.synctex.gz" leaves the stem "paper", which needs "paper.tex" in the same set. A
        // file named just ".aux" has no stem and is refused.
        return name.size() > ending.size() && name.ends_with(ending) &&
               IsSourceStem(files, name.substr(0, name.size() - ending.size()));
    });
}

}  // namespace tidrak
