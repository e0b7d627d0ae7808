// `tidrak --projects`: one fixture tree holds a project of every kind, each with its outputs,
// the sources beside them and decoys that fail their kind's proof. The list, the JSON, the dry
// run and the cleaning are checked byte for byte and file for file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "deep_tree.h"
#include "disk_usage.h"
#include "tidrak/command_line.h"
#include "tidrak/tree/output_removal.h"
#include "tidrak/tree/project_finder.h"
#include "tidrak/tree/project_kinds.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velmora::testing::TemporaryFolder;

// Runs the command line inside the test process on temporary trees, then compares its status, its
// output and what is left on disk with values worked out separately. ProjectTree builds the large
// fixture; its Expected table says what must be found, and the helpers below it derive the list,
// the summaries and the surviving paths from that table. Disk figures come from du at run time,
// because they depend on the file system, so a test has to measure before it cleans. The later
// tests build small trees of their own for mounts, permissions, very long paths, open-file limits
// and sparse files. Some of them need root or a mount and skip themselves otherwise.
constexpr std::int64_t kDay = 86400;
// These bytes count in the sums of Expected: the target/ of cargo holds a file of 1000 bytes and
// this tag, 1044 together.
const std::string kTag = "Signature: 8a477f597d28d172789f06886806bc55\n";  // 44 bytes

// The trash of the tests: moves each path it takes into a folder of its own, refuses the
// paths it is told to.
class FolderTrash : public Trash {
  public:
    // The refused paths are compared as whole strings, so they must be written just as the program
    // hands them over: absolute if the directory was given so, and without a slash at the end.
    FolderTrash(std::string folder, std::set<std::string> refused = {})
        : folder_(std::move(folder)), refused_(std::move(refused)) {}
    bool MoveToTrash(const TrashEntry& entry, std::string& reason) override {
        // Asking CanTrash first gives a dry run and a real run the same refusals and the same
        // reason, and leaves a refused path neither moved nor recorded.
        if (!CanTrash(entry, reason)) {
            return false;
        }
        // The path is recorded before the move because the new count is its name in the trash: the
        // first becomes "1", the second "2". Numbers keep two outputs that are both called target
        // from colliding. The move is a rename, so the trash folder has to be on the same file
        // system as the tree.
        taken.push_back(entry.path);
        fs::rename(entry.path, folder_ + "/" + std::to_string(taken.size()));
        return true;
    }
    bool CanTrash(const TrashEntry& entry, std::string& reason) override {
        if (refused_.count(entry.path) != 0) {
            reason = "no trash here";
            return false;
        }
        return true;
    }
    // Holds the paths in the order they were taken, so that a test can compare the order as well
    // as the set.
    std::vector<std::string> taken;

  private:
    std::string folder_;
    std::set<std::string> refused_;
};

auto RunTidrak(std::vector<std::string> arguments, const std::string& currentDirectory,
               Trash& trash) {
    // The current directory is handed over as a value and the process never changes its own, so
    // relative arguments resolve against the fixture's root without affecting other tests.
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, currentDirectory, trash);
    });
}

auto RunTidrak(std::vector<std::string> arguments, const std::string& currentDirectory = "/") {
    // For runs that do not use the trash. This one has no folder to move things into, so a test
    // that passes --trash for real must bring a FolderTrash of its own.
    FolderTrash refusing("", {});
    return RunTidrak(std::move(arguments), currentDirectory, refusing);
}

// Every path below `root` (folders, files, links), without following a link.
std::set<std::string> TreeBelow(const std::string& root) {
    std::set<std::string> paths;
    // With its default options the iterator does not enter a folder through a link, so what a link
    // points at is not walked a second time. The set gives two snapshots the same order, and they
    // can be compared directly.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        paths.insert(fs::relative(it->path(), root).string());
    }
    return paths;
}

