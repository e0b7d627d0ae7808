// Git's tracked state against real repositories, made by the git program in the test (and only
// here): a monorepo that commits one package's node_modules and ignores another's, a submodule,
// a repository nested without being one, a linked worktree, and indexes spoilt in the ways a
// reader meets.
#include "tidrak/tree/git_tracking.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "git_program.h"
#include "velmora/testing/named_cases.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using testing::Git;
using velmora::testing::CaseName;
using velmora::testing::PrintTo;

namespace fs = std::filesystem;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;
using velmora::testing::WriteFile;

// One tree of repositories for every question below, made once.
class GitTree : public ::testing::Test {
  protected:
    // GoogleTest calls this once for each suite that inherits it, so the GitTree tests and the
    // GitQuestion cases each get a tree built by their own call, held in the same static tree_.
    // Make takes the tree as a parameter and returns void because the ASSERT in GIT_OK leaves the
    // function it stands in. The first git command that fails therefore skips the remaining steps.
    static void SetUpTestSuite() {
        tree_ = std::make_unique<TemporaryFolder>();
        Make(*tree_);
    }
    // Destroys the folder object when the suite ends; otherwise the static pointer would hold it
    // until the program exits.
    static void TearDownTestSuite() { tree_.reset(); }

    // An empty name gives the root itself. The tests that expect no work tree must therefore check
    // for an empty workTree before calling this, or they would expect the root.
    static std::string Path(const std::string& relative) {
        return relative.empty() ? tree_->root() : tree_->Path(relative);
    }

    // The order of the steps matters. The lib repository needs its commit before mono can clone it
    // as a submodule, and mono needs its submodule commit before the worktree is added, since the
    // worktree checks out what HEAD holds at that moment.
    static void Make(const TemporaryFolder& tree) {
        // A package library with committed node_modules, for a submodule.
        tree.Write("lib/package.json", "{}");
        tree.Write("lib/node_modules/left-pad/index.js", "module.exports = 1;");
        // The ignore rule makes "add ." pass over build, so lib has one folder with index entries
        // below it and one without.
        tree.Write("lib/.gitignore", "build/\n");
        tree.Write("lib/build/out.js", "built");
        GIT_OK(tree.Path("lib"), {"init", "-q"});
        GIT_OK(tree.Path("lib"), {"add", "."});
        GIT_OK(tree.Path("lib"), {"commit", "-q", "-m", "lib"});

        // The monorepo: a GitHub Action that commits its node_modules, a web package that
        // ignores its own.
        tree.Write("mono/tools/action/package.json", "{}");
        tree.Write("mono/tools/action/node_modules/dep/index.js", "exports.x = 1;");
        tree.Write("mono/tools/action/node_modules/dep/lib/a.js", "a");
        // A comparison of "mono/tools/action/node_mod" with the start of index entries, without
        // asking for a slash after it, would match node_modules/dep/index.js and wrongly call this
        // empty folder tracked.
        tree.MakeFolder("mono/tools/action/node_mod");  // a name the tracked one begins with
        tree.Write("mono/web/package.json", "{}");
        tree.Write("mono/web/.gitignore", "node_modules/\n");
        tree.Write("mono/web/node_modules/react/index.js", "react");
        tree.Write("mono/web/dist/app.js", "not ignored, never added");
        tree.Write("mono/web/vendor/lib.js", "committed, then taken out of the index");
        tree.Write("mono/.gitignore", "nested/\n");
        GIT_OK(tree.Path("mono"), {"init", "-q"});
        // The paths are named one by one so that web/dist stays out of the index although no
        // ignore rule covers it. That separates "never added" from "ignored", and both must be
        // answered Untracked.
        GIT_OK(tree.Path("mono"),
               {"add", "tools", "web/package.json", "web/.gitignore", "web/vendor", ".gitignore"});
        GIT_OK(tree.Path("mono"), {"commit", "-q", "-m", "mono"});
        // With --cached only the index entry goes and the file stays on disk. The folder can still
        // be asked about, but no entry lies below it.
        GIT_OK(tree.Path("mono"), {"rm", "-q", "--cached", "web/vendor/lib.js"});
        tree.Write("mono/staged/node_modules/s.js", "added, never committed");
        GIT_OK(tree.Path("mono"), {"add", "staged"});
        // The submodule is cloned from a local path, which current git refuses by default; the
        // protocol.file.allow setting that Git passes is what lets this succeed.
        GIT_OK(tree.Path("mono"), {"submodule", "add", "-q", tree.Path("lib"), "third/lib"});
        GIT_OK(tree.Path("mono"), {"commit", "-q", "-m", "submodule"});
        // The clone holds only committed files, so lib's ignored build folder did not come with it
        // and is made here again.
        tree.Write("mono/third/lib/build/out.js", "built");

        // A repository of its own inside, which the monorepo ignores.
        tree.Write("mono/nested/node_modules/n.js", "n");
        // The parent's index has nothing below nested, so a Tracked answer for its node_modules
        // can only come from this inner repository.
        GIT_OK(tree.Path("mono/nested"), {"init", "-q"});
        GIT_OK(tree.Path("mono/nested"), {"add", "."});
        GIT_OK(tree.Path("mono/nested"), {"commit", "-q", "-m", "nested"});

        // A linked worktree of the monorepo (a .git file), with an ignored node_modules.
        GIT_OK(tree.Path("mono"), {"worktree", "add", "-q", tree.Path("wt")});
        // Written after the checkout, which brings web/.gitignore but no ignored files. The
        // checkout also leaves third/lib as an empty folder, because adding a worktree does not
        // fill in submodules.
        tree.Write("wt/web/node_modules/react/index.js", "react");

        tree.Write("plain/node_modules/x.js", "in no repository");
        tree.MakeSymlink("link-to-action", tree.Path("mono/tools/action"));
        // The link lies in mono and its target in lib. The expected work tree is lib: the folder
        // the path leads to decides, not the place where the link stands.
        tree.MakeSymlink("mono/web/lib-link", tree.Path("lib"));  // into another repository
    }

