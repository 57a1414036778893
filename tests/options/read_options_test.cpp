// Reading a command line against a table of options: the forms of an option, the errors, bytes
// that are not UTF-8, plain decimal numbers and the help text made from the table.
#include "platform/options/options.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace {

// The version that the top CMakeLists.txt gives project().
std::string Cmake_Project_Version() {
    QFile file(QString::fromStdString(SourcePath("CMakeLists.txt")));
    if (!file.open(QIODevice::ReadOnly)) return "(no CMakeLists.txt)";
    const auto match =
        QRegularExpression(R"(project\(QOBrista\s+VERSION\s+([0-9.]+))").match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).toStdString() : "(no project version)";
}

const Options_Spec SAMPLE = {
    .program = "sample run",
    .synopsis = "FILE [-f N] -o OUT",
    .about = "Does a sample thing.\n",
    .options = {{"--frame", 'f', "N", "frame number"},
                {"--output", 'o', "OUT", "where it goes\nor '-'"},
                {"--port", 0, "PATH", "a port", OPTION_REPEATS},
                {"--name", 0, "TEXT", "may be empty", OPTION_EMPTY_VALUE},
                {"--scroll", 's', "", "a flag"},
                {"--verbose", 0, "", "another flag"}},
    .minArguments = 1,
    .maxArguments = 1,
    .notes = "Notes at the end.\n",
};

struct FormCase {
    const char* name;
    std::vector<std::string> args;
    std::string option; // the option looked at
    std::vector<std::string> values;
};

TEST(OptionsRead, EveryFormOfAnOptionGivesItsValue) {
    const FormCase cases[] = {
        {"short joined", {"a.qob", "-f12"}, "--frame", {"12"}},
        {"short apart", {"a.qob", "-f", "12"}, "--frame", {"12"}},
        {"long with =", {"a.qob", "--frame=12"}, "--frame", {"12"}},
        {"long apart", {"a.qob", "--frame", "12"}, "--frame", {"12"}},
        {"output joined", {"-oX", "a.qob"}, "--output", {"X"}},
        {"output apart", {"-o", "X", "a.qob"}, "--output", {"X"}},
        {"output long =", {"--output=X", "a.qob"}, "--output", {"X"}},
        {"output long apart", {"--output", "X", "a.qob"}, "--output", {"X"}},
        {"dash is standard output", {"a.qob", "-o", "-"}, "--output", {"-"}},
        {"= inside the value", {"a.qob", "--output=a=b"}, "--output", {"a=b"}},
        {"a value that looks like an option", {"a.qob", "-o", "--frame"}, "--output", {"--frame"}},
        {"flags packed with a value", {"a.qob", "-sf3"}, "--frame", {"3"}},
        {"flag packed", {"a.qob", "-sf3"}, "--scroll", {""}},
        {"repeatable keeps every value in order",
         {"a.qob", "--port", "/dev/pts/3", "--port=/dev/pts/1"},
         "--port",
         {"/dev/pts/3", "/dev/pts/1"}},
        {"empty where allowed", {"a.qob", "--name="}, "--name", {""}},
        {"not given", {"a.qob"}, "--frame", {}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Options_Result r = Read_Options(SAMPLE, c.args);
        ASSERT_EQ(r.outcome, Options_Outcome::Go_On) << r.problem;
        EXPECT_EQ(r.options.all(c.option), c.values);
        EXPECT_EQ(r.options.has(c.option), !c.values.empty());
        ASSERT_EQ(r.options.positional.size(), 1u);
        EXPECT_EQ(r.options.positional[0], "a.qob");
    }
}

TEST(OptionsRead, ArgumentsAfterADoubleDashAreNotOptions) {
    const Options_Result r = Read_Options(SAMPLE, {"--", "-f3"});
    ASSERT_EQ(r.outcome, Options_Outcome::Go_On) << r.problem;
    EXPECT_FALSE(r.options.has("--frame"));
    EXPECT_EQ(r.options.positional, std::vector<std::string>{"-f3"});
}

TEST(OptionsRead, BadCommandLinesNameTheProblem) {
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"a.qob", "--bogus"}, "unknown option '--bogus'"},
        {{"a.qob", "--bogus=3"}, "unknown option '--bogus'"},
        {{"a.qob", "-x"}, "unknown option '-x'"},
        {{"a.qob", "-sx"}, "unknown option '-x'"},
        {{"a.qob", "-f"}, "missing value after '-f'"},
        {{"a.qob", "--frame"}, "missing value after '--frame'"},
        {{"a.qob", "--scroll=yes"}, "unexpected value after '--scroll'"},
        {{"a.qob", "-f1", "--frame=2"}, "option '--frame' is given more than once"},
        {{"a.qob", "-f1", "-f1"}, "option '--frame' is given more than once"},
        {{"a.qob", "-o", "x", "--output=x"}, "option '--output' is given more than once"},
        {{"a.qob", "--scroll", "-s"}, "option '--scroll' is given more than once"},
        {{"a.qob", "--verbose", "--verbose"}, "option '--verbose' is given more than once"},
        {{"a.qob", "--help", "-h"}, "option '--help' is given more than once"},
        {{"a.qob", "--frame="}, "option '--frame' needs a value, not an empty one"},
        {{"a.qob", "-o", ""}, "option '--output' needs a value, not an empty one"},
        {{}, "missing argument"},
        {{"a.qob", "b.qob"}, "too many arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const Options_Result r = Read_Options(SAMPLE, c.args);
        EXPECT_EQ(r.outcome, Options_Outcome::Error);
        EXPECT_EQ(r.problem, c.problem);
    }
}