void SetModification(const std::string& path, std::int64_t secondsAgo) {
    const timespec times[2] = {{std::time(nullptr) - secondsAgo, 0},
                               {std::time(nullptr) - secondsAgo, 0}};
    // The flag dates a link itself and not what it points at. A failed ASSERT leaves this helper
    // only, and the calling test goes on with the failure recorded.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A project the tree holds, as the list and the JSON must give it.
struct Project {
    std::string path;  // below work/
    std::string kind;
    // Whole days since the newest source changed. What lies in the outputs does not count, except
    // for the cache kind, which is dated by its outputs.
    int days;
    std::uint64_t bytes;  // the files' sizes
    // Counts names, not distinct files: a file with two hard links counts twice here but only once
    // in bytes.
    std::uint64_t files;
    // Below the project. A slash at the end marks a folder that goes as a whole, and "./" means
    // the project folder itself is the output.
    std::vector<std::string> outputs;
    std::uint64_t disk = 0;  // what du says its outputs hold, once measured
};

// "work/PATH/OUTPUT" (a folder's trailing slash kept), "work/PATH/" for the project itself.
std::string OutputBelowWork(const Project& project, const std::string& output) {
    // For cargo, "target/" gives "work/cargo/target/"; for caches/thumbs, "./" gives
    // "work/caches/thumbs/". Putting "./" in literally would produce a path that the program never
    // prints.
    return "work/" + project.path + "/" + (output == "./" ? "" : output);
}

// The tree: "work" holds one project of every kind (and workspace members, a folder of two
// kinds), each beside decoys that fail its kind's proof, and "elsewhere" what links point at.
// Every file is dated 100 days back, but for one Python source 5 days back and one file inside
// node_modules today.
class ProjectTree : public ::testing::Test {
  protected:
    // Runs before each test of the fixture, on a new tree. The sizes written here add up to the
    // figures in Expected, so a changed size or a new file inside an output has to be carried over
    // there. Dates are set last, since each write would renew them.
    void SetUp() override {
        auto file = [&](const std::string& path, std::size_t size = 0) {
            tree_.Write("work/" + path, std::string(size, 'x'));
        };
        auto text = [&](const std::string& path, const std::string& content) {
            tree_.Write("work/" + path, content);
        };
        // A kind that removes single files and not whole folders: main.obj with 100 bytes and
        // App.pdb with 50 make its 150. The executable, the notes and the folders Debug and
        // release stay.
        file("vc/App.vcxproj");
        file("vc/main.cpp", 7);
        file("vc/Debug/main.obj", 100);
        file("vc/Debug/App.exe", 9);  // executables only with --delete-exe, never here
        file("vc/Debug/notes.txt", 3);
        file("vc/release/App.pdb", 50);
        file("builder/Project.bpr");
        file("builder/Unit1.cpp", 4);
        file("builder/Unit1.obj", 10);
        file("builder/Project.tds", 20);
        file("cargo/Cargo.toml");
        file("cargo/src/main.rs", 5);
        text("cargo/target/CACHEDIR.TAG", kTag);
        file("cargo/target/debug/app", 1000);
        file("cargo/member/Cargo.toml");  // a workspace member with a target of its own
        // Proves this target/ without a tag. Being a workspace member does not hide the package:
        // it is listed as a project beside its parent.
        file("cargo/member/target/.rustc_info.json", 2);
        file("cargo-untagged/Cargo.toml");  // decoy: target/ without the tag
        file("cargo-untagged/target/keep.txt", 1);
        // No src/, its one subfolder a tagged target/, and a ccache.conf: a Cargo package, not
        // the top of a cache.
        file("cargo-nosrc/Cargo.toml");
        file("cargo-nosrc/ccache.conf", 3);
        text("cargo-nosrc/target/CACHEDIR.TAG", kTag);
        file("cargo-nosrc/target/debug/x", 6);
        file("linked/Cargo.toml");  // decoy: target/ is a link to a proven target elsewhere
        // This folder would pass the proof if the link were followed, so only refusing links keeps
        // it. The cleaning test looks for this file afterwards.
        tree_.Write("elsewhere/target/.rustc_info.json", "{}");
        tree_.Write("elsewhere/keep.txt", "kept");
        tree_.MakeSymlink("work/linked/target", tree_.Path("elsewhere/target"));
        // CMake's build folders at any depth, each naming this project's folder; beside them
        // one configured from another folder, and one that is no build folder.
        file("cmake/CMakeLists.txt");
        text("cmake/build/debug/CMakeCache.txt", CMakeCache("work/cmake"));
        file("cmake/build/debug/app.o", 200);
        text("cmake/out/build/x64-debug/CMakeCache.txt", CMakeCache("work/cmake"));
        // Sits beside build/debug, which goes, and must stay itself. Together with the README this
        // is why build/ as a whole cannot be the output, only the folders in it that prove
        // themselves.
        text("cmake/build/other/CMakeCache.txt", CMakeCache("elsewhere"));
        file("cmake/build/README.txt", 2);
        file("cmake/docs/index.md", 2);
        file("cmake/sub/CMakeLists.txt");    // a subproject: its build is the top project's
        file("cmake-decoy/CMakeLists.txt");  // decoy: a build/ of another project, and none
        // A well-formed cache whose source exists but is the neighbouring project. Its name and
        // form are right, and only the comparison of the source folder turns it down.
        text("cmake-decoy/build/CMakeCache.txt", CMakeCache("work/cmake"));
        file("cmake-decoy/other/readme", 1);
        file("meson/meson.build");
        file("meson/builddir/meson-private/coredata.dat", 20);
        text("meson/builddir/meson-info/meson-info.json", MesonInfo("work/meson"));
        file("meson/builddir/build.ninja", 30);
        file("meson-decoy/meson.build");  // decoy: the build folder of another project
        file("meson-decoy/build/meson-private/coredata.dat", 1);
        text("meson-decoy/build/meson-info/meson-info.json", MesonInfo("work/meson"));
        file("node/package.json");
        file("node/index.js", 3);
        file("node/node_modules/left-pad/index.js", 300);
        // A second name for the same 300 bytes: it adds one to the file count and nothing to the
        // bytes.
        fs::create_hard_link(tree_.Path("work/node/node_modules/left-pad/index.js"),
                             tree_.Path("work/node/node_modules/left-pad/same.js"));
        // Four steps up from .bin lead to the tree's root, so the link resolves to
        // elsewhere/keep.txt. It counts as one file of 30 bytes, the length of its text, and a
        // cleaning must remove the link and leave the file it names.
        tree_.MakeSymlink("work/node/node_modules/.bin/outside", "../../../../elsewhere/keep.txt");
        // A package.json and a node_modules/ inside an output do not make another project:
        // Expected has no row for inner, whose files belong to the outer node_modules.
        file("node/node_modules/inner/package.json", 2);  // node_modules in node_modules
        file("node/node_modules/inner/node_modules/deep.js", 3);
        // The frameworks' caches where package.json names the framework; .turbo/ is no
        // output where turbo is not named.
        text("node-next/package.json", R"({"name": "site", "dependencies": {"next": "14.2.3"},)"
                                       R"( "devDependencies": {"parcel": "^2.12.0"}})");
        file("node-next/pages/index.js", 4);
        // The two proven caches give 60 + 40 = 100 bytes. The 5 bytes of .turbo/ would show up in
        // that sum if the folder were taken without its framework being named.
        file("node-next/.next/cache/a", 60);
        file("node-next/.parcel-cache/b", 40);
        file("node-next/.turbo/c", 5);
        file("python/pyproject.toml");
        file("python/pkg/__init__.py", 1);
        // The python outputs add up to 40 + 10 + 12 + 8 + 16 + 14 = 100 bytes in 6 files. The
        // empty bdist folder adds no file, and data/__pycache__ is left out because of its text
        // file.
        file("python/pkg/__pycache__/__init__.cpython-311.pyc", 40);
        file("python/.pytest_cache/v/cache", 10);
        file("python/data/__pycache__/notes.txt", 1);  // decoy: not only compiled files
        file("python/.venv/pyvenv.cfg", 12);
        file("python/.venv/lib/site.py", 8);
        file("python/build/lib/pkg/mod.py", 16);
        tree_.MakeFolder("work/python/build/bdist.linux-x86_64");
        file("python/src/pkg.egg-info/PKG-INFO", 14);
        file("python-decoy/setup.py");  // decoys: each fails its proof
        // A script of the project's own lies beside lib/, so this build/ cannot be taken for the
        // output of a Python build. Likewise notes.egg-info has no PKG-INFO and venv no
        // pyvenv.cfg.
        file("python-decoy/build/make_release.py", 3);
        file("python-decoy/build/lib/x.py", 1);
        file("python-decoy/notes.egg-info/README", 1);
        file("python-decoy/venv/lib/x.py", 1);
        file("jupyter/analysis.ipynb", 5);
        file("jupyter/.ipynb_checkpoints/analysis-checkpoint.ipynb", 25);
        file("jupyter-decoy/notes.ipynb");  // decoy: a file of its own among the checkpoints
        file("jupyter-decoy/.ipynb_checkpoints/draft.txt", 2);
        file("gradle/build.gradle");
        file("gradle/build/libs/app.jar", 500);
        file("gradle/.gradle/x", 5);
        file("maven/pom.xml");
        // No tag is needed in this case: a target/ beside pom.xml is an output as it is, while one
        // beside Cargo.toml has to be proven.
        file("maven/target/app.jar", 400);
        file("sbt/build.sbt");
        // The two folders under target/ prove it, and the ones below project/ go along with it: 10
        // + 30 + 5 + 5 = 50 bytes in 4 files. The build.properties file keeps project/ itself from
        // being an output.
        file("sbt/target/streams/s", 10);
        file("sbt/target/scala-3.3.1/classes/A.class", 30);
        file("sbt/project/build.properties", 1);
        file("sbt/project/target/t", 5);
        file("sbt/project/project/p", 5);
        file("sbt-decoy/build.sbt");  // decoy: target/ without sbt's folders, and what goes with it
        file("sbt-decoy/target/notes.txt", 1);
        file("sbt-decoy/project/target/x", 1);
        file("dotnet/App.csproj");
        file("dotnet/obj/project.assets.json", 60);
        // Counted because obj/ next to it shows a restore: 60 + 700 = 760 bytes. The unrestored
        // project below has a bin/ too and loses nothing.
        file("dotnet/bin/Debug/App.dll", 700);
        file("dotnet-unrestored/App.csproj");  // decoy: obj/ without a restore, bin/ beside it
        file("dotnet-unrestored/obj/x", 1);
        file("dotnet-unrestored/bin/y", 1);
        file("zig/build.zig");
        file("zig/zig-out/bin/app", 80);
        file("zig/.zig-cache/h", 8);
        file("stack/stack.yaml");
        file("stack/.stack-work/dist", 90);
        file("cabal/cabal.project");
        file("cabal/dist-newstyle/cache/plan.json", 45);
        file("cabal/dist-newstyle/build/x", 5);
        file("cabal-decoy/lib.cabal");  // decoy: dist-newstyle/ without its cache
        file("cabal-decoy/dist-newstyle/readme", 1);
        file("swift/Package.swift");
        file("swift/.build/debug", 70);
        file("cocoapods/Podfile");
        file("cocoapods/Pods/Manifest.lock", 7);
        file("cocoapods/Pods/Alamofire/a.swift", 23);
        file("composer/composer.json");
        file("composer/composer.lock");
        file("composer/vendor/autoload.php", 11);
        file("composer/vendor/monolog/Logger.php", 29);
        file("composer-decoy/composer.json");  // decoy: a vendor/ without autoload.php
        file("composer-decoy/composer.lock");
        file("composer-decoy/vendor/lib.php", 3);
        file("composer-unlocked/composer.json");  // decoy: no composer.lock, no project
        file("composer-unlocked/vendor/autoload.php", 1);
        // Naming flutter is what makes build/ an output: 33 + 67 = 100 bytes. The plain package
        // mentions it only in a comment and within the longer name flutter_lints, and so keeps its
        // build/.
        text("dart/pubspec.yaml", "name: app\ndependencies:\n  flutter:\n    sdk: flutter\n");
        file("dart/.dart_tool/package_config.json", 33);
        file("dart/build/app/outputs/app.apk", 67);
        // Not Flutter: its build/ is not an output.
        text("dart-plain/pubspec.yaml",
             "name: cli\n# flutter: not here\ndev_dependencies:\n"
             "  flutter_lints: ^3.0.0\n");
        file("dart-plain/.dart_tool/package_config.json", 3);
        file("dart-plain/build/web/x", 1);
        file("elixir/mix.exs");
        file("elixir/mix.lock");
        file("elixir/_build/dev/lib/app.beam", 50);
        file("elixir/.elixir_ls/build/x", 10);
        // Carries the marker of an Elixir project, yet is no project of its own, since deps/ is an
        // output of the one around it. With mix.lock present the three outputs make 50 + 10 + 20 =
        // 80 bytes.
        file("elixir/deps/jason/mix.exs", 20);
        file("elixir-unlocked/mix.exs");  // decoy: deps/ without mix.lock stays
        file("elixir-unlocked/_build/test/t", 2);
        file("elixir-unlocked/deps/own/x", 1);
        file("dune/dune-project");
        file("dune/_build/log", 6);
        file("dune/_build/default/main.exe", 54);
        file("elm/elm.json");
        file("elm/elm-stuff/0.19.1/i.dat", 17);
        file("terraform/main.tf");
        file("terraform/terraform.tfstate", 9);  // the state, beside: never an output
        file("terraform/.terraform/providers/p", 70);
        file("terraform-state/main.tf");  // decoy: a state file inside .terraform/
        file("terraform-state/.terraform/modules/m", 1);
        file("terraform-state/.terraform/terraform.tfstate", 2);
        file("pixi/pixi.toml");
        file("pixi/.pixi/envs/default/python", 65);
        file("platformio/platformio.ini");
        file("platformio/src/main.cpp", 2);
        file("platformio/.pio/build/firmware.bin", 55);
        file("unity/ProjectSettings/ProjectVersion.txt", 3);
        file("unity/Assets/Player.cs", 2);
        file("unity/Library/a", 20);
        file("unity/Temp/b", 4);
        file("unity/Logs/c", 6);
        file("unity-decoy/ProjectSettings/Other.asset", 1);  // decoy: not Unity's marker
        file("unity-decoy/Library/x", 1);
        file("unreal/Game.uproject");
        file("unreal/Source/Game.cpp", 2);
        file("unreal/Binaries/Linux/Game", 30);
        file("unreal/Intermediate/i", 10);
        file("unreal/DerivedDataCache/d", 5);
        file("unreal/Saved/Config/Game.ini", 3);  // settings: never an output
        file("godot/project.godot");
        file("godot/.godot/imported/i", 12);
        file("godot/.import/j", 8);
        file("latex/paper.tex", 4);
        file("latex/refs.bib", 2);
        // The document is a result worth keeping, so it stays. The auxiliary files go, 5 + 9 + 2 +
        // 4 + 3 + 2 and the 5 in _minted-paper/ making 30 bytes in 7 files.
        file("latex/paper.pdf", 9);
        file("latex/paper.aux", 5);
        file("latex/paper.log", 9);
        file("latex/paper.toc", 2);
        file("latex/paper.synctex.gz", 4);
        file("latex/paper.run.xml", 3);
        file("latex/paper.fdb_latexmk", 2);
        file("latex/_minted-paper/a.pygtex", 5);
        file("latex/foo.aux", 1);    // decoy: no foo.tex
        file("latex/draft.tex", 1);  // decoy: a log without draft.aux
        file("latex/draft.log", 1);
        // The tagged folder is project and output in one, so its tag counts as well: 44 + 33 = 77
        // bytes.
        text("caches/thumbs/CACHEDIR.TAG", kTag);
        file("caches/thumbs/a.png", 33);
        // ccache's top: its tagged parts go, its configuration and untagged tmp/ stay.
        file("ccache/ccache.conf", 10);
        text("ccache/0/CACHEDIR.TAG", kTag);
        // The parts add up to 44 + 6 + 44 + 16 = 110 bytes in 4 files.
        file("ccache/0/a/x", 6);
        text("ccache/1/CACHEDIR.TAG", kTag);
        file("ccache/1/b/y", 16);
        file("ccache/tmp/t", 1);
        file("both/Cargo.toml");  // two markers, one target
        file("both/pom.xml");
        text("both/target/CACHEDIR.TAG", kTag);  // belongs to the output
        // The folder is listed twice, as cargo and as maven, each time with all 4044 bytes. In a
        // total or a cleaning the shared target/ may count only once.
        file("both/target/x", 4000);
        file("repo/.git/hooks/package.json");  // version control: not walked
        file("repo/.git/hooks/node_modules/a", 1);
        file("venv/pyvenv.cfg");  // a virtual environment: not walked
        file("venv/lib/pkg/setup.py");
        file("venv/lib/pkg/__pycache__/a.pyc", 1);
        file("tagged-bad/CACHEDIR.TAG", 5);  // not the signature: no cache

        // Has to follow the last write, for a file or folder touched later would be dated today.
        // The extra hour keeps the age clear of the edge of a day: 100 days and one hour are 100
        // whole days, however slowly the test runs.
        for (const auto& path : TreeBelow(tree_.root())) {
            SetModification(tree_.Path(path), 100 * kDay + 3600);
        }
        // The newest source decides the age, so this file alone makes the python project 5 days
        // old while the rest of it is 100.
        SetModification(tree_.Path("work/python/pkg/__init__.py"), 5 * kDay + 60);
        // The newest file of the whole tree, but inside an output. The node project must still be
        // 100 days old, which shows that outputs do not make a project look used.
        SetModification(tree_.Path("work/node/node_modules/inner/node_modules/deep.js"), 0);
    }

    // The entry of CMake's cache that names the source folder, among others as CMake writes
    // them; and Meson's introspection of a build folder.
    std::string CMakeCache(const std::string& source) const {
        // The entry is not the first one and its line ends in a carriage return and a newline. A
        // proof that kept the carriage return as part of the path would find no such folder.
        return "# This is the CMakeCache file.\n"
               "CMAKE_BUILD_TYPE:STRING=Debug\r\n"
               "CMAKE_HOME_DIRECTORY:INTERNAL=" +
               tree_.Path(source) + "\r\n";
    }
    std::string MesonInfo(const std::string& source) const {
        return R"({"meson_version": {"full": "1.0.1"}, "directories": {"source": ")" +
               tree_.Path(source) + R"(", "build": "/b", "info": "/b/meson-info"}})";
    }

    // Every project the tree holds, with its sizes (the files', byte for byte) and its outputs
    // (below the project, in path order), in no particular order.
    std::vector<Project> Expected() const {
        // These files contain the temporary tree's path, whose length changes from run to run, so
        // their sizes are worked out from the same text that SetUp wrote.
        const std::uint64_t cmakeCache = CMakeCache("work/cmake").size();
        const std::uint64_t mesonInfo = MesonInfo("work/meson").size();
        // The values are path, kind, days, bytes, files and outputs; disk stays 0 until it is
        // measured. The node row adds up from the files of its output: 300 for two names of one
        // file, 30 for the link, 2 and 3 for the inner files, which is 335 bytes in 5 files. The
        // two rows for "both" are meant: one folder, two kinds.
        return {
            {"vc", "vc", 100, 150, 2, {"Debug/main.obj", "release/App.pdb"}},
            {"builder", "builder", 100, 30, 2, {"Project.tds", "Unit1.obj"}},
            {"cargo", "cargo", 100, 1044, 2, {"target/"}},
            {"cargo/member", "cargo", 100, 2, 1, {"target/"}},
            {"cargo-nosrc", "cargo", 100, 50, 2, {"target/"}},
            {"cmake",
             "cmake",
             100,
             2 * cmakeCache + 200,
             3,
             {"build/debug/", "out/build/x64-debug/"}},
            {"meson", "meson", 100, 50 + mesonInfo, 3, {"builddir/"}},
            {"node", "node", 100, 335, 5, {"node_modules/"}},
            {"node-next", "node", 100, 100, 2, {".next/", ".parcel-cache/"}},
            {"python",
             "python",
             5,
             100,
             6,
             {".pytest_cache/", ".venv/", "build/", "pkg/__pycache__/", "src/pkg.egg-info/"}},
            {"jupyter", "jupyter", 100, 25, 1, {".ipynb_checkpoints/"}},
            {"gradle", "gradle", 100, 505, 2, {".gradle/", "build/"}},
            {"maven", "maven", 100, 400, 1, {"target/"}},
            {"sbt", "sbt", 100, 50, 4, {"project/project/", "project/target/", "target/"}},
            {"dotnet", "dotnet", 100, 760, 2, {"bin/", "obj/"}},
            {"zig", "zig", 100, 88, 2, {".zig-cache/", "zig-out/"}},
            {"stack", "stack", 100, 90, 1, {".stack-work/"}},
            {"cabal", "cabal", 100, 50, 2, {"dist-newstyle/"}},
            {"swift", "swift", 100, 70, 1, {".build/"}},
            {"cocoapods", "cocoapods", 100, 30, 2, {"Pods/"}},
            {"composer", "composer", 100, 40, 2, {"vendor/"}},
            {"dart", "dart", 100, 100, 2, {".dart_tool/", "build/"}},
            {"dart-plain", "dart", 100, 3, 1, {".dart_tool/"}},
            {"elixir", "elixir", 100, 80, 3, {".elixir_ls/", "_build/", "deps/"}},
            {"elixir-unlocked", "elixir", 100, 2, 1, {"_build/"}},
            {"dune", "dune", 100, 60, 2, {"_build/"}},
            {"elm", "elm", 100, 17, 1, {"elm-stuff/"}},
            {"terraform", "terraform", 100, 70, 1, {".terraform/"}},
            {"pixi", "pixi", 100, 65, 1, {".pixi/"}},
            {"platformio", "platformio", 100, 55, 1, {".pio/"}},
            {"unity", "unity", 100, 30, 3, {"Library/", "Logs/", "Temp/"}},
            {"unreal", "unreal", 100, 45, 3, {"Binaries/", "DerivedDataCache/", "Intermediate/"}},
            {"godot", "godot", 100, 20, 2, {".godot/", ".import/"}},
            {"latex",
             "latex",
             100,
             30,
             7,
             {"_minted-paper/", "paper.aux", "paper.fdb_latexmk", "paper.log", "paper.run.xml",
              "paper.synctex.gz", "paper.toc"}},
            {"caches/thumbs", "cache", 100, 77, 2, {"./"}},
            {"ccache", "cache", 100, 110, 4, {"0/", "1/"}},
            {"both", "cargo", 100, 4044, 2, {"target/"}},
            {"both", "maven", 100, 4044, 2, {"target/"}},
        };
    }

    // The outputs' paths in the tree, for du.
    std::vector<std::string> OutputPaths(const Project& project) const {
        std::vector<std::string> paths;
        for (const auto& output : project.outputs) {
            paths.push_back(tree_.Path(OutputBelowWork(project, output)));
        }
        return paths;
    }

    // What du says the project's outputs hold: the figure the list gives.
    std::uint64_t DiskSpace(const Project& project) const {
        // All the outputs go to du in one call, which lets it count a file with names in several
        // of them once.
        return testing::DiskUsage(OutputPaths(project));
    }

    // The projects in the list's order: largest on disk first, then by path, then by kind.
    std::vector<Project> InListOrder(std::vector<Project> projects) const {
        // The space is measured before sorting because the comparison reads it. It depends on the
        // file system's block size, so the order cannot be written down as a constant.
        for (auto& project : projects) {
            project.disk = DiskSpace(project);
        }
        std::sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
            if (a.disk != b.disk) {
                return a.disk > b.disk;
            }
            if (a.path != b.path) {
                return a.path < b.path;
            }
            // Decides only between two kinds of one folder. The rows of "both" agree in space and
            // path, and cargo comes before maven in the table.
            return KindOrder(*KindNamed(a.kind)) < KindOrder(*KindNamed(b.kind));
        });
        return projects;
    }

    // Every output of the projects once (a shared one with its first project), in their
    // order, each project's in path order: below "work/".
    static std::vector<std::string> EachOutputOnce(const std::vector<Project>& projects) {
        std::vector<std::string> outputs;
        for (const auto& project : projects) {
            for (const auto& output : project.outputs) {
                // Cuts off the five characters of "work/": "work/cargo/target/" becomes
                // "cargo/target/". The callers put back the prefix that their own output has,
                // which may be absolute.
                const auto path = OutputBelowWork(project, output).substr(5);
                // A search through the vector instead of a set, because the order of first
                // appearance matters: "both/target/" has to stay at the place of its first project
                // and be dropped at the second.
                if (std::find(outputs.begin(), outputs.end(), path) == outputs.end()) {
                    outputs.push_back(path);
                }
            }
        }
        return outputs;
    }

    // What du says the outputs hold together, a shared one once.
    std::uint64_t DiskSpaceOfAll(const std::vector<Project>& projects) const {
        std::vector<std::string> paths;
        for (const auto& output : EachOutputOnce(projects)) {
            paths.push_back(tree_.Path("work/" + output));
        }
        return testing::DiskUsage(paths);
    }

    std::vector<Project> Only(const std::set<std::string>& kinds) const {
        // Sorted first and filtered afterwards: erasing keeps the rest in order, so the result is
        // what the program should print for these kinds.
        auto projects = InListOrder(Expected());
        std::erase_if(projects, [&](const Project& p) { return kinds.count(p.kind) == 0; });
        return projects;
    }

    // The test framework makes a new fixture object for each test, so a test may clean, rename or
    // lock things in this tree without the next one noticing.
    TemporaryFolder tree_;
};

