/*
 * Checks how help text is laid out: paragraphs filled to a width, two aligned columns, and usage
 * lines wrapped between their parts. The expected strings give every line break and indent
 * exactly, so a change of a rule shows up as a different text. BreakableParts is tested by itself
 * for what has to stay together on a line.
 */
#include "velmora/text_layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "velmora/command_line.h"

namespace velmora {
namespace {

// Laid out at 20 columns, where short texts already show every rule.
TEST(FillParagraphs, BreaksBetweenWordsWithinTheColumns) {
    // The filled case breaks after "fox" because the line has 19 columns and " jumps" would make
    // it 25. The quoted example moves down whole, since 8 + 1 + 13 is 22. The four accented words
    // take 23 bytes but only 19 columns, so counting bytes would break them.
    const struct {
        const char* what;
        std::string text;
        std::string laidOut;
    } cases[] = {
        {"fits", "one line", "one line\n"},
        {"filled", "the quick brown fox jumps over the lazy dog",
         "the quick brown fox\njumps over the lazy\ndog\n"},
        {"exactly twenty columns", "twelve chars 1234567", "twelve chars 1234567\n"},
        {"lines broken by hand are joined and filled anew", "the quick\nbrown fox jumps\nover",
         "the quick brown fox\njumps over\n"},
        {"a word longer than a line has one of its own", "see a-very-long-compound-word now",
         "see\na-very-long-compound-word\nnow\n"},
        {"paragraphs keep one empty line between them", "first one\n\n\n\nsecond one\n",
         "first one\n\nsecond one\n"},
        {"empty lines around are dropped", "\n\nalone\n\n", "alone\n"},
        {"a quoted example is not split and keeps its blanks", "the text \"255 128   0\" is shown",
         "the text\n\"255 128   0\" is\nshown\n"},
        {"a quote that is never closed quotes nothing", "a \"b c d e f g h i j k",
         "a \"b c d e f g h i j\nk\n"},
        {"a row of a table goes on under its text", "Types:\n  vc   Visual C++ debug and release",
         "Types:\n  vc   Visual C++\n       debug and\n       release\n"},
        {"a row without a gap goes on under its indent", "  make the projects clean",
         "  make the projects\n  clean\n"},
        {"a paragraph after a table row is filled again", "  row\nsome words that run on",
         "  row\nsome words that run\non\n"},
        {"blanks at the ends of lines do not count", "the quick   \nbrown   ", "the quick brown\n"},
        {"characters of several bytes take one column each",
         "caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9",
         "caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillParagraphs(c.text, 20), c.laidOut) << c.what;
    }
}

TEST(TwoColumns, PadsTheLeftAndWrapsTheRightUnderItself) {
    // The longest left part has 8 columns and two blanks follow, so the right part starts after
    // column 10 with 14 left. "one two three" takes 13, and " four" no longer fits.
    EXPECT_EQ(TwoColumns({{"  -a", "all of it"}, {"  --long", "one two three four five"}}, 24),
              "  -a      all of it\n"
              "  --long  one two three\n"
              "          four five\n");
    EXPECT_EQ(TwoColumns({}, 24), "");
}

TEST(BreakableParts, KeepsTogetherWhatReadsAsOne) {
    using Parts = std::vector<std::string>;
    const struct {
        const char* text;
        // The kind decides about square brackets: "[--dry-run [--null]]" is one part in a synopsis
        // but breaks at its blank in prose.
        TextKind kind;
        // In prose, an option stays with the word before it, as in "xargs -0", but not after the
        // semicolon in "it; --json". Parentheses hold together only when attached to a word and
        // closed: "rgb(R, G, B)" is one part, "(a b)" and "f(a b" are two.
        Parts parts;
    } cases[] = {
        {"a  b c", TextKind::Prose, Parts{"a  b", "c"}},
        {"say \"a b\" now", TextKind::Prose, Parts{"say", "\"a b\"", "now"}},
        {"as rgb(R, G, B) or (a b)", TextKind::Prose,
         Parts{"as", "rgb(R, G, B)", "or", "(a", "b)"}},
        {"f(a (b c) d) e", TextKind::Prose, Parts{"f(a (b c) d)", "e"}},
        {"f(a b", TextKind::Prose, Parts{"f(a", "b"}},
        {"for xargs -0 now", TextKind::Prose, Parts{"for", "xargs -0", "now"}},
        {"(run -- -h, run -- ?)", TextKind::Prose, Parts{"(run -- -h,", "run --", "?)"}},
        {"it; --json is", TextKind::Prose, Parts{"it;", "--json", "is"}},
        {"[--dry-run [--null]] [--trash] DIR", TextKind::Synopsis,
         Parts{"[--dry-run [--null]]", "[--trash]", "DIR"}},
        {"--projects --clean [--x]", TextKind::Synopsis, Parts{"--projects", "--clean", "[--x]"}},
        {"[--dry-run [--null]] DIR", TextKind::Prose, Parts{"[--dry-run", "[--null]]", "DIR"}},
        {"[a b", TextKind::Synopsis, Parts{"[a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BreakableParts(c.text, c.kind), c.parts) << c.text;
    }
}

// The usage lines of a long synopsis go on under the synopsis, never inside its brackets.
TEST(WriteUsage, WrapsALongSynopsisUnderItself) {
    cli::Declaration declaration;
    declaration.program = "demo";
    // The first synopsis fills its line to 79 columns, and the --kind part would take it to 103,
    // so it moves below, indented by the 12 columns of "usage: demo ". The empty synopsis gives a
    // line with the program name alone, and the --help line comes from WriteUsage itself.
    declaration.synopses = {
        "[--type=vc|builder|c] [--delete-exe] [--trash] [--dry-run [--null]] "
        "[--kind=KIND[,KIND...]] DIRECTORY",
        ""};
    std::ostringstream out;
    cli::WriteUsage(declaration, out);
    EXPECT_EQ(out.str(),
              "usage: demo [--type=vc|builder|c] [--delete-exe] [--trash] [--dry-run [--null]]\n"
              "            [--kind=KIND[,KIND...]] DIRECTORY\n"
              "       demo\n"
              "       demo --help | --version\n");
}

}  // namespace
}  // namespace velmora