    // Null outside a suite's set-up and tear-down, so Path may be called only while a test of such
    // a suite runs.
    static std::unique_ptr<TemporaryFolder> tree_;
};

std::unique_ptr<TemporaryFolder> GitTree::tree_;

// The paths are relative because the table is initialised before main, when no temporary tree
// exists; the tests turn them into full paths with Path. An empty workTree means that no work tree
// is expected.
struct Question {
    const char* name;
    std::string folder;  // below the tree
    GitState state;
    std::string workTree;  // below the tree
};

// clang-format off
const Question kQuestions[] = {
    {"CommittedNodeModules", "mono/tools/action/node_modules", GitState::Tracked, "mono"},
    {"FolderInsideCommittedOne", "mono/tools/action/node_modules/dep/lib", GitState::Tracked, "mono"},
    {"IgnoredNodeModules", "mono/web/node_modules", GitState::Untracked, "mono"},
    {"NeverAddedFolder", "mono/web/dist", GitState::Untracked, "mono"},
    {"SiblingWhoseNameIsAPrefix", "mono/tools/action/node_mod", GitState::Untracked, "mono"},
    {"StagedNotCommitted", "mono/staged/node_modules", GitState::Tracked, "mono"},
    {"TakenOutOfTheIndex", "mono/web/vendor", GitState::Untracked, "mono"},
    {"WorkTreeItself", "mono", GitState::Tracked, "mono"},
    {"SubmoduleFolderInTheParent", "mono/third/lib", GitState::Tracked, "mono/third/lib"},
    {"CommittedInTheSubmodule", "mono/third/lib/node_modules", GitState::Tracked, "mono/third/lib"},
    {"IgnoredInTheSubmodule", "mono/third/lib/build", GitState::Untracked, "mono/third/lib"},
    {"CommittedInANestedRepository", "mono/nested/node_modules", GitState::Tracked, "mono/nested"},
    {"CommittedInALinkedWorktree", "wt/tools/action/node_modules", GitState::Tracked, "wt"},
    {"IgnoredInALinkedWorktree", "wt/web/node_modules", GitState::Untracked, "wt"},
    // The worktree's submodule is not checked out: its empty folder is the index's entry.
    {"SubmoduleNotCheckedOut", "wt/third/lib", GitState::Tracked, "wt"},
    {"ThroughALink", "link-to-action/node_modules", GitState::Tracked, "mono"},
    {"DotDotAfterALink", "link-to-action/../action/node_modules", GitState::Tracked, "mono"},
    {"LinkIntoAnotherRepository", "mono/web/lib-link/node_modules", GitState::Tracked, "lib"},
    {"LinkIntoAnotherRepositoryIgnored", "mono/web/lib-link/build", GitState::Untracked, "lib"},
    {"InNoRepository", "plain/node_modules", GitState::NotInWorkTree, ""},
    {"CommittedFile", "mono/tools/action/node_modules/dep/index.js", GitState::Tracked, "mono"},
    {"FileNeverAdded", "mono/web/dist/app.js", GitState::Untracked, "mono"},
    {"FileTakenOutOfTheIndex", "mono/web/vendor/lib.js", GitState::Untracked, "mono"},
    {"FileInTheSubmodule", "mono/third/lib/node_modules/left-pad/index.js", GitState::Tracked,
     "mono/third/lib"},
    {"FileInNoRepository", "plain/node_modules/x.js", GitState::NotInWorkTree, ""},
};
// clang-format on

