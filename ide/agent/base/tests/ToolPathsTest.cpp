/*
 * Checks the path functions with tables: each row holds a path and the answers expected from the
 * parser, the predicates and the name functions. The first table runs every path through all
 * classifiers at once, so a path that starts to match one classifier too many fails as surely as
 * one that matches too few. Later tests cover the names taken out of paths, the comparison of two
 * paths, and the two spellings of a plugin frame path.
 */
#include <agent/base/ToolPaths.h>
#include <agent/base/PluginFramePaths.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2Util;

namespace {

// The classifier answers a path gets, as letters: P POU, B FB/FC, I interrupt
// configuration, S interrupt shadow, H hardware configuration, M Modbus, E
// EtherNet/IP master, C user type container, T user type item, V user variable,
// D HMI document.
QString classes(const QString &path)
{
    QString out;
    // The order of this table is the order of the letters in the result: a function block path
    // gives "PB", not "BP". A new classifier needs its letter in the expected strings of the rows
    // it matches.
    const std::pair<char, bool (*)(const QString &)> tests[] = {
        {'P', isPouPath},           {'B', isFbOrFcPath},          {'I', isInterruptConfigPath},
        {'S', isInterruptShadowPath}, {'H', isHardwareConfigPath}, {'M', isModbusConfigPath},
        {'E', isEipMasterPath},     {'C', isUserTypeContainerPath}, {'T', isUserTypeItemPath},
        {'V', isUserVariablePath},  {'D', isHmiDocumentPath}};
    for (const auto &[letter, test] : tests) {
        if (test(path))
            out += QLatin1Char(letter);
    }
    return out;
}

// For a path outside any HMI, kind and layout are 0 and root and item are empty; classes may still
// hold letters.
struct PathCase
{
    QString path;
    int kind;        // HMI kind
    int layout;      // HMI root form
    QString root;    // HMI root
    QString item;    // HMI item id or resource file
    QString classes;
};

} // namespace