std::string Lines(const std::vector<std::string>& lines, const std::string& prefix, char end) {
    std::string text;
    for (const auto& line : lines) {
        // The end is a character and not a string because the --null runs end each name with a
        // zero byte, which a C string could not carry.
        text += prefix + line + end;
    }
    return text;
}

// The list's lines: the disk space, the kind, the age and the path as given.
std::string ListOf(const std::vector<Project>& projects) {
    std::string list;
    for (const auto& project : projects) {
        // Tabs separate the fields, so a tab inside a path has to be escaped by the program; a
        // test further down covers that.
        list += FormatByteSize(project.disk) + "\t" + project.kind + "\t" +
                std::to_string(project.days) + " days\twork/" + project.path + "\n";
    }
    return list;
}

// The tree as it must be after a cleaning: everything but the outputs and what they hold.
std::set<std::string> WithoutOutputs(const std::set<std::string>& before,
                                     const std::vector<std::string>& outputs) {
    std::set<std::string> after;
    for (const auto& path : before) {
        // The output is taken by value because the prefix is added to it in place.
        const bool inOutput = std::any_of(outputs.begin(), outputs.end(), [&](std::string output) {
            output.insert(0, "work/");
            // A file is matched by its whole path only, so its folder stays: after a cleaning
            // work/vc/Debug is still there, with the files that were not outputs.
            if (output.back() != '/') {
                return path == output;
            }
            // A folder takes itself and everything below it. For "work/cargo/target/" that is
            // "work/cargo/target" and each path that begins with the text up to the slash; a
            // neighbour called "target-old" would not match.
            return std::string_view(output).substr(0, output.size() - 1) == path ||
                   path.rfind(output, 0) == 0;
        });
        if (!inOutput) {
            after.insert(path);
        }
    }
    return after;
}