class GitQuestion : public GitTree, public ::testing::WithParamInterface<Question> {};

// Each case starts with a GitTracking that has answered nothing yet. For
// "mono/nested/node_modules" the answer must name mono/nested, though mono is also a repository
// further up.
TEST_P(GitQuestion, IsAnsweredByTheNearestIndex) {
    const Question& question = GetParam();
    GitTracking git;
    const GitAnswer answer = git.TracksAnythingIn(Path(question.folder));
    EXPECT_EQ(answer.state, question.state) << answer.reason;
    EXPECT_EQ(answer.workTree, question.workTree.empty() ? "" : Path(question.workTree));
    // The table has no CannotTell case, so the reason must be empty for each row, including those
    // outside any repository.
    EXPECT_EQ(answer.reason, "");
}

INSTANTIATE_TEST_SUITE_P(Folders, GitQuestion, ::testing::ValuesIn(kQuestions), CaseName);

// Every question of the table through one GitTracking, in the order given and backwards: the
// folders remembered on the way up answer as a first question does.
TEST_F(GitTree, OneTrackingAnswersEveryFolderAsAFreshOneDoes) {
    GitTracking git;
    // The second round asks the same object again, so folders seen in the first round are asked
    // about once more and in another sequence.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(kQuestions); ++i) {
            // With 25 questions, round 1 turns i = 0 into 24 and i = 24 into 0. A folder such as
            // dep/lib is then asked about before the node_modules above it.
            const Question& question = kQuestions[round == 0 ? i : std::size(kQuestions) - 1 - i];
            const GitAnswer answer = git.TracksAnythingIn(Path(question.folder));
            EXPECT_EQ(answer.state, question.state) << question.name;
            EXPECT_EQ(answer.workTree, question.workTree.empty() ? "" : Path(question.workTree))
                << question.name;
        }
    }
}

TEST_F(GitTree, ARelativePathIsTakenFromTheCurrentFolder) {
    // The current folder belongs to the whole process. It is put back as soon as both answers are
    // in, so that later tests do not start inside mono/web.
    const auto previous = fs::current_path();
    fs::current_path(Path("mono/web"));
    GitTracking git;
    const GitAnswer ignored = git.TracksAnythingIn("node_modules");
    // From mono/web this leads up to mono and down into tools/action/node_modules, so both the
    // leading dot and the step up have to be resolved.
    const GitAnswer tracked = git.TracksAnythingIn("./../tools/action/node_modules");
    fs::current_path(previous);
    EXPECT_EQ(ignored.state, GitState::Untracked);
    EXPECT_EQ(tracked.state, GitState::Tracked);
    EXPECT_EQ(tracked.workTree, Path("mono"));
}

TEST_F(GitTree, AFolderThatIsNotThereCannotTell) {
    GitTracking git;
    // The missing folder would lie inside mono, yet the answer is not Untracked: a path that
    // cannot be looked at says nothing about the index. The reason is the path followed by the
    // system's error text.
    const GitAnswer answer = git.TracksAnythingIn(Path("mono/gone"));
    EXPECT_EQ(answer.state, GitState::CannotTell);
    EXPECT_EQ(answer.reason, Path("mono/gone") + ": No such file or directory");
}

TEST_F(GitTree, WithoutLibgit2ARepositoryCannotTellAndNoneIsStillKnown) {
    // The argument replaces the library's name with one that cannot be loaded. Finding a
    // repository does not depend on the library, so only questions that need an index fail.
    GitTracking git("libgit2-that-is-not-there.so.0");
    const GitAnswer inside = git.TracksAnythingIn(Path("mono/web/node_modules"));
    EXPECT_EQ(inside.state, GitState::CannotTell);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(inside.reason.rfind("git's index cannot be read: ", 0), 0u) << inside.reason;
    EXPECT_EQ(git.TracksAnythingIn(Path("plain/node_modules")).state, GitState::NotInWorkTree);
}