TEST(ToolPaths, KindsRootsItemsAndClassifiers)
{
    // In the HMI rows an odd kind from 3 on is a section and the next even one an item in it:
    // "PLC_0/HMI/screens" is 3, with "main" after it 4. One segment more, as in
    // "HMI_1/screens/main/extra", makes it no HMI path at all. The lone word "main" is read twice,
    // as a stand-alone device and as a program block. A "#" fragment stays part of the dialog id.
    const PathCase cases[] = {
        {"PLC_0\\HMI\\screens\\main\\", 4, 1, "PLC_0", "main", "D"},
        {"/PLC_0//HMI/index", 2, 1, "PLC_0", "", ""},
        {"PLC_0/HMI", 1, 1, "PLC_0", "", ""},
        {"HMI_1", 1, 2, "HMI_1", "", ""},
        {"PLC_0/Main", 0, 0, "", "", "P"},
        {"HMI_1/screens/main/extra", 0, 0, "", "", ""},
        {"HMI_1/Screens/Home", 4, 2, "HMI_1", "Home", "D"},
        {"HMI_1/resources/logo.PNG", 22, 2, "HMI_1", "logo.PNG", ""},
        {"HMI_1/resources/x.tiff", 0, 0, "", "", ""},
        {"HMI_1/resources/.hidden", 0, 0, "", "", ""},
        {"HMI_1/resources/a b.png", 0, 0, "", "", ""},
        {"PLC_0/HMI/dialogs/d1#elem", 8, 1, "PLC_0", "d1#elem", "D"},
        {"PLC_0/HMI/screens", 3, 1, "PLC_0", "", ""},
        {"PLC_0/Hardwareconfig/Interrupt Config", 0, 0, "", "", "I"},
        {"PLC_0/Hardwareconfig/Interrupt Conig", 0, 0, "", "", "I"},
        {"PLC_0/Hardwareconfig", 0, 0, "", "", "H"},
        {"PLC_0/IRQC_SHANDOW/I0", 0, 0, "", "", "S"},
        {"PLC_0/MB TCP Master", 0, 0, "", "", "M"},
        {"PLC_0/plugins/EthernetIP_Master", 0, 0, "", "", "E"},
        {"PLC_0/plugins/EthernetIP_Master/ethernetip_master#dev3", 0, 0, "", "", "E"},
        {"/User variable/T1", 0, 0, "", "", ""},
        {"PLC_0/User variable/T1", 0, 0, "", "", "V"},
        {"PLC_0/User variable/T1/x", 0, 0, "", "", ""},
        {"GLOBAL/UserStructForm", 0, 0, "", "", "C"},
        {"GLOBAL/UserEnumForm/Mode", 0, 0, "", "", "T"},
        {"PLC_0/FB/Motor", 0, 0, "", "", "PB"},
        {"main", 1, 2, "main", "", "P"},
        {"PLC_0/MainX", 0, 0, "", "", ""},
        // A "." or ".." segment names nothing, whatever the other segments say.
        {"PLC_0/FB/Motor/../../Hardwareconfig", 0, 0, "", "", ""},
        {"PLC_0\\FB\\..\\Main", 0, 0, "", "", ""},
        {"PLC_0/HMI/./screens/Home", 0, 0, "", "", ""},
        {"GLOBAL/UserStructForm/..", 0, 0, "", "", ""},
        {"PLC_0/plugins/../..", 0, 0, "", "", ""},
    };
    for (const PathCase &c : cases) {
        const HmiPathInfo info = parseHmiPath(c.path);
        EXPECT_EQ(info.kind, c.kind) << qPrintable(c.path);
        EXPECT_EQ(info.rootForm, c.layout) << qPrintable(c.path);
        EXPECT_EQ(info.root, c.root) << qPrintable(c.path);
        // A resource file (kind 22) has its name in a field of its own; the table holds both sorts
        // of name in one column.
        EXPECT_EQ(info.kind == 22 ? info.resource : info.item, c.item) << qPrintable(c.path);
        // The predicate has to agree with the parser on every row, so the two cannot drift apart.
        EXPECT_EQ(isHmiPath(c.path), c.kind != 0) << qPrintable(c.path);
        EXPECT_EQ(classes(c.path), c.classes) << qPrintable(c.path);
    }
}

TEST(ToolPaths, NamesOutOfPaths)
{
    // Unescaped, the input starts with one backslash and has two before "FB". Both turn into "/",
    // the double ones shrink to one, the trailing ones go, and the leading one stays.
    EXPECT_EQ(normalizeToolPath(" \\PLC_0\\\\FB//Motor/// "), "/PLC_0/FB/Motor");
    EXPECT_EQ(userTypeNameOfPath("/UserStructForm/Point"), "Point");
    // The blanks around a segment are trimmed as well, not just those around the whole path.
    EXPECT_EQ(userTypeNameOfPath("GLOBAL/UserEnumForm/ Mode "), "Mode");
    EXPECT_EQ(userTypeNameOfPath("GLOBAL/UserStructForm/.."), "");
    EXPECT_EQ(userVariableTableOfPath("PLC_1/User variable/io_table"), "io_table");
    // Two segments after the marker are no table name, so the answer is empty rather than "a" or
    // "b".
    EXPECT_EQ(userVariableTableOfPath("PLC_1/User variable/a/b"), "");
    EXPECT_EQ(plcRootOfPath("PLC_2/FB/X"), "PLC_2");
    // "GLOBAL" is not taken for a PLC.
    EXPECT_EQ(plcRootOfPath("GLOBAL/FB/X"), "");
    EXPECT_EQ(lastPathSegment(" PLC_0/FB/ Motor "), "Motor");
    EXPECT_EQ(lastPathSegment("Motor"), "Motor");
}

