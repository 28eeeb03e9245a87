#include <foundation/cosim/CoSimLayout.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase
{
    const char *name;
    unsigned dataPort;
    const char *key;
};

// The simulator creates the section under this key and the IDE hands the same
// key to the HMI runtime it starts: a changed key is a runtime that reads nothing.
const KeyCase kKeyCases[] = {
    {"PLC-1", 47911, "quorvantis_plc_local_47911_PLC_1"},
    {"Line 1/A", 47911, "quorvantis_plc_local_47911_Line_1_A"},
    {"", 5, "quorvantis_plc_local_5_plc"},
    {"_", 0, "quorvantis_plc_local_0__"},
    {"a.b:c\\d", 65535, "quorvantis_plc_local_65535_a_b_c_d"},
    {"Tank09", 502, "quorvantis_plc_local_502_Tank09"},
    {"泵站 2/a", 80, "quorvantis_plc_local_80_泵站_2_a"},
};

TEST(CoSimLayoutTest, SectionKeyKeepsLettersDigitsAndNonAsciiAndReplacesTheRest)
{
    for (const KeyCase &c : kKeyCases)
        EXPECT_EQ(cosim::sectionKey(c.name, c.dataPort), c.key) << "name \"" << c.name << "\" port " << c.dataPort;
}

TEST(CoSimLayoutTest, PosixNameIsTheKeyUnderTheRoot)
{
    EXPECT_EQ(cosim::posixName(cosim::sectionKey("PLC-1", 47911)), "/quorvantis_plc_local_47911_PLC_1");
}

} // namespace