std::string Summary(std::size_t projects, std::uint64_t disk) {
    // The word is always plural, which fits 0 and the larger counts used with it. Tests that
    // expect one project write out their line themselves.
    return std::to_string(projects) + " projects, " + FormatByteSize(disk) + " (" +
           std::to_string(disk) + " bytes) could be freed\n";
}

TEST_F(ProjectTree, ListsEveryKindLargestOnDiskFirst) {
    const auto projects = InListOrder(Expected());
    const auto run = RunTidrak({"--projects", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.out, ListOf(projects));
    // The total is smaller than the sum of the listed rows, since the target/ shared by two kinds
    // is listed twice and can be freed once.
    EXPECT_EQ(run.err, Summary(projects.size(), DiskSpaceOfAll(projects)));
    std::set<std::string> kinds;
    for (const auto& project : projects) {
        kinds.insert(project.kind);
    }
    // Guards the fixture itself: a kind added to the table without a project in the tree fails at
    // this point and cannot slip through untested.
    EXPECT_EQ(kinds.size(), ProjectKinds().size()) << "a kind without its project in the tree";
}

TEST_F(ProjectTree, TheSameOnOneThreadAsOnMany) {
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(tree_.Path("work")));
    ASSERT_TRUE(root->isOpen());
    // The first setting is the number of threads, 1 in this run and 8 in the next.
    const auto one = FindProjects(root, {1, tree_.Path("work")});
    const auto many = FindProjects(root, {8, tree_.Path("work")});
    ASSERT_EQ(one.projects.size(), Expected().size());
    // Stops the test before the loop when the counts differ, because the loop uses one index for
    // both lists. Comparing place by place also requires both runs to give the same order.
    ASSERT_EQ(many.projects.size(), one.projects.size());
    for (std::size_t i = 0; i < one.projects.size(); ++i) {
        EXPECT_EQ(many.projects[i].path, one.projects[i].path);
        EXPECT_EQ(many.projects[i].bytes, one.projects[i].bytes);
        EXPECT_EQ(many.projects[i].diskBytes, one.projects[i].diskBytes);
        EXPECT_EQ(many.projects[i].files, one.projects[i].files);
        EXPECT_EQ(many.projects[i].newestModification, one.projects[i].newestModification);
    }
    EXPECT_TRUE(one.problems.empty());
}

// A quick look proves the same outputs without reading the folders: their figures stay 0.
TEST_F(ProjectTree, AnUnsizedWalkFindsTheSameOutputs) {
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(tree_.Path("work")));
    WalkSettings settings{4, tree_.Path("work")};
    const auto sized = FindProjects(root, settings);
    // The one setting that changes between the two walks, so a difference in what they find comes
    // from the sizing.
    settings.sizing = Sizing::Unsized;
    auto unsized = FindProjects(root, settings);
    ASSERT_EQ(unsized.projects.size(), sized.projects.size());
    auto byPath = [](const FoundProject& a, const FoundProject& b) {
        // The usual order is by disk space, which an unsized walk does not know, so both lists are
        // sorted by path. The kind has to be part of the key, or the two projects of "both" could
        // end up in either order.
        return std::pair(a.path, KindOrder(a.kind)) < std::pair(b.path, KindOrder(b.kind));
    };
    auto expected = sized.projects;
    std::sort(expected.begin(), expected.end(), byPath);
    std::sort(unsized.projects.begin(), unsized.projects.end(), byPath);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(unsized.projects[i].path, expected[i].path);
        EXPECT_EQ(unsized.projects[i].kind, expected[i].kind);
        ASSERT_EQ(unsized.projects[i].outputs.size(), expected[i].outputs.size());
        for (std::size_t j = 0; j < expected[i].outputs.size(); ++j) {
            const auto& output = unsized.projects[i].outputs[j];
            EXPECT_EQ(output.path, expected[i].outputs[j].path);
            // Only folders are held to a count of 0; outputs that are single files, like those of
            // the vc kind, are left out of this check.
            if (output.folder) {
                EXPECT_EQ(output.files, 0u) << unsized.projects[i].path << " " << output.path;
            }
        }
    }
}

TEST_F(ProjectTree, JsonGivesSizesDiskSpaceAndOutputs) {
    const auto projects = InListOrder(Expected());
    // The directory is given with a slash at its end, and the expected paths have a single one
    // between it and the project: the program must not double it.
    const auto run = RunTidrak({"--projects", "--json", tree_.Path("work") + "/"}, "/");
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    std::string expected;
    for (const auto& project : projects) {
        std::string outputs;
        for (const auto& output : project.outputs) {
            // The comma goes before each name but the first, so there is none left over before the
            // closing bracket. The names keep their slash at the end, as in the list of outputs.
            outputs += (outputs.empty() ? "\"" : ",\"") + output + "\"";
        }
        expected += "{\"path\":\"" + tree_.Path("work") + "/" + project.path + "\",\"kind\":\"" +
                    project.kind + "\",\"bytes\":" + std::to_string(project.bytes) +
                    ",\"disk_bytes\":" + std::to_string(project.disk) +
                    ",\"files\":" + std::to_string(project.files) +
                    ",\"age_days\":" + std::to_string(project.days) + ",\"outputs\":[" + outputs +
                    "]}\n";
    }
    EXPECT_EQ(run.out, expected);
    // With --json the summary line is left out, and the error stream stays empty unless there is
    // something to report.
    EXPECT_EQ(run.err, "");
}

TEST_F(ProjectTree, OlderThanCountsWholeDaysOfSources) {
    struct Case {
        const char* days;
        bool pythonListed;
        bool othersListed;
    };
    // The python project is 5 days old and the others are 100, and both limits are inclusive: "5"
    // still lists python and "6" does not, "100" still lists the rest and "101" nothing.
    const Case cases[] = {{"0", true, true},    {"4", true, true},   {"5", true, true},
                          {"6", false, true},   {"99", false, true}, {"100", false, true},
                          {"101", false, false}};
    for (const auto& c : cases) {
        const auto run =
            RunTidrak({"--projects", std::string("--older-than=") + c.days, "work"}, tree_.root());
        EXPECT_EQ(run.out.find("\tpython\t") != std::string::npos, c.pythonListed) << c.days;
        EXPECT_EQ(run.out.find("\tnode\t") != std::string::npos, c.othersListed) << c.days;
        // A filter that leaves nothing gives the same status as a tree without projects. It is not
        // an error.
        EXPECT_EQ(run.status,
                  c.othersListed || c.pythonListed ? ExitStatus::Cleaned : ExitStatus::NothingFound)
            << c.days;
    }
    const auto none = RunTidrak({"--projects", "--older-than=101", "work"}, tree_.root());
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "0 projects, 0 B (0 bytes) could be freed\n");
}