TEST(ToolPaths, SameObject)
{
    // Program blocks compare by name alone, so a block in FB of one PLC equals one in FC of
    // another. Configuration nodes such as "MB TCP Master" exist in each PLC and need the same
    // root. Two empty paths are equal, yet a path with ".." does not even equal itself.
    const std::tuple<QString, QString, bool> cases[] = {
        {"PLC_0/FB/Motor", "Motor", true},
        {"PLC_0/FB/Motor", "PLC_1/FC/motor", true},
        {"PLC_0/MB TCP Master", "PLC_1/MB TCP Master", false},
        {" plc_0/main ", "PLC_0/Main", true},
        {"", "", true},
        {"PLC_0/FB/Motor", "", false},
        {"PLC_0/FB/../FB/Motor", "PLC_0/FB/../FB/Motor", false},
        {"PLC_0/FB/x/../Motor", "Motor", false},
    };
    for (const auto &[a, b, same] : cases)
        EXPECT_EQ(samePath(a, b), same) << qPrintable(a) << " | " << qPrintable(b);
    // The entry differs in separators, PLC, folder and case, and still matches.
    EXPECT_TRUE(pathListContains({"PLC_1\\FC\\motor"}, "PLC_0/FB/Motor"));
    EXPECT_FALSE(pathListContains({"PLC_0/FB/Motor"}, " "));
    EXPECT_FALSE(pathListContains({"PLC_0/FB/Motor"}, "PLC_0/FB/../FB/Motor"));
}

TEST(PluginFramePaths, ToolFormFullFormAndFragment)
{
    // The tool form names the plugin key once, the full form twice. The canonical function folds a
    // doubled key into one, and a fragment stays at the end of either form. "A/B" holds two
    // different names, so it is no frame: it is merely trimmed and has no key.
    const std::tuple<QString, QString, QString, QString> cases[] = {
        // path, canonical tool form, full form, key
        {"PLC_0\\plugins\\EthernetIP_Master\\EthernetIP_Master", "PLC_0/plugins/EthernetIP_Master",
         "PLC_0/plugins/EthernetIP_Master/EthernetIP_Master", "EthernetIP_Master"},
        {"PLC_0//plugins/EthernetIP_Master/", "PLC_0/plugins/EthernetIP_Master",
         "PLC_0/plugins/EthernetIP_Master/EthernetIP_Master", "EthernetIP_Master"},
        {"PLC_0/Plugins/EthernetIP_Master", "PLC_0/plugins/EthernetIP_Master",
         "PLC_0/plugins/EthernetIP_Master/EthernetIP_Master", "EthernetIP_Master"},
        {"PLC_0/plugins/EthernetIP_Master#dev3", "PLC_0/plugins/EthernetIP_Master#dev3",
         "PLC_0/plugins/EthernetIP_Master/EthernetIP_Master#dev3", "EthernetIP_Master"},
        {" PLC_0/plugins/A/B ", "PLC_0/plugins/A/B", "PLC_0/plugins/A/B", ""},
        {"PLC_0/plugins/../..", "PLC_0/plugins/../..", "PLC_0/plugins/../..", ""},
    };
    for (const auto &[path, canonical, full, key] : cases) {
        EXPECT_EQ(canonicalPluginFramePath(path), canonical) << qPrintable(path);
        EXPECT_EQ(toPluginFrameFullPath(path), full) << qPrintable(path);
        EXPECT_EQ(pluginKeyFromPath(path), key) << qPrintable(path);
    }
    QString plc = "untouched", key = "untouched";
    // The split takes the full form only: a key given once or a fragment makes it fail, and a
    // failed call leaves the outputs alone. This has to be checked before the successful calls
    // further down.
    EXPECT_FALSE(splitPluginFramePath("PLC_0/plugins/K", &plc, &key));
    EXPECT_FALSE(splitPluginFramePath("PLC_0/plugins/K/K#x", &plc, &key));
    EXPECT_EQ(plc, "untouched");
    EXPECT_TRUE(parsePluginFramePath("PLC_0/plugins/K", &plc, &key));
    // The doubled key is compared without regard to case, and the first spelling, "k", is the one
    // returned.
    EXPECT_TRUE(splitPluginFramePath("/PLC_0/Plugins/k/K/", &plc, &key));
    EXPECT_EQ(plc, "PLC_0");
    EXPECT_EQ(key, "k");
    EXPECT_EQ(buildPluginFrameFullPath(" PLC_0/ ", " K "), "PLC_0/plugins/K/K");
}
