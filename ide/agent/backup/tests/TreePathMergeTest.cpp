/*
 * Pins down the rules for tree path keys, strings of the form kind|path:..., mostly with tables of
 * input and expected output. Keys of the current project and of a backup are merged into
 * operations, each pairing a key with "update", "new" or "delete". Other tables cover the spelling
 * of keys, the reading and filtering of stored operations and the parsing of the tree paths
 * document. The last test collects keys from a real project tree and checks that they have the
 * form the merge works on.
 */
#include <agent/backup/TreePathMerge.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/tools/tests/ProjectToolsFixture.h>

#include <project/PLC_Project.h>
#include <project/ProjectTree.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QJsonObject op(const QString &entry, const QString &change)
{
    return QJsonObject{{"entry", entry}, {"change", change}};
}

// Compact text makes a failure readable and keeps the array's order in the comparison. The order
// of fields within an object does not matter, as QJsonObject sorts them.
QString text(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(TreePathMerge, OperationsFromCurrentAndBackupKeys)
{
    struct Case
    {
        const char *name;
        QStringList current;
        QStringList backup;
        QJsonArray expected;
    };
    // The expected operations are sorted by key, with capitals before small letters. In the third
    // case PLC_1 itself is "new" and its x, folder, frame and shadow keys vanish, but its hmi key
    // stays. In the fourth, PLC_2 takes PLC_2/Main with it and leaves PLC_20/Main, so names are
    // compared whole and not as prefixes.
    const QList<Case> cases{
        {"an item on both sides is one update", {"frame|path:PLC_0/FB/Motor"}, {"frame|path:PLC_0/FB/Motor"},
         {op("frame|path:PLC_0/FB/Motor", "update")}},
        {"only in the backup is new, only in the project is delete",
         {"frame|path:PLC_0/FB/Pump"}, {"frame|path:PLC_0/FB/Motor"},
         {op("frame|path:PLC_0/FB/Motor", "new"), op("frame|path:PLC_0/FB/Pump", "delete")}},
        {"a PLC only in the backup keeps its entry and drops everything below it",
         {"plc|path:Project/Devices/PLC_0"},
         {"plc|path:Project/Devices/PLC_0", "plc|path:Project/Devices/PLC_1", "plc|path:Project/Devices/PLC_1/x",
          "folder|path:Project/Devices/PLC_1/FB", "frame|path:PLC_1/FB/Motor", "shadow|path:PLC_1/Int/S|GLOBAL/I",
          "hmi|path:Project/Devices/PLC_1/HMI"},
         {op("hmi|path:Project/Devices/PLC_1/HMI", "new"), op("plc|path:Project/Devices/PLC_0", "update"),
          op("plc|path:Project/Devices/PLC_1", "new")}},
        {"a PLC only in the project drops its frames too",
         {"plc|path:P/PLC_2", "frame|path:PLC_2/Main", "frame|path:PLC_20/Main"}, {"frame|path:PLC_20/Main"},
         {op("frame|path:PLC_20/Main", "update"), op("plc|path:P/PLC_2", "delete")}},
        {"frame keys are not canonicalised", {"frame|path:PLC_0/Main"}, {"frame|path:plc_0/Main"},
         {op("frame|path:PLC_0/Main", "delete"), op("frame|path:plc_0/Main", "new")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(computeMergedTreeOperations(c.current, c.backup)), text(c.expected)) << c.name;
}

TEST(TreePathMerge, KeysAreCanonicalisedToTheCurrentPlcNames)
{
    const QStringList names{"PLC_0", "Line"};
    struct Case
    {
        QString key;
        QString expected;
    };
    // PLC names match without regard to case and take the current spelling, and a remark in
    // brackets is cut off. An unknown name such as HMI_1 stays, a frame key is only trimmed, and a
    // bracket that is never closed counts as part of the name.
    const QList<Case> cases{
        {"plc|path:Project/Devices/plc_0", "plc|path:Project/Devices/PLC_0"},
        {"plc|path:Project/Devices/PLC_0(Mixer)", "plc|path:Project/Devices/PLC_0"},
        {"folder|path:Project/Devices/LINE/FB/Drives", "folder|path:Project/Devices/Line/FB/Drives"},
        {"hmi|path:Project/Devices/HMI_1", "hmi|path:Project/Devices/HMI_1"},
        {"  frame|path:plc_0/FB/Motor ", "frame|path:plc_0/FB/Motor"},
        {"plc|path:Project/Devices/PLC_0(", "plc|path:Project/Devices/PLC_0("},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canonicalizeTreePathKey(c.key, names), c.expected) << qPrintable(c.key);
    EXPECT_EQ(canonicalizeTreePathKey("plc|path:a/plc_0", {}), "plc|path:a/plc_0");
    EXPECT_EQ(plcNameOfKeyPath("Project/Devices/PLC_0 (Mixer) "), "PLC_0");
    // A name that is nothing but a bracket is kept, as cutting it would leave no name.
    EXPECT_EQ(plcNameOfKeyPath("Project/Devices/(x)"), "(x)");
    EXPECT_EQ(normalizeTreePath(" a\\\\b//c "), "a/b/c");
}

TEST(TreePathMerge, EntriesAreReadByTheirChangeWordAndFilteredUnderGivenPlcs)
{
    struct Case
    {
        QJsonValue value;
        QString entry;
        QString change;
    };
    // Entry and change are read independently: a number as entry leaves the change intact, and an
    // unknown word empties only the change.
    const QList<Case> cases{
        {op(" frame|path:A ", "Delete"), "frame|path:A", "delete"},
        {op("frame|path:A", "UPDATE"), "frame|path:A", "update"},
        {op("frame|path:A", "remove"), "frame|path:A", ""},
        {QJsonObject{{"entry", 3}, {"change", "new"}}, "", "new"},
        {QJsonValue("frame|path:A"), "", ""},
    };
    for (const Case &c : cases) {
        const TreeOperation read = readTreeOperation(c.value);
        EXPECT_EQ(read.entry, c.entry);
        EXPECT_EQ(read.change, c.change);
    }
    const QJsonArray list{op("plc|path:P/PLC_0", "update"), op("folder|path:P/PLC_0/FB/A", "new"),
                          op("frame|path:PLC_0/FB/Motor", "update"), op("frame|path:PLC_1/Main", "update"),
                          QJsonValue(7)};
    EXPECT_EQ(text(dropEntriesUnderPlcs(list, {})), text(list));
    // The folder entry goes because its path lies below P/PLC_0, the frame entry because its path
    // starts with the bare name PLC_0. The PLC's own entry stays, and so does the 7, which is no
    // operation at all.
    EXPECT_EQ(text(dropEntriesUnderPlcs(list, {"P/PLC_0"})),
              text(QJsonArray{op("plc|path:P/PLC_0", "update"), op("frame|path:PLC_1/Main", "update"), 7}));
}

TEST(TreePathMerge, SideFilesAndFolders)
{
    EXPECT_EQ(treePathsFilePath("/tmp/b/b1.prj.data"), "/tmp/b/b1.prj.tree_paths.json");
    EXPECT_EQ(normalizeProjectFolder(" C:\\Data\\\\ "), "C:/Data");
    // The root loses its only slash and so ends up the same as a blank folder.
    EXPECT_EQ(normalizeProjectFolder("/"), "");
    EXPECT_EQ(normalizeProjectFolder("  "), "");
    EXPECT_EQ(normalizeProjectFolder("/p/./a/../b/"), "/p/b");

    // Bad elements are skipped one by one without failing the document. Of the paths, 3 and the
    // empty text drop out; of the ids only PLC_0 is left, since the others have a number instead
    // of text, a blank name or text that is no number.
    const TreePathsRecord record = parseTreePathsDocument(
        R"({"version":2,"paths":["frame|path:PLC_0/Main",3,"", " plc|path:P/PLC_0 "],)"
        R"("plc_ptrs":{"PLC_0":"42","PLC_1":42," ":"7","PLC_2":"x"},"project_fold":"C:\\Data\\"})");
    EXPECT_EQ(record.keys, QStringList({"frame|path:PLC_0/Main", "plc|path:P/PLC_0"}));
    EXPECT_EQ(record.plcIds.keys(), QList<QString>({"PLC_0"}));
    EXPECT_EQ(record.plcIds.value("PLC_0"), 42u);
    EXPECT_TRUE(record.hasPlcIds);
    EXPECT_EQ(record.projectFolder, "C:/Data");
    const TreePathsRecord empty = parseTreePathsDocument(R"({"paths":"x","plc_ptrs":{}})");
    EXPECT_TRUE(empty.keys.isEmpty());
    // The flag says that the document had a plc_ptrs object, even an empty one, not that an id was
    // read.
    EXPECT_TRUE(empty.hasPlcIds);
    EXPECT_FALSE(parseTreePathsDocument("[1]").hasPlcIds);
}

// A fixture of its own is needed because googletest does not allow TEST and TEST_F under one suite
// name.
class TreePathKeys : public ProjectToolsFixture
{
};

TEST_F(TreePathKeys, TheTreeGivesOneKeyPerItemWithBarePlcNames)
{
    ProjectTree tree(project.get());
    // The main window labels a PLC node with its remark.
    ProjectTree::plcItems(&tree).at(0)->setText(0, "PLC_0(Mixer)");
    QStringList keys = collectProjectTreePathKeys(project.get());
    // The expression has to match the whole key, hence the trailing ".*". Without a match the
    // index is -1 and value() gives an empty string, so the next check fails instead of crashing.
    const QString plcKey = keys.value(keys.indexOf(QRegularExpression("^plc\\|path:.*")));
    EXPECT_TRUE(plcKey.endsWith("/PLC_0")) << qPrintable(plcKey);
    EXPECT_TRUE(keys.contains("frame|path:PLC_0/FB/Motor"));
    EXPECT_TRUE(keys.contains("frame|path:PLC_0/FB/Valve"));
    // removeDuplicates returns how many keys it took out, so 0 means each was there once.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    EXPECT_EQ(currentPlcNames(project.get()), QStringList({"PLC_0"}));
    EXPECT_EQ(collectPlcObjectIds(project.get()).value("PLC_0").toString(),
              QString::number(reinterpret_cast<quintptr>(plc)));
}
