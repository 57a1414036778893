// Reading a command line with QCommandLineParser, and the help and version texts.
#include "platform/options/options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#ifndef QOBRISTA_VERSION
#define QOBRISTA_VERSION "0"
#endif
#ifndef QOBRISTA_COMMIT
#define QOBRISTA_COMMIT ""
#endif

namespace {

// All_Options enters these names in the table and Read_Options looks for them by the same
// constants, so the two stay in step.
const char* HELP_NAME = "--help";
const char* VERSION_NAME = "--version";

// One byte, one character: the parser matches the ASCII option names, and every value it hands
// back turns into the very bytes of argv again.
QString From_Bytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string To_Bytes(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The options of a spec with the two that every program has.
std::vector<Option_Spec> All_Options(const Options_Spec& spec) {
    std::vector<Option_Spec> all = spec.options;
    // Added last, so the help shows them below the program's own options. A spec must leave -h,
    // --help and --version free, since the parser refuses a name that is added twice.
    all.push_back({HELP_NAME, 'h', "", "show this help and exit"});
    all.push_back({VERSION_NAME, 0, "", "show the version and exit"});
    return all;
}

// QCommandLineOption takes names without dashes: "--frame" becomes "frame", and a name without the
// two dashes passes unchanged.
std::string Bare(const std::string& name) {
    return name.rfind("--", 0) == 0 ? name.substr(2) : name;
}

// How an unknown option was written: "--name" when an argument starts so, else "-n".
std::string As_Given(const std::string& name, const std::vector<std::string>& args) {
    const std::string dashed = "--" + name;
    for (const std::string& arg : args) {
        // What follows a lone "--" is an argument, not an option, even when it is spelled like
        // one.
        if (arg == "--") break;
        // The second test finds "--bogus=3" for the name "bogus". A letter out of a group such as
        // "-xz" matches neither form and is reported as "-x".
        if (arg == dashed || arg.rfind(dashed + "=", 0) == 0) return dashed;
    }
    return "-" + name;
}

// Qt's own wording ("Missing value after '-o'."), as the tail of our "program: problem" line.
std::string Lower_Sentence(const QString& text) {
    std::string s = To_Bytes(text);
    while (!s.empty() && (s.back() == '.' || s.back() == '\n'))
        s.pop_back();
    // Only an ASCII capital is lowered, so text that starts with another character stays as it is.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The bound includes text.size(), so an empty text still gives one empty line, and
    // Options_Help prints the label of an option without help. Text that ends in a newline gives
    // an empty last line.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void Put(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

bool Parsed_Options::has(const std::string& name) const {
    return values.count(name) != 0;
}

// Only an option that was not given yields the fallback; one that takes no value yields the empty
// string stored for it.
std::string Parsed_Options::value(const std::string& name, const std::string& fallback) const {
    const auto it = values.find(name);
    return it == values.end() || it->second.empty() ? fallback : it->second.front();
}

std::vector<std::string> Parsed_Options::all(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? std::vector<std::string>{} : it->second;
}

// Problems are looked for in a fixed order: unknown options, the parser's own errors, repeats,
// then help and version, then empty values and the number of arguments. An unknown option
// therefore wins over --help, while --help wins over a missing argument.
Options_Result Read_Options(const Options_Spec& spec, const std::vector<std::string>& args) {
    Options_Result result;
    // byName and count point into this vector, so it must neither grow nor go away while they are
    // in use.
    const std::vector<Option_Spec> options = All_Options(spec);

    QCommandLineParser parser;
    // Letters behind one dash are separate options, or a letter with its value: "-f12" is -f with
    // 12, not an option called "f12".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options after the first argument are then left among the positional arguments, for a
    // sub-command to read with its own spec.
    if (spec.stopAtArgument)
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    std::map<QString, const Option_Spec*> byName; // every name the parser may report
    for (const Option_Spec& option : options) {
        QStringList names;
        if (option.letter) names << QString(QLatin1Char(option.letter));
        names << From_Bytes(Bare(option.name));
        for (const QString& n : names)
            byName[n] = &option;
        parser.addOption(QCommandLineOption(names, From_Bytes(option.help), From_Bytes(option.valueName)));
    }

    // The parser skips the first entry as the program's name, so args, which come without one,
    // need a placeholder.
    QStringList list{QStringLiteral("program")};
    for (const std::string& arg : args)
        list << From_Bytes(arg);
    const bool parsed = parser.parse(list);

    // Fills the error fields and returns a copy of result, so each check can end the function in
    // one statement.
    auto fail = [&](const std::string& problem, const std::string& subject = "",
                    const std::string& reason = "") {
        result.outcome = Options_Outcome::Error;
        result.problem = problem;
        result.subject = subject;
        result.reason = reason;
        return result;
    };
    // Must come before the test of parsed, which is false for unknown options too; otherwise Qt's
    // wording would be used. Only the first unknown name is reported.
    if (!parser.unknownOptionNames().isEmpty()) {
        const std::string name = As_Given(To_Bytes(parser.unknownOptionNames().first()), args);
        return fail("unknown option '" + name + "'", name, "unknown option");
    }
    if (!parsed) {
        // Qt's "Missing value after '-o'." names the option between quotes.
        const std::string problem = Lower_Sentence(parser.errorText());
        // The text looked for is 8 characters long. In "missing value after '-o'" open is 13 and
        // close is 23, so the subject is the 2 characters from 21, "-o", and the reason is
        // "missing value". Other wording goes out whole, without subject or reason.
        const std::size_t open = problem.find(" after '");
        const std::size_t close = problem.rfind('\'');
        if (open != std::string::npos && close > open + 8)
            return fail(problem, problem.substr(open + 8, close - open - 8), problem.substr(0, open));
        return fail(problem);
    }

    // Counted per table entry rather than per name: "-f 1 --frame 2" reaches one entry twice and
    // is refused unless it has OPTION_REPEATS.
    std::map<const Option_Spec*, int> count;
    for (const QString& name : parser.optionNames()) {
        const auto it = byName.find(name);
        if (it == byName.end()) continue;
        if (++count[it->second] > 1 && !(it->second->flags & OPTION_REPEATS))
            return fail("option '" + it->second->name + "' is given more than once", it->second->name,
                        "given more than once");
    }
    auto given = [&](const char* name) {
        return std::any_of(count.begin(), count.end(), [&](const auto& c) { return c.first->name == name; });
    };
    // Answered before values and arguments are checked, so neither is needed to get the help. Help
    // wins when both are asked for.
    if (given(HELP_NAME)) {
        result.outcome = Options_Outcome::Help;
        return result;
    }
    if (given(VERSION_NAME)) {
        result.outcome = Options_Outcome::Version;
        return result;
    }

    Parsed_Options& out = result.options;
    // The keys point into one vector, so the loop runs in table order; of several empty values,
    // the one whose option stands first in the table is reported.
    for (const auto& [option, times] : count) {
        std::vector<std::string>& values = out.values[option->name];
        // One empty string is stored per use, so has() is true and the size of all() tells how
        // often the option was given.
        if (option->valueName.empty()) {
            values.assign(static_cast<std::size_t>(times), std::string());
            continue;
        }
        // Asking by the long name also returns the values given through the short letter.
        for (const QString& v : parser.values(From_Bytes(Bare(option->name)))) {
            if (v.isEmpty() && !(option->flags & OPTION_EMPTY_VALUE))
                return fail("option '" + option->name + "' needs a value, not an empty one", option->name,
                            "needs a value, not an empty one");
            values.push_back(To_Bytes(v));
        }
    }
    // These are counted back from the end to find the first one's argv index: for "--port x run a"
    // there are 4 args and 2 positional, so it is 4 - 2 + 1 = 3, where argv has "run".
    for (const QString& arg : parser.positionalArguments())
        out.positional.push_back(To_Bytes(arg));
    // With stopAtArgument the arguments are the tail of argv.
    out.firstPositional = static_cast<int>(args.size() - out.positional.size()) + 1;

    const int n = static_cast<int>(out.positional.size());
    if (n < spec.minArguments) return fail("missing argument", "arguments", "missing argument");
    // A negative maximum sets no limit.
    if (spec.maxArguments >= 0 && n > spec.maxArguments)
        return fail("too many arguments", "arguments", "too many arguments");
    // The outcome is Error by default and becomes Go_On only here, after the last check.
    result.outcome = Options_Outcome::Go_On;
    return result;
}

// out is written only when the result is OPTIONS_GO_ON; after help, version or an error it keeps
// what it had.
int Parse_Options(const Options_Spec& spec, int argc, char** argv, Parsed_Options& out) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    Options_Result result = Read_Options(spec, args);
    switch (result.outcome) {
    case Options_Outcome::Help:
        Put(stdout, Options_Help(spec));
        // The flush brings a failed write to light while the exit status can still tell of it.
        return std::fflush(stdout) == 0 ? 0 : 1;
    case Options_Outcome::Version: {
        // The version belongs to the whole program: "qobrista-cli render" is cut to
        // "qobrista-cli". Without a space, find gives npos and the whole name is kept.
        const std::string name = spec.program.substr(0, spec.program.find(' '));
        Put(stdout, Version_Text(name));
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    case Options_Outcome::Error:
        Put(stderr, spec.program + ": " + result.problem + "\n" + Options_Help(spec));
        return OPTIONS_EXIT_USAGE;
    case Options_Outcome::Go_On:
        break;
    }
    out = std::move(result.options);
    return OPTIONS_GO_ON;
}

// Works in two passes, because the column where the help texts start depends on the widest label.
std::string Options_Help(const Options_Spec& spec) {
    std::string text = "usage: " + spec.program;
    if (!spec.synopsis.empty()) text += " " + spec.synopsis;
    text += "\n" + spec.about;
    if (!spec.about.empty() && spec.about.back() != '\n') text += "\n";

    const std::vector<Option_Spec> options = All_Options(spec);
    std::vector<std::string> labels;
    std::size_t width = 0;
    for (const Option_Spec& option : options) {
        std::string label = option.letter ? std::string("-") + option.letter + ", " + option.name : option.name;
        if (!option.valueName.empty()) label += " " + option.valueName;
        width = std::max(width, label.size());
        labels.push_back(label);
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::vector<std::string> lines = Lines(options[i].help);
        std::string label = labels[i];
        // Continuation lines get the same width in spaces. With "--port PATH" (11) as the widest
        // label, "-h, --help" (10) is padded to 13, so each text starts after 15 characters, the
        // indent of 2 included.
        label.resize(width + 2, ' ');
        for (std::size_t l = 0; l < lines.size(); ++l)
            text += "  " + (l == 0 ? label : std::string(width + 2, ' ')) + lines[l] + "\n";
    }
    if (!spec.notes.empty()) {
        text += spec.notes;
        if (spec.notes.back() != '\n') text += "\n";
    }
    return text;
}

const char* Project_Version() {
    return QOBRISTA_VERSION;
}
const char* Project_Commit() {
    return QOBRISTA_COMMIT;
}

std::string Version_Text(const std::string& program) {
    std::string text = program + " " + Project_Version();
    if (*Project_Commit()) text += std::string(" (commit ") + Project_Commit() + ")";
    return text + "\n";
}

// value is written only on success. Leading zeros are accepted, so "007" gives 7, but they count
// towards the 18 digits.
bool Plain_Decimal(const std::string& text, long long low, long long high, long long& value) {
    std::size_t i = 0;
    // Where low is not negative, the minus sign stays in the text and fails the digit test below.
    // A lone "-" fails for having no digits.
    const bool negative = !text.empty() && text[0] == '-' && low < 0;
    if (negative) i = 1;
    const std::size_t digits = text.size() - i;
    // 18 digits always fit in a long long; more are out of any range an option has.
    if (digits == 0 || digits > 18) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < low || v > high) return false;
    value = v;
    return true;
}

// The fallback is handed out without a range check, so it may lie outside low to high to mark an
// option that was not given. On failure value is left alone and only problem is set.
bool Option_Int(const Parsed_Options& options, const std::string& name, int low, int high, int fallback,
                int& value, std::string& problem) {
    if (!options.has(name)) {
        value = fallback;
        return true;
    }
    const std::string text = options.value(name);
    long long v = 0;
    if (!Plain_Decimal(text, low, high, v)) {
        problem = name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                  ", not '" + text + "'";
        return false;
    }
    // The cast loses nothing, since low and high are themselves int.
    value = static_cast<int>(v);
    return true;
}
