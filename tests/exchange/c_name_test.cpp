// The names a C header takes: the prefix made from the output file's name, and what --name accepts.
#include "exchange/c_export.h"

#include <gtest/gtest.h>

namespace {

// Checks how a path becomes a C identifier. Directory and last extension go, a run of other
// characters becomes one underscore, and underscores at the ends are dropped: "my anim (v2).h"
// gives my_anim_v2. A leading digit gets qob_ in front, and an empty result becomes qob.
TEST(CName, TheOutputFilesNameMadeAnIdentifier) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"anim.h", "anim"},
        {"/tmp/out/anim.h", "anim"},
        {"second-anim.h", "second_anim"},
        {"my anim (v2).h", "my_anim_v2"},
        {"anim.v2.h", "anim_v2"},
        {"anim", "anim"},
        {"2024.h", "qob_2024"},
        {"__init__.h", "init"},
        {"lat\xe9.h", "lat"},
        {"---.h", "qob"},
        {".hidden", "hidden"},
        {"dir.d/", "qob"},
        {"-", "qob"},
        {"Mixed_Case9.hpp", "Mixed_Case9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C_Name_For_File(c.path), c.name) << c.path;
        EXPECT_TRUE(C_Name_Valid(C_Name_For_File(c.path))) << c.path;
    }
}

// An underscore may come first but a digit may not, and bytes outside ASCII are refused.
TEST(CName, OnlyCIdentifiersAreValid) {
    for (const char* good : {"a", "qob", "_x", "anim_2", "A9"}) EXPECT_TRUE(C_Name_Valid(good)) << good;
    for (const char* bad : {"", "9lives", "a-b", "a b", "caf\xc3\xa9", "x.y", "a$"}) EXPECT_FALSE(C_Name_Valid(bad)) << bad;
}

} // namespace
