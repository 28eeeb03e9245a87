/*
 * Checks which tools a ToolRegistry offers, and in which order, as read-only mode and the plug-in
 * registry are switched. Built-in tools come first and plug-in tools are appended, so the tests
 * cut the list at 33 names in a normal turn and at 25 in a read-only one.
 */
#include "McpFixture.h"

#include <agent/tools/McpPluginRegistry.h>
#include <agent/tools/ToolRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Keeps the order of the list. A tool without a function name adds an empty string, so the count
// still matches.
QStringList names(const QJsonArray &tools)
{
    QStringList out;
    for (const QJsonValue &tool : tools)
        out.append(tool.toObject().value("function").toObject().value("name").toString());
    return out;
}

} // namespace

// Create has a row in the kind table but is not offered to the model.
TEST(ToolRegistry, ANewRegistryListsTheBuiltInToolsWithoutCreate)
{
    const ToolRegistry registry;
    const QStringList tools = names(registry.availableTools());
    EXPECT_EQ(tools.size(), 33);
    EXPECT_FALSE(tools.contains("Create"));
    EXPECT_EQ(tools, names(registry.builtinToolSchemas()));
}

TEST(ToolRegistry, ReadOnlyModeKeepsTheReadingToolsInBuilderOrder)
{
    ToolRegistry registry;
    registry.setReadOnlyMode(true);
    // Of the 33 tools the 8 writing ones drop out, leaving 25. The asking and planning tools stay
    // although they have no kind.
    EXPECT_EQ(names(registry.availableTools()),
              QStringList({"Glob", "ListCatalog", "ListHmiCatalog", "ListEipEds", "SearchEipEds", "ReadEipEds",
                           "LookupBlockPins", "Read", "ReadBackup", "Grep", "SearchManual", "ReadManual",
                           "ListAttachFolder", "ViewAttachImage", "CaptureHmiScreen", "SearchAttachDoc", "Task",
                           "ReadLints", "Command", "findtool", "ask_user", "plan_advance", "declare_sub_plan_steps",
                           "plan_substep_advance", "plan_substep_reopen"}));
}

TEST_F(McpFixture, ExternalToolsFollowTheBuiltInOnesAndReadOnlyTurnsKeepOnlyReadOnlyOnes)
{
    writeManifest("a.json", R"({"plugin_id":"fs","transport":"http","endpoint":"http://127.0.0.1:1/rpc","tools":[
        {"name":"fs_write_file"},{"name":"DeleteRows"},{"name":"read_file"},
        {"name":"set_value"},{"name":"list_items","read_only":true},{"name":"peek","read_only":"true"}]})");
    // Declared before the registry that is given its address, so it is destroyed after it.
    McpPluginRegistry plugins;
    plugins.setBaseDir(aiFolder());
    ToolRegistry registry;
    registry.setMcpPluginRegistry(&plugins);
    plugins.setEnabled(true);
    plugins.reload();
    // None of these but list_items may survive read-only mode: read_file only sounds harmless, and
    // peek gives read_only as the string "true" instead of a boolean.
    const QStringList external = {"fs_write_file", "DeleteRows", "read_file", "set_value", "list_items", "peek"};
    EXPECT_EQ(names(registry.availableTools()).mid(33), external);
    registry.setReadOnlyMode(true);
    EXPECT_EQ(names(registry.availableTools()).mid(25), QStringList{"list_items"})
        << "only a manifest entry's own read_only true lets a plug-in tool into a read-only turn";
    registry.setReadOnlyMode(false);
    plugins.setEnabled(false);
    EXPECT_EQ(names(registry.availableTools()).size(), 33) << "a registry set but disabled adds nothing";
}