// A folder deeper than PATH_MAX is looked at one component at a time: outside any repository
// it is in none; inside one, the index (of a work tree with a short path) answers for it.
TEST(GitDeepFolders, BeyondPathMaxAreAnswered) {
    TemporaryFolder tree;
    tree.MakeFolder("plain");
    tree.Write("repo/x.js", "x");
    GIT_OK(tree.Path("repo"), {"init", "-q"});
    GIT_OK(tree.Path("repo"), {"add", "."});
    for (const char* top : {"plain", "repo"}) {
        std::string path = tree.Path(top);
        // The folders are made and opened relative to a descriptor, because the system refuses a
        // path longer than PATH_MAX. The string in path grows alongside and is used only for the
        // question.
        int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Each level adds 251 characters with its slash, so 20 levels add 5020, more than Linux's
        // PATH_MAX of 4096, while a single name stays below the limit of 255.
        const std::string component(250, 'd');
        for (int level = 0; level < 20; ++level) {
            ASSERT_EQ(mkdirat(folder, component.c_str(), 0755), 0);
            const int next = openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(folder);
            folder = next;
            path += "/" + component;
        }
        close(folder);
        ASSERT_GT(path.size(), static_cast<std::size_t>(PATH_MAX));
        GitTracking git;
        const GitAnswer answer = git.TracksAnythingIn(path);
        // The index of repo holds only x.js and git records no empty folders, so nothing lies
        // below the deep path there and the answer is Untracked.
        EXPECT_EQ(answer.state,
                  std::string(top) == "plain" ? GitState::NotInWorkTree : GitState::Untracked)
            << top << ": " << answer.reason;
    }
}

// ---- Indexes that cannot be read

enum class Spoilt {
    Garbage,
    Truncated,
    UnknownVersion,
    WrongChecksum,
    NotARepository,
    WorkTreeElsewhere,
};

// The text in said is searched for anywhere in the reason, because the path of the .git folder
// comes before it.
struct SpoiltCase {
    const char* name;
    Spoilt spoilt;
    const char* said;  // in libgit2's reason
};

const SpoiltCase kSpoilt[] = {
    {"Garbage", Spoilt::Garbage, "incorrect header signature"},
    {"Truncated", Spoilt::Truncated, "invalid data in index"},
    {"UnknownVersion", Spoilt::UnknownVersion, "incorrect header version"},
    {"WrongChecksum", Spoilt::WrongChecksum, "checksum does not match"},
    {"GitFolderThatIsNoRepository", Spoilt::NotARepository, "could not find repository"},
    {"WorkTreeConfiguredElsewhere", Spoilt::WorkTreeElsewhere, "its work tree is elsewhere"},
};

class SpoiltIndex : public ::testing::TestWithParam<SpoiltCase> {};

// Damages the index of repo, or the repository around it, in one chosen way. Cases that change
// bytes leave the switch and are written back at the end; the last two return early because they
// do not edit the index.
void Spoil(const TemporaryFolder& tree, Spoilt spoilt) {
    const std::string index = tree.Path("repo/.git/index");
    std::string bytes = ReadFile(index);
    // These two checks make the edits below meaningful: the file is a real index, and half of it
    // still holds more than the 12-byte header.
    ASSERT_GT(bytes.size(), 40u);
    ASSERT_EQ(bytes.substr(0, 4), "DIRC");
    switch (spoilt) {
        case Spoilt::Garbage:
            // The length stays the same, so the reader has to object to the content and not to the
            // size.
            bytes = std::string(bytes.size(), 'x');
            break;
        case Spoilt::Truncated:
            // At least 20 bytes remain, so signature and version are still intact and the failure
            // comes from what follows them.
            bytes.resize(bytes.size() / 2);
            break;
        case Spoilt::UnknownVersion:
            // Byte 7 is the lowest of the four version bytes. The checksum no longer fits either,
            // but the expected message is the one about the version.
            bytes[7] = 9;  // the version, big-endian, after the signature
            break;
        case Spoilt::WrongChecksum:
            // XOR with a non-zero value changes the byte whatever it was. The last byte belongs to
            // the checksum at the end of the file, so the entries stay as they were.
            bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
            break;
        case Spoilt::NotARepository:
            fs::remove_all(tree.Path("repo/.git"));
            // An empty .git folder is still found on the way up, and then turns out to be no
            // repository. Returning here also keeps the old index from being written back into it.
            tree.MakeFolder("repo/.git");
            return;
        case Spoilt::WorkTreeElsewhere:
            // The index stays valid; only the configuration now says that it describes the files
            // of another folder.
            GIT_OK(tree.Path("repo"), {"config", "core.worktree", tree.Path("good")});
            return;
    }
    WriteFile(index, bytes);
}

