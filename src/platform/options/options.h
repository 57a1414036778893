// The command line of every QOBrista program: a table of options per program or sub-command, read
// with QCommandLineParser before any Qt application object exists (so --help and --version need no
// display), the help text made from the same table, plain decimal numbers, and the version.
//
// Every value and argument comes back as the bytes it had in argv: a file name need not be UTF-8.
// (The parser sees each byte as one Latin-1 character, a mapping that goes back exactly.)
#pragma once

#include <map>
#include <string>
#include <vector>

// Exit status of a command line that cannot be read.
constexpr int OPTIONS_EXIT_USAGE = 2;
// Parse_Options' answer when the program should go on.
constexpr int OPTIONS_GO_ON = -1;

enum Option_Flag : unsigned {
    OPTION_REPEATS = 1u << 0,     // may be given more than once; every value is kept, in order
    OPTION_EMPTY_VALUE = 1u << 1, // an empty value ("--name=") is taken; otherwise it is refused
};

// One option. A new option of a program is one more entry in its table.
struct Option_Spec {
    std::string name{};      // the long form with its dashes, "--frame"; the name values are looked up by
    char letter = 0;       // the short form, 'f' for -f (also -f12 and -f 12); 0 for none
    std::string valueName{}; // what the value is called in the help ("N"); empty for an option without one
    std::string help{};      // its line in the help text; "\n" continues it on another line
    unsigned flags = 0;    // Option_Flag bits
};

// A program's or a sub-command's command line. -h/--help and --version come with every one.
struct Options_Spec {
    std::string program{};  // "qobrista-cli render": the start of the usage line and of every message
    std::string synopsis{}; // the rest of the usage line: "FILE [-f N] -o OUT.png|-"
    std::string about{};    // what the command does: the lines between the usage line and the options
    std::vector<Option_Spec> options{};
    int minArguments = 0; // arguments other than options
    int maxArguments = 0; // -1 for any number
    std::string notes{};    // lines after the options
    // Everything from the first argument on is left to it, options too (a sub-command and its own
    // command line).
    bool stopAtArgument = false;
};

// What a command line gave. Option values and arguments are argv bytes.
struct Parsed_Options {
    std::map<std::string, std::vector<std::string>> values; // by long name; an option without a value has ""
    std::vector<std::string> positional;                    // the other arguments, in order
    // argv index of positional[0] (of the argv handed to Parse_Options)
    int firstPositional = 0;

    bool has(const std::string& name) const;
    // The value of an option given once, or fallback when it was not given.
    std::string value(const std::string& name, const std::string& fallback = "") const;
    // Every value of an option, in order (an OPTION_REPEATS option).
    std::vector<std::string> all(const std::string& name) const;
};

enum class Options_Outcome { Go_On, Help, Version, Error };
struct Options_Result {
    Options_Outcome outcome = Options_Outcome::Error;
    std::string problem; // for Error: what is wrong, naming the option
    // The same in two parts, for programs that say "WHAT: REASON": the option or "arguments", and
    // what is wrong with it ("--bogus", "unknown option").
    std::string subject;
    std::string reason;
    Parsed_Options options;
};

// Reads args (argv[1..], without the program name) against spec. No output.
Options_Result Read_Options(const Options_Spec& spec, const std::vector<std::string>& args);

// Reads argv[1..argc-1]: prints the help or the version on standard output and returns 0, or the
// problem and the help on standard error and returns OPTIONS_EXIT_USAGE, or fills out and returns
// OPTIONS_GO_ON.
int Parse_Options(const Options_Spec& spec, int argc, char** argv, Parsed_Options& out);

// The help text: the usage line, about, one line per option (with -h/--help and --version), notes.
std::string Options_Help(const Options_Spec& spec);

// "qobrista-cli 0.2.0", and " (commit 1a2b3c4)" when the build knew its commit; with a newline.
std::string Version_Text(const std::string& program);
// The project version alone, "0.2.0", and the commit ("" when unknown).
const char* Project_Version();
const char* Project_Commit();

// A plain decimal number within [low, high]: digits only, a minus sign only where low < 0; no
// sign "+", no spaces, no "0x", no exponent.
bool Plain_Decimal(const std::string& text, long long low, long long high, long long& value);

// The integer value of an option within [low, high], or fallback when it was not given. false
// with problem set ("--frame must be a whole number from 0 to 5040, not 'x'") otherwise.
bool Option_Int(const Parsed_Options& options, const std::string& name, int low, int high, int fallback,
                int& value, std::string& problem);