TEST_F(ProjectTree, DryRunListsEveryOutputOnceAndChangesNothing) {
    const auto projects = InListOrder(Expected());
    const auto disk = DiskSpaceOfAll(projects);
    const auto before = TreeBelow(tree_.root());
    const auto run = RunTidrak({"--projects", "--clean", "--dry-run", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.out, Lines(EachOutputOnce(projects), "work/", '\n'));
    EXPECT_EQ(run.err, std::to_string(projects.size()) + " projects would be cleaned, " +
                           FormatByteSize(disk) + " would be freed (" + std::to_string(disk) +
                           " bytes), 0 files could not be deleted\n");
    // Compares the whole tree and not only the outputs, so anything a dry run created, moved or
    // removed would show.
    EXPECT_EQ(TreeBelow(tree_.root()), before);

    const auto exact =
        RunTidrak({"--projects", "--clean", "--dry-run", "--null", "work"}, tree_.root());
    // The same names in the same order; only the character that ends each one differs, so names
    // that contain a newline stay unambiguous.
    EXPECT_EQ(exact.out, Lines(EachOutputOnce(projects), "work/", '\0'));
}

TEST_F(ProjectTree, CleanRemovesExactlyTheOutputs) {
    const auto projects = InListOrder(Expected());
    // Measured before the cleaning, because afterwards there is nothing left for du to count.
    const auto disk = DiskSpaceOfAll(projects);
    const auto before = TreeBelow(tree_.root());
    const auto run = RunTidrak({"--projects", "--clean", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::to_string(projects.size()) + " projects cleaned, " +
                           FormatByteSize(disk) + " freed (" + std::to_string(disk) +
                           " bytes), 0 files could not be deleted\n");
    // Equality works in both directions: an output that survived and a source or decoy that
    // vanished both make it fail.
    EXPECT_EQ(TreeBelow(tree_.root()), WithoutOutputs(before, EachOutputOnce(projects)));
    // The link's target outside, and the link's own folder, stay.
    EXPECT_TRUE(tree_.Exists("elsewhere/keep.txt"));
    EXPECT_TRUE(tree_.Exists("elsewhere/target/.rustc_info.json"));

    // The manifests are still there, so the folders are still projects, but none has an output
    // left. That counts as nothing found, and it also shows that the first run did not turn a
    // decoy into an output.
    const auto again = RunTidrak({"--projects", "--clean", "work"}, tree_.root());
    EXPECT_EQ(again.status, ExitStatus::NothingFound);
    EXPECT_EQ(again.err, "0 projects cleaned, 0 B freed (0 bytes), 0 files could not be deleted\n");
}

TEST_F(ProjectTree, KindsChooseWhatIsCleaned) {
    const auto chosen = Only({"zig", "maven"});
    const auto disk = DiskSpaceOfAll(chosen);
    const auto before = TreeBelow(tree_.root());
    // Gives the option in both spellings and twice, and the kinds add up. Three projects are
    // expected for two kinds because "both" is a maven project as well; its target/ goes although
    // cargo was not asked for.
    const auto run =
        RunTidrak({"--projects", "--clean", "--kind=zig", "--kind", "maven", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.err, "3 projects cleaned, " + FormatByteSize(disk) + " freed (" +
                           std::to_string(disk) + " bytes), 0 files could not be deleted\n");
    EXPECT_EQ(TreeBelow(tree_.root()), WithoutOutputs(before, {"both/target/", "maven/target/",
                                                               "zig/.zig-cache/", "zig/zig-out/"}));
}

TEST_F(ProjectTree, TrashTakesEachOutputFolderAsOneEntry) {
    const std::string work = tree_.Path("work") + "/";
    // The trash lies beside work and not in it, so the walk does not come across what was moved
    // there. The refused path has no slash at its end, as the program asks for it.
    FolderTrash trash(tree_.MakeFolder("trash"), {work + "cargo/target"});
    auto taken = Only({"cargo", "cache", "vc"});
    // Takes out the project whose only output is refused. The path is compared as a whole, so
    // cargo/member stays in the list and its target/ must reach the trash although its parent's
    // does not.
    std::erase_if(taken, [](const Project& p) { return p.path == "cargo"; });
    const auto outputs = EachOutputOnce(taken);
    const auto disk = DiskSpaceOfAll(taken);
    const auto before = TreeBelow(tree_.root());
    // The dry run asks the trash as well and so foretells the refusal. Its "2 files" are what the
    // refused target/ holds, the tag and the app, not the number of entries that failed.
    const auto dryRun = RunTidrak({"--projects", "--clean", "--trash", "--dry-run",
                                   "--kind=cargo,cache,vc", tree_.Path("work")},
                                  "/", trash);
    EXPECT_EQ(dryRun.status, ExitStatus::SomeFailed);
    EXPECT_EQ(dryRun.out, Lines(outputs, work, '\n'));
    EXPECT_EQ(dryRun.err,
              "tidrak: " + work + "cargo/target: not moved to the trash, kept: no trash here\n" +
                  std::to_string(taken.size()) + " projects would be cleaned, " +
                  FormatByteSize(disk) + " would be moved to the trash (" + std::to_string(disk) +
                  " bytes), 2 files could not be moved to the trash\n");
    EXPECT_TRUE(trash.taken.empty());
    EXPECT_EQ(TreeBelow(tree_.root()), before);

    const auto run =
        RunTidrak({"--projects", "--clean", "--trash", "--kind=cargo,cache,vc", tree_.Path("work")},
                  "/", trash);
    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    std::vector<std::string> trashed;
    for (auto output : outputs) {
        if (output.back() == '/') {
            // The program prints folders with a slash at the end but hands them to the trash
            // without it. Each output is one entry, whatever it contains.
            output.pop_back();
        }
        trashed.push_back(work + output);
    }
    EXPECT_EQ(trash.taken, trashed);
    EXPECT_EQ(run.err, "tidrak: " + work +
                           "cargo/target: not moved to the trash, kept: no trash here\n" +
                           std::to_string(taken.size()) + " projects cleaned, " +
                           FormatByteSize(disk) + " moved to the trash (" + std::to_string(disk) +
                           " bytes), 2 files could not be moved to the trash\n");
    EXPECT_TRUE(tree_.Exists("work/cargo/target/debug/app"));
    auto after = TreeBelow(tree_.root());
    for (std::size_t i = 1; i <= trash.taken.size(); ++i) {
        // Removes what the trash received from the snapshot. The empty trash folder itself stays
        // in both snapshots, since it was made before the first was taken.
        std::erase_if(after, [&](const std::string& path) {
            return path.rfind("trash/" + std::to_string(i), 0) == 0;
        });
    }
    EXPECT_EQ(after, WithoutOutputs(before, outputs));
}

TEST_F(ProjectTree, AReadOnlyFileOfTheVisualCppRuleIsKept) {
    // Removing a file needs write permission on its folder and not on the file, so the system
    // would allow it. The expected refusal has to come from the program's own look at the file's
    // mode.
    tree_.SetMode("work/vc/Debug/main.obj", 0444);
    const auto disk = testing::DiskUsage({tree_.Path("work/vc/release/App.pdb")});
    const std::string figure = FormatByteSize(disk) + " would be freed (" + std::to_string(disk);
    const auto dryRun =
        RunTidrak({"--projects", "--clean", "--dry-run", "--kind=vc", "work"}, tree_.root());
    EXPECT_EQ(dryRun.status, ExitStatus::SomeFailed);
    EXPECT_EQ(dryRun.out, "work/vc/release/App.pdb\n");
    // No project counts as cleaned, because one of its files failed, yet the space of the other
    // file is still given as freed. The real run below has to report the same figures as this dry
    // run.
    EXPECT_EQ(dryRun.err,
              "tidrak: work/vc/Debug/main.obj: Permission denied\n"
              "0 projects would be cleaned, " +
                  figure + " bytes), 1 file could not be deleted\n");
    const auto run = RunTidrak({"--projects", "--clean", "--kind=vc", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    EXPECT_EQ(run.err,
              "tidrak: work/vc/Debug/main.obj: Permission denied\n"
              "0 projects cleaned, " +
                  FormatByteSize(disk) + " freed (" + std::to_string(disk) +
                  " bytes), 1 file could not be deleted\n");
    EXPECT_TRUE(tree_.Exists("work/vc/Debug/main.obj"));
    EXPECT_FALSE(tree_.Exists("work/vc/release/App.pdb"));
}

// Found, then swapped for a link to a folder elsewhere before the removal: nothing there goes.
TEST_F(ProjectTree, AnOutputSwappedForALinkAfterTheWalkIsKept) {
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(tree_.Path("work")));
    ASSERT_TRUE(root->isOpen());
    auto search = FindProjects(root, {4, tree_.Path("work")});
    std::vector<OutputToRemove> requests;
    // Takes the outputs as the walk recorded them, before anything is swapped. The paths are
    // compared exactly, so cargo/member does not add a third request.
    for (const auto& project : search.projects) {
        if (project.path == "cargo" || project.path == "node") {
            for (const auto& output : project.outputs) {
                requests.push_back({project.path, output});
            }
        }
    }
    ASSERT_EQ(requests.size(), 2u);
    fs::rename(tree_.Path("work/cargo/target"), tree_.Path("moved-target"));
    // The link leads to a folder that would pass the proof for a Cargo target, so proving it again
    // by content would not be enough to keep it.
    tree_.MakeSymlink("work/cargo/target", tree_.Path("elsewhere/target"));
    // The folder itself replaced: same name, another folder.
    fs::rename(tree_.Path("work/node/node_modules"), tree_.Path("moved-modules"));
    // Makes a real folder under the old name. It opens without an error, and only its identity can
    // show that it is not the one that was found.
    tree_.Write("work/node/node_modules/precious", "p");

    std::vector<RemovalFailure> failures;
    const auto tallies = RemoveOutputs(root, requests, 4, failures);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].path, "cargo/target");
    // Opening a link while refusing to follow it may fail with either code, depending on the flags
    // and the system, so both are accepted.
    EXPECT_TRUE(failures[0].error == ELOOP || failures[0].error == ENOTDIR) << failures[0].error;
    EXPECT_EQ(failures[1].path, "node/node_modules");
    EXPECT_EQ(failures[1].reason, "changed since it was found, kept");
    EXPECT_EQ(tallies[0].files + tallies[1].files, 0u);
    EXPECT_TRUE(tree_.Exists("elsewhere/target/.rustc_info.json"));
    EXPECT_TRUE(tree_.Exists("work/node/node_modules/precious"));
    // The folder that was really found has moved elsewhere in the tree and is left alone too: the
    // removal does not go looking for it.
    EXPECT_TRUE(tree_.Exists("moved-target/debug/app"));
}

TEST_F(ProjectTree, TheDirectoryItselfIsAProject) {
    // Kept in a variable because the two iterators below point into it.
    const auto projects = Expected();
    const auto cargo = std::find_if(projects.begin(), projects.end(),
                                    [](const Project& p) { return p.path == "cargo"; });
    const auto member = std::find_if(projects.begin(), projects.end(),
                                     [](const Project& p) { return p.path == "cargo/member"; });
    const auto run = RunTidrak({"--projects", "--kind=cargo", "work/cargo"}, tree_.root());
    // The directory is printed as it was given and the member below it, each with its own outputs.
    // The parent's target/ holds more than the member's 2 bytes, so it comes first.
    EXPECT_EQ(run.out, FormatByteSize(DiskSpace(*cargo)) + "\tcargo\t100 days\twork/cargo\n" +
                           FormatByteSize(DiskSpace(*member)) +
                           "\tcargo\t100 days\twork/cargo/member\n");
}

TEST_F(ProjectTree, NamesAreEscapedInTheListAndExactInJson) {
    tree_.Write("work/odd\tname\x1b/package.json");
    tree_.MakeFolder("work/odd\tname\x1b/node_modules");
    const auto list = RunTidrak({"--projects", "--kind=node", "work"}, tree_.root());
    EXPECT_THAT(list.out, HasSubstr("\tnode\t0 days\twork/odd\\x09name\\x1b\n"));
    const auto json = RunTidrak({"--projects", "--kind=node", "--json", "work"}, tree_.root());
    EXPECT_THAT(json.out, HasSubstr("\"path\":\"work/odd\\tname\\u001b\""));
}

// A tagged cache named as DIRECTORY: listed as DIRECTORY, emptied, the folder itself kept.
TEST(ProjectsCommandLine, ATaggedDirectoryIsEmptiedAndKept) {
    TemporaryFolder tree;
    tree.Write("cache/CACHEDIR.TAG", kTag);
    tree.Write("cache/ab/cdef", "12345");
    // What goes is what the folder holds, not the folder.
    const auto disk = testing::DiskUsage({tree.Path("cache/CACHEDIR.TAG"), tree.Path("cache/ab")});
    const auto list = RunTidrak({"--projects", "cache"}, tree.root());
    EXPECT_EQ(list.out, FormatByteSize(disk) + "\tcache\t0 days\tcache\n");
    const auto dryRun = RunTidrak({"--projects", "--clean", "--dry-run", "cache"}, tree.root());
    // The folder is printed under its own name, with a slash at the end, and not as the "./" that
    // the table uses for such a project.
    EXPECT_EQ(dryRun.out, "cache/\n");
    const auto clean = RunTidrak({"--projects", "--clean", "cache"}, tree.root());
    EXPECT_EQ(clean.status, ExitStatus::Cleaned) << clean.err;
    EXPECT_EQ(clean.err, "1 project cleaned, " + FormatByteSize(disk) + " freed (" +
                             std::to_string(disk) + " bytes), 0 files could not be deleted\n");
    EXPECT_EQ(tree.Names(), std::vector<std::string>{"cache"});
    // Even the tag goes, so the folder that is left is empty and no longer marked as a cache.
    EXPECT_TRUE(tree.Names("cache").empty());
}

// Into the trash too, the tagged cache named as DIRECTORY is emptied, each entry at its top
// one entry of the trash, and the folder stays.
TEST(ProjectsCommandLine, ATaggedDirectoryIsEmptiedIntoTheTrashAndKept) {
    TemporaryFolder tree;
    tree.Write("cache/CACHEDIR.TAG", kTag);
    tree.Write("cache/ab/cdef", "12345");
    FolderTrash trash(tree.MakeFolder("trash"));
    const auto disk = testing::DiskUsage({tree.Path("cache/CACHEDIR.TAG"), tree.Path("cache/ab")});
    const auto dryRun =
        RunTidrak({"--projects", "--clean", "--trash", "--dry-run", "cache"}, tree.root(), trash);
    EXPECT_EQ(dryRun.out, "cache/\n");
    const auto clean = RunTidrak({"--projects", "--clean", "--trash", "cache"}, tree.root(), trash);
    EXPECT_EQ(clean.status, ExitStatus::Cleaned) << clean.err;
    EXPECT_EQ(clean.err, "1 project cleaned, " + FormatByteSize(disk) + " moved to the trash (" +
                             std::to_string(disk) +
                             " bytes), 0 files could not be moved to the trash\n");
    // The order in which a folder's entries are read is not fixed, so they are sorted before the
    // comparison. Capital letters sort before small ones, which puts CACHEDIR.TAG ahead of ab.
    std::sort(trash.taken.begin(), trash.taken.end());
    EXPECT_EQ(trash.taken,
              (std::vector<std::string>{tree.Path("cache/CACHEDIR.TAG"), tree.Path("cache/ab")}));
    EXPECT_TRUE(tree.Names("cache").empty());
    EXPECT_EQ(tree.Names("trash").size(), 2u);
}

// A mount inside the tree: a project on it is not found, a mount point inside an output is
// neither sized nor entered by the cleaning, which reports it and keeps it, and the trash keeps
// the output that holds it. A bind mount of the same file system has the device number of the
// folder it is in: its mount ID tells it.
TEST(ProjectsAcrossMounts, NeverCrossesIntoAnother) {
    // The two cases need different evidence: a tmpfs has a device number of its own, while a bind
    // mount of the same file system shares the number of the folder around it.
    enum class Mounted { Tmpfs, BindOfTheSameFileSystem };
    for (const Mounted mounted : {Mounted::Tmpfs, Mounted::BindOfTheSameFileSystem}) {
        SCOPED_TRACE(mounted == Mounted::Tmpfs ? "tmpfs" : "bind mount");
        TemporaryFolder tree;
        tree.Write("work/mounted/.keep");
        tree.Write("work/node/package.json");
        tree.Write("work/node/node_modules/a.js", "aaaa");
        tree.MakeFolder("work/node/node_modules/mnt");
        // These folders are the sources of the bind mounts; the tmpfs round leaves them unused.
        // The one called beside is already a complete Node project, which must not be found where
        // it is mounted.
        tree.Write("source/inside/.keep");
        tree.Write("source/beside/package.json");
        tree.MakeFolder("source/beside/node_modules");
        // Declared after the tree, so the mounts are destroyed before it when a round ends, in
        // reverse order of declaration. The pointers keep each mount in place while the vectors
        // grow.
        std::vector<std::unique_ptr<velmora::testing::SmallFileSystem>> tmpfs;
        std::vector<std::unique_ptr<velmora::testing::BindMount>> binds;
        bool mountedBoth = true;
        for (const auto& [source, target] :
             {std::pair{"source/inside", "work/node/node_modules/mnt"},
              std::pair{"source/beside", "work/mounted"}}) {
            if (mounted == Mounted::Tmpfs) {
                tmpfs.push_back(std::make_unique<velmora::testing::SmallFileSystem>(
                    tree.Path(target), 1 << 20));
                mountedBoth = mountedBoth && tmpfs.back()->mounted();
            } else {
                binds.push_back(std::make_unique<velmora::testing::BindMount>(tree.Path(source),
                                                                              tree.Path(target)));
                mountedBoth = mountedBoth && binds.back()->mounted();
            }
        }
        // Checked after both attempts. Skipping returns from the whole test, so the second kind of
        // mount is not tried when the first cannot be made.
        if (!mountedBoth) {
            GTEST_SKIP() << "no tmpfs or bind mount can be made here (needs root)";
        }
        struct statx id {};
        // The call can succeed on a kernel that does not know the field, which then leaves the bit
        // out of stx_mask. Both the result and the mask have to be looked at before the ID can be
        // relied on.
        if (mounted == Mounted::BindOfTheSameFileSystem &&
            (statx(AT_FDCWD, tree.Path("work/mounted").c_str(), 0, STATX_MNT_ID, &id) != 0 ||
             (id.stx_mask & STATX_MNT_ID) == 0)) {
            GTEST_SKIP() << "this kernel gives no mount ID, which alone tells a bind mount";
        }
        // Written after mounting, so that the files land on the mounted file system and not in the
        // folder hidden beneath it.
        velmora::testing::WriteFile(tree.Path("work/node/node_modules/mnt/big"),
                                    std::string(5000, 'b'));
        velmora::testing::WriteFile(tree.Path("work/mounted/package.json"), "");
        // Accepts a folder that is already there: the bind mount brings its own node_modules,
        // while the tmpfs starts out empty.
        fs::create_directories(tree.Path("work/mounted/node_modules"));

        // The mount point is not counted (du, which tells a mount by its device only, would
        // count a bind mount's files): the output folder's own blocks and a.js's.
        struct stat outputFolder {};
        ASSERT_EQ(stat(tree.Path("work/node/node_modules").c_str(), &outputFolder), 0);
        const auto freed = testing::DiskUsage({tree.Path("work/node/node_modules/a.js")});
        // The listed figure includes the output folder's own blocks, which stat counts in units of
        // 512 bytes. The freed figure does not, because the folder cannot be removed while the
        // mount point is in it.
        const auto listed = freed + static_cast<std::uint64_t>(outputFolder.st_blocks) * 512;
        const auto list = RunTidrak({"--projects", "work"}, tree.root());
        EXPECT_EQ(list.out, FormatByteSize(listed) + "\tnode\t0 days\twork/node\n");

        FolderTrash trash(tree.MakeFolder("trash"));
        // Has to run before the plain cleaning. The trash takes an output as a whole or not at
        // all, so this run leaves everything in place for the next, which removes a.js.
        const auto trashed =
            RunTidrak({"--projects", "--clean", "--trash", "work"}, tree.root(), trash);
        EXPECT_EQ(trashed.status, ExitStatus::SomeFailed);
        EXPECT_EQ(trashed.err,
                  "tidrak: work/node/node_modules: not moved to the trash, kept: it holds a mount "
                  "point\n"
                  "0 projects cleaned, 0 B moved to the trash (0 bytes), 1 file could not be "
                  "moved to the trash\n");
        EXPECT_TRUE(trash.taken.empty());

        const auto clean = RunTidrak({"--projects", "--clean", "work"}, tree.root());
        EXPECT_EQ(clean.status, ExitStatus::SomeFailed);
        EXPECT_EQ(clean.err,
                  "tidrak: work/node/node_modules/mnt: a mount point, kept\n"
                  "0 projects cleaned, " +
                      FormatByteSize(freed) + " freed (" + std::to_string(freed) +
                      " bytes), 1 file could not be deleted\n");
        EXPECT_EQ(velmora::testing::ReadFile(tree.Path("work/node/node_modules/mnt/big")),
                  std::string(5000, 'b'));
        EXPECT_FALSE(velmora::testing::Exists(tree.Path("work/node/node_modules/a.js")));
    }
}

// The exact figure of a summary line: "... freed (4096 bytes), ...".
std::uint64_t FreedBytes(const std::string& summary) {
    // The first " (" opens the exact figure. Reading starts behind it and stops at the space
    // before "bytes", so "freed (4096 bytes)" gives 4096; a line without a bracket gives 0.
    const auto open = summary.find(" (");
    return open == std::string::npos ? 0 : std::stoull(summary.substr(open + 2));
}

std::string ReadOutput(const TemporaryFolder& tree, const std::string& name) {
    return velmora::testing::ReadFile(tree.Path(name));
}

// Folders an ordinary user may not read: reported, the walk and the cleaning go on, and what
// stays is the locked folder's.
TEST(ProjectsAsOrdinaryUser, AnUnreadableFolderIsReportedAndKept) {
    if (!velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "making folders of another user needs root";
    }
    TemporaryFolder tree;
    tree.Write("work/node/package.json");
    tree.Write("work/node/node_modules/b.js", "bb");
    tree.Write("work/node/node_modules/locked/a.js", "a");
    tree.Write("work/secret/package.json");
    tree.MakeFolder("work/secret/node_modules");
    tree.Write("work/cargo/Cargo.toml");  // its target/ cannot be opened for the proof
    tree.Write("work/cargo/target/CACHEDIR.TAG", kTag);
    for (const auto& path : TreeBelow(tree.root())) {
        // Gives everything to the user and group 65534, under which the program runs below. The
        // owner is changed on a link itself and not on its target.
        ASSERT_EQ(lchown(tree.Path(path).c_str(), 65534, 65534), 0);
    }
    // The walk above covers what is below the root but not the root itself, so it is opened here;
    // otherwise the other user might not get in at all.
    tree.SetMode("", 0755);
    for (const char* locked :
         {"work/cargo/target", "work/node/node_modules/locked", "work/secret"}) {
        // Comes after the loop that gave everything away and takes three folders back for root
        // with mode 0700, so the other user can see their names but not open them.
        ASSERT_EQ(lchown(tree.Path(locked).c_str(), 0, 0), 0);
        tree.SetMode(locked, 0700);
    }
    auto run = [&](std::vector<std::string> arguments) {
        velmora::testing::ProgramOptions options;
        options.arguments = std::move(arguments);
        options.asNobody = true;
        options.output = tree.Path("out");
        options.error = tree.Path("err");
        // Runs the built program as another user instead of calling it in this process, since
        // permission bits do not stop root and nothing would be refused.
        return velmora::testing::RunProgram(velmora::testing::BuiltProgram("tidrak"), options);
    };
    const std::string work = tree.Path("work");
    // What the user may not read is neither counted nor removed.
    const auto listed = testing::DiskUsage({tree.Path("work/node/node_modules")}) -
                        testing::DiskUsage({tree.Path("work/node/node_modules/locked")});
    const auto freed = testing::DiskUsage({tree.Path("work/node/node_modules/b.js")});
    // Folders that cannot be read are reported without making the list fail. The cargo project is
    // missing from it, since its target/ could not be proven.
    EXPECT_EQ(run({"--projects", work}), 0);
    EXPECT_EQ(ReadOutput(tree, "out"),
              FormatByteSize(listed) + "\tnode\t0 days\t" + work + "/node\n");
    EXPECT_EQ(ReadOutput(tree, "err"), "tidrak: " + work +
                                           "/cargo/target: Permission denied\n"
                                           "tidrak: " +
                                           work +
                                           "/node/node_modules/locked: Permission denied\n"
                                           "tidrak: " +
                                           work +
                                           "/secret: Permission denied\n"
                                           "1 project, " +
                                           FormatByteSize(listed) + " (" + std::to_string(listed) +
                                           " bytes) could be freed\n");
    // The cleaning does end with a failure status. Three folders are reported but one file is
    // counted, because only the locked folder inside an output is something that the cleaning
    // failed to remove.
    EXPECT_EQ(run({"--projects", "--clean", work}), 3);
    EXPECT_EQ(ReadOutput(tree, "err"), "tidrak: " + work +
                                           "/cargo/target: Permission denied\n"
                                           "tidrak: " +
                                           work +
                                           "/node/node_modules/locked: Permission denied\n"
                                           "tidrak: " +
                                           work +
                                           "/secret: Permission denied\n"
                                           "0 projects cleaned, " +
                                           FormatByteSize(freed) + " freed (" +
                                           std::to_string(freed) +
                                           " bytes), 1 file could not be deleted\n");
    EXPECT_FALSE(tree.Exists("work/node/node_modules/b.js"));
    EXPECT_TRUE(tree.Exists("work/node/node_modules/locked/a.js"));
}

TEST(ProjectsCommandLine, RefusesWhatDoesNotFit) {
    TemporaryFolder tree;
    const std::string& dir = tree.root();
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The edge cases are in the values: "node," has an empty name after its comma, and
    // 999999999999999 days fit into 64 bits, but the same time in seconds, about 8.6e19, does not.
    // Options that make no sense together are refused and not ignored.
    const Case cases[] = {
        {{"--projects"}, "tidrak: missing directory to look for projects in\n"},
        {{"--projects", dir, dir}, "tidrak: only one directory can be walked at a time\n"},
        {{"--projects", "--kind=rust", dir},
         "tidrak: unknown kind 'rust'; the kinds are: vc, builder, cargo, cmake, meson, node, "
         "python, jupyter, gradle, maven, sbt, dotnet, zig, stack, cabal, swift, cocoapods, "
         "composer, dart, elixir, dune, elm, terraform, pixi, platformio, unity, unreal, godot, "
         "latex, cache\n"},
        {{"--projects", "--kind=node,", dir}, "tidrak: unknown kind ''; the kinds are: "},
        {{"--projects", "--older-than=ten", dir},
         "tidrak: --older-than takes a whole number of days: 'ten'\n"},
        {{"--projects", "--older-than=-1", dir},
         "tidrak: --older-than takes a whole number of days: '-1'\n"},
        {{"--projects", "--older-than=999999999999999", dir},
         "tidrak: --older-than takes a whole number of days: '999999999999999'\n"},
        {{"--projects", "--json", "--clean", dir},
         "tidrak: --json goes with the list, not with --clean\n"},
        {{"--projects", "--dry-run", dir}, "tidrak: --dry-run goes with --projects --clean\n"},
        {{"--projects", "--trash", dir}, "tidrak: --trash goes with --projects --clean\n"},
        {{"--projects", "--clean", "--null", dir},
         "tidrak: --null goes with --dry-run, which lists the names\n"},
        {{"--projects", "--type=vc", dir},
         "tidrak: --type does not go with --projects, which finds each project's kind\n"},
        {{"--projects", "--delete-exe", dir},
         "tidrak: --delete-exe does not go with --projects, which finds each project's kind\n"},
        {{"--kind=node", dir}, "tidrak: --kind goes with --projects\n"},
        {{"--json", dir}, "tidrak: --json goes with --projects\n"},
        {{"--clean", dir}, "tidrak: --clean goes with --projects\n"},
        {{"--older-than=3", dir}, "tidrak: --older-than goes with --projects\n"},
        {{"--hidden", dir}, "tidrak: --hidden goes with --projects\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunTidrak(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        // Checks that the error begins with the message, so a row may stop early, as the one for
        // an empty kind does before the list of names.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_THAT(run.err, HasSubstr("Try 'tidrak --help'."));
        EXPECT_EQ(run.out, "");
    }
}

TEST(ProjectsCommandLine, AnUnreadableDirectoryIsAnError) {
    TemporaryFolder tree;
    tree.Write("file");
    for (const auto& [name, reason] :
         {std::pair{"missing", "No such file or directory"}, {"file", "Not a directory"}}) {
        const auto run = RunTidrak({"--projects", name}, tree.root());
        EXPECT_EQ(run.status, ExitStatus::UsageError);
        EXPECT_EQ(run.err, std::string("tidrak: ") + name + ": " + reason + "\n");
    }
    const auto empty = RunTidrak({"--projects", "--clean", "."}, tree.root());
    // A readable directory without a project is different from one that cannot be opened: it gives
    // the "nothing found" status and not a usage error.
    EXPECT_EQ(empty.status, ExitStatus::NothingFound);
}

// DIRECTORY is opened as the one-project run opens its project: a relative path longer than
// PATH_MAX is walked and cleaned like any other.
TEST(ProjectsCommandLine, ADirectoryBeyondPathMaxIsListedAndCleaned) {
    testing::DeepTree deep({"proj", "proj/node_modules", "proj/node_modules/lib"},
                           {"proj/package.json", "proj/node_modules/lib/index.js"});
    // Makes sure the path really is longer than the limit; with a shorter one the rest would pass
    // without testing anything.
    ASSERT_GT(deep.ProjectPath().size(), static_cast<std::size_t>(PATH_MAX));

    const auto listed = RunTidrak({"--projects", deep.ProjectRelative()}, deep.tree().root());
    EXPECT_EQ(listed.status, ExitStatus::Cleaned) << listed.err;

    const auto cleaned =
        RunTidrak({"--projects", "--clean", deep.ProjectRelative()}, deep.tree().root());
    EXPECT_EQ(cleaned.status, ExitStatus::Cleaned) << cleaned.err;
    // du cannot be handed a path this long: the list and the cleaning agree on the figure.
    const std::uint64_t freed = FreedBytes(cleaned.err);
    EXPECT_EQ(cleaned.err, "1 project cleaned, " + FormatByteSize(freed) + " freed (" +
                               std::to_string(freed) + " bytes), 0 files could not be deleted\n");
    EXPECT_EQ(listed.out,
              FormatByteSize(freed) + "\tnode\t0 days\t" + deep.ProjectRelative() + "\n");
    EXPECT_FALSE(deep.Exists("proj/node_modules"));
    EXPECT_TRUE(deep.Exists("proj/package.json"));
}

// A chain of `levels` folders named "d" below `top`, each made through the descriptor of the one
// above, with an empty file in each and `bottom` bytes in a file of the last; removed the same
// way, climbing through "..", so that no more than two descriptors are ever open.
class FolderChain {
  public:
    FolderChain(const std::string& top, int levels, const std::string& bottom) : top_(top) {
        int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The folder above is closed as soon as the next one is open, which keeps the count at
        // two. A step that fails leaves -1 in folder and ends the loop, and the check on the write
        // below then reports it.
        for (int level = 0; level < levels && folder >= 0; ++level) {
            close(openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            mkdirat(folder, "d", 0755);
            const int below = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(folder);
            folder = below;
        }
        // The last folder gets this file instead of an "f" and has no "d" below it, which is how
        // the destructor knows that it has reached the end.
        const int file = openat(folder, "bottom.js", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_EQ(write(file, bottom.data(), bottom.size()), static_cast<ssize_t>(bottom.size()));
        close(file);
        close(folder);
    }
    ~FolderChain() {
        // If the program has already removed the chain, this open fails, both loops are skipped
        // and nothing is left to do.
        int folder = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (folder >= 0) {  // down to the last folder
            const int below = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (below < 0) {
                break;
            }
            close(folder);
            folder = below;
        }
        while (folder >= 0) {  // and up again, removing on the way
            // Errors are ignored on purpose: the last folder has no "f" and the others have no
            // bottom.js. The "d" can be removed because the previous round, one level further
            // down, has just emptied it.
            unlinkat(folder, "f", 0);
            unlinkat(folder, "bottom.js", 0);
            unlinkat(folder, "d", AT_REMOVEDIR);
            struct stat status {};
            // The top is recognised by device and inode, as ".." gives no name to compare. Without
            // this stop the climb would go on into the folders above it. The top folder itself is
            // emptied but not removed.
            const bool top = fstat(folder, &status) == 0 && IsTop(status);
            const int up = top ? -1 : openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(folder);
            folder = up;
        }
    }
    // The object owns the folders on disk; the destructor of a copy would remove them while the
    // other still relied on them.
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

  private:
    bool IsTop(const struct stat& status) const {
        struct stat top {};
        return stat(top_.c_str(), &top) == 0 && IsSameFile(status, top.st_dev, top.st_ino);
    }
    std::string top_;
};

// The command line in a child process whose open-file limit is `limit`, the soft one and the
// hard one, so that the run cannot raise it. Its output and error come back through files.
velmora::testing::ConsoleRun<int> RunUnderOpenFileLimit(rlim_t limit,
                                                        std::vector<std::string> arguments,
                                                        const TemporaryFolder& tree) {
    const std::string out = tree.Path("out.txt");
    const std::string err = tree.Path("err.txt");
    // Text still waiting in the output buffers would be copied into the child by fork and could
    // then be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit bounds { limit, limit };
        if (setrlimit(RLIMIT_NOFILE, &bounds) != 0) {
            // A status of its own, so that a limit that could not be set is not mistaken for a
            // result of the program.
            _exit(126);
        }
        const auto run = RunTidrak(std::move(arguments), tree.root());
        velmora::testing::WriteFile(out, run.out);
        velmora::testing::WriteFile(err, run.err);
        // Ends the child on the spot. If it returned into the test, it would run the destructors
        // of the parent's objects and could remove the tree that the parent still needs.
        _exit(static_cast<int>(run.status));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which none of the expected statuses equals. The two
    // files lie beside work, so they are not part of what is walked.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, velmora::testing::ReadFile(out),
            velmora::testing::ReadFile(err)};
}

// As rm -rf --one-file-system cleans it: no folder of the output is held open while the ones
// below it are emptied.
TEST(ProjectsCommandLine, AnOutputDeeperThanTheOpenFileLimitIsCleaned) {
    TemporaryFolder tree;
    tree.Write("work/node/package.json");
    // 2000 levels against a limit of 256 open files: a walk that held one descriptor for each
    // level would fail long before the bottom. The chain is declared after the tree and so is
    // taken down before it.
    const FolderChain chain(tree.MakeFolder("work/node/node_modules"), 2000, "x");

    const auto disk = testing::DiskUsage({tree.Path("work/node/node_modules")});

    // Each run gets a child of its own, as a lowered hard limit could not be raised again in the
    // test process.
    const auto listed = RunUnderOpenFileLimit(256, {"--projects", "work"}, tree);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, FormatByteSize(disk) + "\tnode\t0 days\twork/node\n");
    const auto dryRun =
        RunUnderOpenFileLimit(256, {"--projects", "--clean", "--dry-run", "work"}, tree);
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(dryRun.out, "work/node/node_modules/\n");
    EXPECT_EQ(dryRun.err, "1 project would be cleaned, " + FormatByteSize(disk) +
                              " would be freed (" + std::to_string(disk) +
                              " bytes), 0 files could not be deleted\n");
    const auto cleaned = RunUnderOpenFileLimit(256, {"--projects", "--clean", "work"}, tree);
    EXPECT_EQ(cleaned.status, 0) << cleaned.err;
    EXPECT_EQ(cleaned.err, "1 project cleaned, " + FormatByteSize(disk) + " freed (" +
                               std::to_string(disk) + " bytes), 0 files could not be deleted\n");
    EXPECT_FALSE(tree.Exists("work/node/node_modules"));
    EXPECT_TRUE(tree.Exists("work/node/package.json"));
}

// Sparse files of 8 EiB each on a file system that takes them: their sizes stay at the largest
// count and say they are past it instead of wrapping round to a small number; what they hold on
// disk, which every "freed" figure gives, is what du counts.
TEST(ProjectsAcrossFileSystems, SizesPastTwoToTheSixtyFourSaturate) {
    TemporaryFolder tree;
    tree.MakeFolder("work");
    // Limited to 1 MiB, which is enough because the files below have a huge size but hold no data.
    velmora::testing::SmallFileSystem sparse(tree.Path("work"), 1 << 20);
    if (!sparse.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    tree.Write("work/node/package.json");
    for (const char* file :
         {"work/node/node_modules/a.js", "work/node/node_modules/b.js",
          "work/node/node_modules/c.js", "work/proj/a.obj", "work/proj/b.obj", "work/proj/c.obj"}) {
        // Three files are needed to pass the limit: each is 2^63 - 1 bytes long, so two make 2^64
        // - 2, which still fits into 64 bits, and only the third goes beyond it.
        ASSERT_EQ(truncate(tree.Write(file).c_str(), INT64_MAX), 0) << file;
    }
    const auto modules = testing::DiskUsage({tree.Path("work/node/node_modules")});
    const auto objects = testing::DiskUsage(
        {tree.Path("work/proj/a.obj"), tree.Path("work/proj/b.obj"), tree.Path("work/proj/c.obj")});

    const auto listed = RunTidrak({"--projects", "work"}, tree.root());
    EXPECT_EQ(listed.out, FormatByteSize(modules) + "\tnode\t0 days\twork/node\n");
    EXPECT_EQ(listed.err, "1 project, " + SizeAndBytes(modules) + " could be freed\n");
    const auto json = RunTidrak({"--projects", "--json", "work"}, tree.root());
    // 18446744073709551615 is 2^64 - 1, the largest count, where the sum has to stop. The disk
    // space next to it is an ordinary small figure and must not be affected.
    EXPECT_THAT(json.out, HasSubstr("\"bytes\":18446744073709551615,\"disk_bytes\":" +
                                    std::to_string(modules) + ",\"files\":3,"));
    // The run on a single project adds up its files on a path of its own, so it is checked too.
    // The folder has no marker, which is why the --projects runs count one project and not two.
    const auto oneProject = RunTidrak({"--dry-run", "--type=c", "work/proj"}, tree.root());
    EXPECT_THAT(oneProject.err,
                ::testing::EndsWith("3 files would be deleted, " + FormatByteSize(objects) +
                                    " would be freed (" + std::to_string(objects) +
                                    " bytes), 0 files could not be deleted\n"));
    const auto cleaned = RunTidrak({"--projects", "--clean", "work"}, tree.root());
    EXPECT_EQ(cleaned.err, "1 project cleaned, " + FormatByteSize(modules) + " freed (" +
                               std::to_string(modules) + " bytes), 0 files could not be deleted\n");
}

// What the list and the cleaning say could be (and was) freed is what du counts of the same
// outputs: a sparse file by its blocks, a file with several names once, the folders' own
// blocks with them.
TEST(ProjectsCommandLine, DiskSpaceIsWhatDuCounts) {
    TemporaryFolder tree;
    tree.Write("work/app/package.json");
    tree.Write("work/app/node_modules/dense.js", std::string(100000, 'd'));
    const auto holes = tree.Write("work/app/node_modules/lib/holes.bin");
    ASSERT_EQ(truncate(holes.c_str(), 1 << 30), 0);  // 1 GiB, one block written at its end
    {
        const int fd = open(holes.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Writing the last byte leaves the length at 1 GiB and gives the file its only data, so
        // its length and its blocks are as far apart as possible.
        EXPECT_EQ(pwrite(fd, "e", 1, (1 << 30) - 1), 1);
        close(fd);
    }
    // The second name lies in another folder of the same output. It must add nothing to the bytes
    // or to the disk space.
    fs::create_hard_link(tree.Path("work/app/node_modules/dense.js"),
                         tree.Path("work/app/node_modules/lib/again.js"));
    tree.Write("work/lib/Cargo.toml");
    tree.Write("work/lib/target/CACHEDIR.TAG", kTag);
    tree.Write("work/lib/target/debug/a.rlib", std::string(9000, 'r'));
    const auto modules = testing::DiskUsage({tree.Path("work/app/node_modules")});
    const auto target = testing::DiskUsage({tree.Path("work/lib/target")});
    // On a file system without sparse files the two figures would be about equal and the checks
    // below would show nothing, so the test stops at this point.
    ASSERT_LT(modules, 1u << 20) << "the sparse file holds few blocks";

    const auto json = RunTidrak({"--projects", "--json", "work"}, tree.root());
    // The length of the sparse file and the dense one once: 1073741824 + 100000 = 1073841824
    // bytes, whereas the disk space follows the blocks.
    EXPECT_THAT(json.out, HasSubstr("\"bytes\":" + std::to_string((1 << 30) + 100000) +
                                    ",\"disk_bytes\":" + std::to_string(modules) + ","));
    EXPECT_THAT(json.out, HasSubstr("\"disk_bytes\":" + std::to_string(target) + ","));
    const auto listed = RunTidrak({"--projects", "work"}, tree.root());
    // The two outputs share no file, so their separate figures can simply be added. The list, the
    // dry run and the cleaning all have to name this same sum.
    EXPECT_EQ(listed.err, "2 projects, " + SizeAndBytes(modules + target) + " could be freed\n");
    const auto dryRun = RunTidrak({"--projects", "--clean", "--dry-run", "work"}, tree.root());
    EXPECT_EQ(dryRun.err, "2 projects would be cleaned, " + FormatByteSize(modules + target) +
                              " would be freed (" + std::to_string(modules + target) +
                              " bytes), 0 files could not be deleted\n");
    const auto cleaned = RunTidrak({"--projects", "--clean", "work"}, tree.root());
    EXPECT_EQ(cleaned.err, "2 projects cleaned, " + FormatByteSize(modules + target) + " freed (" +
                               std::to_string(modules + target) +
                               " bytes), 0 files could not be deleted\n");
    EXPECT_FALSE(tree.Exists("work/app/node_modules"));
    EXPECT_FALSE(tree.Exists("work/lib/target"));
}

}  // namespace
}  // namespace tidrak