TEST(OptionsRead, HelpAndVersionGoBeforeTheArgumentCount) {
    EXPECT_EQ(Read_Options(SAMPLE, {"--help"}).outcome, Options_Outcome::Help);
    EXPECT_EQ(Read_Options(SAMPLE, {"-h", "a", "b"}).outcome, Options_Outcome::Help);
    EXPECT_EQ(Read_Options(SAMPLE, {"--version"}).outcome, Options_Outcome::Version);
    // A broken option is still an error: the help is no way around it.
    EXPECT_EQ(Read_Options(SAMPLE, {"--bogus", "--help"}).outcome, Options_Outcome::Error);
}

// A file name is bytes: the value and the argument come back exactly as argv held them.
TEST(OptionsRead, BytesThatAreNotUtf8ComeBackUnchanged) {
    const std::string latin = "lat\xe9.qob";
    const std::string odd = std::string("\xff\xfe/\x80x\x01", 6);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{latin, "-o" + odd}, std::vector<std::string>{latin, "-o", odd},
          std::vector<std::string>{latin, "--output=" + odd}, std::vector<std::string>{"--output", odd, latin}}) {
        const Options_Result r = Read_Options(SAMPLE, args);
        ASSERT_EQ(r.outcome, Options_Outcome::Go_On) << r.problem;
        EXPECT_EQ(r.options.value("--output"), odd);
        EXPECT_EQ(r.options.positional, std::vector<std::string>{latin});
    }
    // An unknown option's name is reported with its own bytes.
    EXPECT_EQ(Read_Options(SAMPLE, {"a", "--fr\xe9me=1"}).problem, "unknown option '--fr\xe9me'");
}

// A sub-command's options are its own: the program's reading stops at its first argument.
TEST(OptionsRead, StoppingAtTheFirstArgumentLeavesTheRestToIt) {
    Options_Spec top = {.program = "tool", .minArguments = 1, .maxArguments = -1, .stopAtArgument = true};
    for (const auto& [args, first] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"render", "-f3", "--bogus", "x"}, 1},
             {{"--", "render", "-f3"}, 2},
         }) {
        const Options_Result r = Read_Options(top, args);
        ASSERT_EQ(r.outcome, Options_Outcome::Go_On) << r.problem;
        EXPECT_EQ(r.options.firstPositional, first);
        EXPECT_EQ(r.options.positional.front(), "render");
        EXPECT_EQ(r.options.positional.size(), args.size() - static_cast<std::size_t>(first) + 1);
    }
    EXPECT_EQ(Read_Options(top, {"--bogus", "render"}).problem, "unknown option '--bogus'");
}

TEST(OptionsNumbers, OnlyPlainDecimalIsANumber) {
    const struct {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"0", true, 0},      {"12", true, 12},      {"007", true, 7}, {"5040", true, 5040},
        {"5041", false, 0},  {"+5", false, 0},      {" 5", false, 0}, {"5 ", false, 0},
        {"0x10", false, 0},  {"1e3", false, 0},     {"", false, 0},   {"-", false, 0},
        {"-5", false, 0},    {"5.0", false, 0},     {"١", false, 0},  {"99999999999999999999", false, 0},
        {"12a", false, 0},   {"\xef\xbc\x95", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        long long value = -1;
        EXPECT_EQ(Plain_Decimal(c.text, 0, 5040, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    long long value = 0;
    EXPECT_TRUE(Plain_Decimal("-5", -10, 10, value));
    EXPECT_EQ(value, -5);
    EXPECT_FALSE(Plain_Decimal("--5", -10, 10, value));
    EXPECT_FALSE(Plain_Decimal("-11", -10, 10, value));
}

TEST(OptionsNumbers, AnIntegerOptionOutOfRangeNamesTheOptionAndTheText) {
    const Options_Result r = Read_Options(SAMPLE, {"a", "-f", "0x10"});
    ASSERT_EQ(r.outcome, Options_Outcome::Go_On);
    int frame = -1;
    std::string problem;
    EXPECT_FALSE(Option_Int(r.options, "--frame", 0, 99, 0, frame, problem));
    EXPECT_EQ(problem, "--frame must be a whole number from 0 to 99, not '0x10'");
    // Not given: the fallback.
    EXPECT_TRUE(Option_Int(r.options, "--count", 1, 9, 4, frame, problem));
    EXPECT_EQ(frame, 4);
}

TEST(OptionsHelp, TheHelpListsEveryOptionOfTheTableInOneColumn) {
    const std::string help = Options_Help(SAMPLE);
    EXPECT_EQ(help, "usage: sample run FILE [-f N] -o OUT\n"
                    "Does a sample thing.\n"
                    "  -f, --frame N     frame number\n"
                    "  -o, --output OUT  where it goes\n"
                    "                    or '-'\n"
                    "  --port PATH       a port\n"
                    "  --name TEXT       may be empty\n"
                    "  -s, --scroll      a flag\n"
                    "  --verbose         another flag\n"
                    "  -h, --help        show this help and exit\n"
                    "  --version         show the version and exit\n"
                    "Notes at the end.\n");
}

TEST(OptionsVersion, TheVersionIsTheProjectsAndNamesTheCommitWhenKnown) {
    const std::string text = Version_Text("tool");
    const std::string commit = Project_Commit();
    EXPECT_EQ(text, "tool " + std::string(Project_Version()) + (commit.empty() ? "" : " (commit " + commit + ")") +
                        "\n");
    EXPECT_EQ(Project_Version(), Cmake_Project_Version());
}

} // namespace