TEST_P(SpoiltIndex, CannotTellAndOtherRepositoriesStillAnswer) {
    TemporaryFolder tree;
    // Both repositories are made alike, so the difference between their answers comes from Spoil
    // alone.
    for (const char* repository : {"repo", "good"}) {
        tree.Write(std::string(repository) + "/node_modules/x.js", "x");
        GIT_OK(tree.Path(repository), {"init", "-q"});
        GIT_OK(tree.Path(repository), {"add", "."});
        GIT_OK(tree.Path(repository), {"commit", "-q", "-m", "x"});
    }
    Spoil(tree, GetParam().spoilt);
    GitTracking git;

    const GitAnswer spoilt = git.TracksAnythingIn(tree.Path("repo/node_modules"));
    EXPECT_EQ(spoilt.state, GitState::CannotTell);
    // The work tree is reported even though its index could not be used, and the reason begins
    // with the path of its .git folder.
    EXPECT_EQ(spoilt.workTree, tree.Path("repo"));
    EXPECT_EQ(spoilt.reason.rfind(tree.Path("repo/.git") + ": ", 0), 0u) << spoilt.reason;
    EXPECT_NE(spoilt.reason.find(GetParam().said), std::string::npos) << spoilt.reason;
    // Asked through the same GitTracking, to show that one failure does not carry over to another
    // repository.
    EXPECT_EQ(git.TracksAnythingIn(tree.Path("good/node_modules")).state, GitState::Tracked);
}

INSTANTIATE_TEST_SUITE_P(Indexes, SpoiltIndex, ::testing::ValuesIn(kSpoilt), CaseName);

// The index is read once: a later change to it is not seen by the same GitTracking.
TEST(GitIndexRead, OnceForEachRepository) {
    TemporaryFolder tree;
    // Two separate folders are needed: asking about a twice could be answered from what is
    // remembered of that folder, while b still needs the index.
    tree.Write("repo/a/node_modules/x.js", "x");
    tree.Write("repo/b/node_modules/y.js", "y");
    GIT_OK(tree.Path("repo"), {"init", "-q"});
    GIT_OK(tree.Path("repo"), {"add", "a", "b"});
    GitTracking git;
    EXPECT_EQ(git.TracksAnythingIn(tree.Path("repo/a/node_modules")).state, GitState::Tracked);
    WriteFile(tree.Path("repo/.git/index"), "spoilt after the first question");
    EXPECT_EQ(git.TracksAnythingIn(tree.Path("repo/b/node_modules")).state, GitState::Tracked);
    GitTracking fresh;
    // A new object fails on the same file, which proves that the overwritten index is unreadable
    // and that the answer before it came from memory.
    EXPECT_EQ(fresh.TracksAnythingIn(tree.Path("repo/b/node_modules")).state, GitState::CannotTell);
}

// A repository of another user is read: only its index and configuration are.
TEST(GitIndexRead, ARepositoryOfAnotherUserIsRead) {
    // An ordinary user may not give files to another user, so the test is skipped unless it runs
    // as root.
    if (!velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "making files of another user needs root";
    }
    TemporaryFolder tree;
    tree.Write("repo/node_modules/x.js", "x");
    GIT_OK(tree.Path("repo"), {"init", "-q"});
    GIT_OK(tree.Path("repo"), {"add", "."});
    // The owner changes only after the git commands, since git by default refuses a repository
    // owned by someone else. lchown changes a link itself and not its target.
    for (const auto& entry : fs::recursive_directory_iterator(tree.Path("repo"))) {
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    // The iterator visits what is below the folder but not the folder itself, so its owner is
    // changed separately.
    ASSERT_EQ(lchown(tree.Path("repo").c_str(), 65534, 65534), 0);
    GitTracking git;
    const GitAnswer answer = git.TracksAnythingIn(tree.Path("repo/node_modules"));
    EXPECT_EQ(answer.state, GitState::Tracked) << answer.reason;
}

}  // namespace
}  // namespace tidrak
