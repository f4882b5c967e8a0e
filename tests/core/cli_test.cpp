// The option parser every program reads its command line with: both ways of
// giving a value, flags, operands, the errors, and the usage from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/cli/options.h"

namespace {

// What a parse of the test's table read, written out as one line.
struct Read {
    bool fast = false;
    std::string out, count, operands;
};

// The rows write into read while parsing, so read must outlive the table. Their order is also the
// order the usage test expects.
cli::Table TestTable(Read& read) {
    return {
        cli::Heading("Output:"),
        cli::Text("--out", "FILE", "where it goes", read.out),
        {.name = "--count",
         .value = "N",
         .help = "how many\nat most 9",
         .take =
             [&read](const std::string& value, std::string& error) {
                 // Exactly one digit passes, so "12" and "x" are both refused through the row's
                 // own error path.
                 if (value.size() != 1 || value[0] < '0' || value[0] > '9') {
                     error = cli::BadValue("--count", value, "a digit");
                     return false;
                 }
                 // Appended, not assigned, so that a repeated option shows both values and their
                 // order: --count=1 --count 2 reads as "12".
                 read.count += value;
                 return true;
             }},
        cli::Flag("--fast", "quickly", read.fast),
    };
}

struct ParseCase {
    const char* name;
    std::vector<const char*> args;
    bool ok;
    std::string read;  // what was read when ok, the error when not
    // Expected apart from ok, because a request for help is a successful parse.
    bool help = false;
};

// Quotes as the programs do, so the tests see where it is applied.
std::string Brackets(const std::string& text) {
    // The expected texts show the split: unknown options and unexpected operands pass through this
    // function, while the value in a BadValue message does not.
    return "<" + text + ">";
}

class CliParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CliParse, ReadsOrFailsWithOneLine) {
    const ParseCase& c = GetParam();
    Read read;
    const cli::Table table = TestTable(read);
    // Stands in the place of the program's name, which the parser must skip: it never turns up
    // among the operands.
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const cli::Operand operand = [&read](const std::string& argument, std::string& error) {
        // Gives the cases a way to check that an operand reader's own error is passed on
        // unchanged.
        if (argument == "refused") {
            error = "refused operand";
            return false;
        }
        read.operands += "[" + argument + "]";
        return true;
    };
    bool help = false;
    std::string error;
    const bool ok =
        cli::Parse(table, int(argv.size()), argv.data(), operand, Brackets, help, error);
    // Fatal, because with the wrong outcome c.read would be compared with the wrong kind of text;
    // the error is printed to explain it.
    ASSERT_EQ(ok, c.ok) << error;
    EXPECT_EQ(help, c.help);
    if (ok) {
        EXPECT_EQ(error, "");
        // The space before the operands is written even when there are none, which is why those
        // expected lines end in one. "a --fast - b" gives "fast out= count= [a][-][b]".
        const std::string got = std::string(read.fast ? "fast " : "") + "out=" + read.out +
                                " count=" + read.count + " " + read.operands;
        EXPECT_EQ(got, c.read);
    } else {
        EXPECT_EQ(error, c.read);
    }
}

// The cases also fix who wins: a value option takes the next argument even if it looks like an
// option, and --help ends the reading, so the --bogus after it is not reported while the earlier
// --count is kept. The names become parts of test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliParse,
    testing::Values(
        ParseCase{"Nothing", {}, true, "out= count= "},
        ParseCase{"ValueApart", {"--out", "a.png"}, true, "out=a.png count= "},
        ParseCase{"ValueAfterEquals", {"--out=a.png"}, true, "out=a.png count= "},
        ParseCase{"EqualsInTheValue", {"--out=a=b"}, true, "out=a=b count= "},
        ParseCase{"EmptyValueAfterEquals", {"--out="}, true, "out= count= "},
        ParseCase{"ValueThatLooksLikeAnOption", {"--out", "--fast"}, true, "out=--fast count= "},
        ParseCase{"InOrder", {"--count=1", "--count", "2"}, true, "out= count=12 "},
        ParseCase{"Flag", {"--fast"}, true, "fast out= count= "},
        ParseCase{"Operands", {"a", "--fast", "-", "b"}, true, "fast out= count= [a][-][b]"},
        ParseCase{"EmptyOperand", {""}, true, "out= count= []"},
        ParseCase{
            "HelpEndsTheReading", {"--count=1", "--help", "--bogus"}, true, "out= count=1 ", true},
        ParseCase{"ShortHelp", {"-h", "--count"}, true, "out= count= ", true},
        ParseCase{"Unknown", {"--slow"}, false, "unknown option '<--slow>' (see --help)"},
        ParseCase{
            "UnknownWithValue", {"--slow=3"}, false, "unknown option '<--slow>' (see --help)"},
        ParseCase{"UnknownShort", {"-x"}, false, "unknown option '<-x>' (see --help)"},
        ParseCase{"PrefixIsNoOption", {"--ou", "a"}, false, "unknown option '<--ou>' (see --help)"},
        ParseCase{"MissingValue", {"--fast", "--out"}, false, "--out needs a value (see --help)"},
        ParseCase{"FlagWithValue", {"--fast=yes"}, false, "--fast takes no value (see --help)"},
        ParseCase{"FlagWithEmptyValue", {"--fast="}, false, "--fast takes no value (see --help)"},
        ParseCase{"HelpWithValue", {"--help=1"}, false, "--help takes no value (see --help)"},
        ParseCase{"BadValue", {"--count", "12"}, false, "bad --count '12' (expected a digit)"},
        ParseCase{"BadValueStopsTheReading",
                  {"--count=x", "--fast"},
                  false,
                  "bad --count 'x' (expected a digit)"},
        ParseCase{"OperandRefused", {"refused"}, false, "refused operand"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(CliParse, WithoutAnOperandReaderEveryOperandIsAnError) {
    bool help = false;
    std::string error;
    const char* argv[] = {"program", "stray"};
    // The table is empty and the reader null, so the only possible outcome for "stray" is the
    // parser's own error.
    EXPECT_FALSE(cli::Parse({}, 2, argv, nullptr, Brackets, help, error));
    EXPECT_EQ(error, "unexpected argument '<stray>'");
}

TEST(CliUsage, ListsEveryRowInOrderWithTheHelpInOneColumn) {
    Read read;
    // The longest option, "--out FILE", has 10 characters; with two spaces on each side the help
    // starts after 14, and the second line of --count's help is indented by the same 14. The
    // --help row is added by Usage, as the table has none.
    EXPECT_EQ(cli::Usage(TestTable(read)),
              "Output:\n"
              "  --out FILE  where it goes\n"
              "  --count N   how many\n"
              "              at most 9\n"
              "  --fast      quickly\n"
              "  --help      print this help\n");
}

// The column is set by --help when every option is shorter.
TEST(CliUsage, TheColumnFollowsTheLongestOption) {
    bool flag = false;
    // "--help" has 6 characters, so the help starts after 2 + 6 + 2 = 10 and "--x" is padded to
    // match.
    EXPECT_EQ(cli::Usage({cli::Flag("--x", "short", flag)}),
              "  --x     short\n"
              "  --help  print this help\n");
}

}  // namespace
