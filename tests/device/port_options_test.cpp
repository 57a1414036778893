// The --port and --help options in front of the editor's own arguments.
#include "device/port_options.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

// Runs Take_Port_Options over a table of command lines and checks both what it returns and what it
// leaves behind in argc and argv. Each row lists the arguments without the program name. The one
// test body puts the name in front, builds a writable, null-terminated argv, makes the call once,
// and then compares ports, help and error. The arguments left over are compared just for rows that
// expect no error.
struct OptionsCase {
    const char* name;
    std::vector<std::string> args; // after the program name
    std::vector<std::string> ports;
    std::vector<std::string> left; // what App_Main gets after the program name
    bool help;
    bool error;
};
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class DevicePortOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(DevicePortOptionsTest, TakesTheLeadingOptionsAndLeavesTheRest) {
    const OptionsCase& c = GetParam();
    std::vector<std::string> storage{"qobrista"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    // Pointers are taken once storage has its final size; a vector that grew afterwards could move
    // its strings and leave argv dangling.
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    // The closing null follows the convention of main and is not counted in argc.
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());

    const Port_Options options = Take_Port_Options(argc, argv.data());

    EXPECT_EQ(options.ports, c.ports);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    if (c.error) return;
    ASSERT_EQ(argc, static_cast<int>(c.left.size()) + 1);
    EXPECT_STREQ(argv[0], "qobrista");
    for (int i = 0; i < static_cast<int>(c.left.size()); ++i) EXPECT_EQ(argv[i + 1], c.left[i]) << i;
    // The null has to move down with the count: for "--port a -- --port b" argc falls from 6 to 3,
    // so argv[3] must be null.
    EXPECT_EQ(argv[argc], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DevicePortOptionsTest,
    ::testing::Values(
        OptionsCase{"Nothing", {}, {}, {}, false, false},
        OptionsCase{"OtherArgumentsOnly", {"-platform", "offscreen"}, {}, {"-platform", "offscreen"}, false, false},
        OptionsCase{"OnePort", {"--port", "/dev/pts/7"}, {"/dev/pts/7"}, {}, false, false},
        OptionsCase{"PortsInOrderThenTheRest",
                    {"--port", "/dev/ttyUSB3", "--port=/dev/pts/2", "-style", "fusion"},
                    {"/dev/ttyUSB3", "/dev/pts/2"},
                    {"-style", "fusion"},
                    false,
                    false},
        OptionsCase{"OnlyInFront", {"-x", "--port", "/dev/pts/1"}, {}, {"-x", "--port", "/dev/pts/1"}, false, false},
        OptionsCase{"DoubleDashEnds", {"--port", "a", "--", "--port", "b"}, {"a"}, {"--port", "b"}, false, false},
        OptionsCase{"Help", {"--help"}, {}, {}, true, false},
        OptionsCase{"HelpAmongPorts", {"--port", "a", "-h", "rest"}, {"a"}, {"rest"}, true, false},
        OptionsCase{"PortWithoutPath", {"--port"}, {}, {}, false, true},
        OptionsCase{"PortWithEmptyPath", {"--port="}, {}, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
