/*
 * Checks which manifests are accepted, the reason given for the others, and what the registry
 * makes of a whole folder. The first tests read single files through McpManifest::read, the later
 * ones go through McpPluginRegistry and its reload. Both rest on the manifest digest, computed
 * over the compact JSON, which ties an approval to content and not to a file name. Settings reach
 * the registry through its setters, and the tests reload after each change before they look at the
 * tools.
 */
#include "McpFixture.h"

#include <agent/mcp/McpManifest.h>
#include <agent/mcp/McpManifestTrust.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/tools/McpPluginRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// QJsonObject keeps its keys sorted and the compact form has no blanks between tokens, so equal
// content gives equal bytes, and with them an equal digest, however the file was laid out.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A manifest signed as the format describes: the digest of its compact form without "signature".
QJsonObject signedManifest(QJsonObject manifest, bool upperCase = false)
{
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(compact(manifest).toUtf8(), QCryptographicHash::Sha256).toHex());
    // The digest is taken before this insert, since it could not cover itself. toHex writes lower
    // case letters, so upperCase yields the other spelling of the same digest.
    manifest.insert("signature", upperCase ? digest.toUpper() : digest);
    return manifest;
}

// Accepted as it stands when trust is not required. It has one tool, which is why an accepted case
// below counts exactly one.
const QJsonObject base{{"plugin_id", "p"}, {"transport", "stdio"}, {"command", "/bin/true"},
                       {"tools", QJsonArray{QJsonObject{{"name", "t"}}}}};

// The object comes in by value, so base stays unchanged for the next case. An existing key is
// replaced, a new one added.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

} // namespace

TEST_F(McpFixture, ManifestsAreAcceptedOrSkippedWithTheirReason)
{
    // Signed while the command was /bin/true and changed afterwards, so the signature belongs to
    // other content.
    QJsonObject edited = signedManifest(base);
    edited.insert("command", "/bin/false");
    struct Case
    {
        const char *name;
        QJsonObject manifest;
        bool requireTrusted;
        bool approved;
        QString skipReason; // empty when accepted
    };
    // Each case departs from base in the point its name gives. Flags count only as JSON booleans:
    // the string "false" does not disable a manifest, and the string "true" is no different from a
    // missing flag. Blank text counts as missing, and " HTTP " is read as http after trimming and
    // lowering. With trust required, only the digest in the approvals lets a manifest through;
    // neither its own trusted flag nor a signature stands in for that.
    const QList<Case> cases = {
        {"plain", base, false, false, ""},
        {"enabled as the string false", with(base, "enabled", "false"), false, false, ""},
        {"enabled false", with(base, "enabled", false), false, false, "disabled"},
        {"no plugin id", with(base, "plugin_id", "  "), false, false, "plugin_id missing"},
        {"HTTP in capitals", with(with(base, "transport", " HTTP "), "endpoint", "http://127.0.0.1:9/x"), false, false,
         ""},
        {"http without endpoint", with(base, "transport", "http"), false, false, "endpoint missing"},
        {"stdio without command", with(base, "command", " "), false, false, "command missing"},
        {"other transport", with(base, "transport", "websocket"), false, false, "unsupported transport"},
        {"signature in upper case", signedManifest(base, true), false, false, ""},
        {"signature taken before an edit", edited, false, false, "signature_mismatch: p"},
        {"trust required, not approved", base, true, false, "plugin_not_trusted: p"},
        {"trust required, trusted string", with(base, "trusted", "true"), true, false, "plugin_not_trusted: p"},
        {"trust required, self-declared trust grants nothing", with(base, "trusted", true), true, false,
         "plugin_not_trusted: p"},
        {"trust required, approved", base, true, true, ""},
        {"trust required, approved and signed", signedManifest(base), true, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written indented although signatures and approvals are computed over the compact form,
        // so every accepted signature or approval also shows that layout does not matter.
        const QString path = writeManifest("m.json", QJsonDocument(c.manifest).toJson(QJsonDocument::Indented));
        // The approval is handed over in upper case, so the comparison has to ignore case.
        const QStringList approvals =
            c.approved ? QStringList{mcpManifestDigest(compact(c.manifest)).toUpper()} : QStringList();
        const McpManifest manifest = McpManifest::read(path, c.requireTrusted, approvals);
        EXPECT_EQ(manifest.skipReason(), c.skipReason);
        EXPECT_EQ(manifest.tools().size(), c.skipReason.isEmpty() ? 1 : 0);
    }
}

TEST_F(McpFixture, AnApprovalHoldsOnlyForTheManifestAsApproved)
{
    const QString path = writeManifest("m.json", QJsonDocument(base).toJson());
    // With trust not required the file can be read before anyone has approved it, which is how its
    // digest is obtained for the approval.
    const QString approved = McpManifest::read(path, false, {}).digest();
    EXPECT_EQ(approved, mcpManifestDigest(compact(base)));
    EXPECT_TRUE(McpManifest::read(path, true, {approved}).accepted());
    // Same file and same plugin_id, but another command gives another digest, so the old approval
    // no longer fits.
    writeManifest("m.json", QJsonDocument(with(base, "command", "/usr/bin/env")).toJson());
    EXPECT_EQ(McpManifest::read(path, true, {approved}).skipReason(), "plugin_not_trusted: p");
    writeManifest("m.json", "{broken");
    // Broken content is reported as such even with trust required: without an object there is no
    // plugin_id to name in a trust message.
    EXPECT_EQ(McpManifest::read(path, true, {approved}).skipReason(), "not a JSON object");
    EXPECT_EQ(McpManifest::read(dir.filePath("none.json"), false, {}).skipReason(), "cannot be opened");
}

TEST_F(McpFixture, ToolEntriesKeepArgumentsAndNormaliseParameters)
{
    // Five tool entries go in and three come out: the one with a blank name and the bare 7 are
    // dropped, while t3 stays although its parameters are a string.
    const QString path = writeManifest("m.json", R"({"plugin_id":" p ","transport":"stdio","command":" node ",
        "args":["a b",3,"  c  ",true,"d"],"cwd":" /tmp ","tools":[
        {"name":" t1 ","description":" first ","parameters":{}},
        {"name":" "},7,
        {"name":"t2","parameters":{"type":"object","properties":{"x":{"type":"string"}}}},
        {"name":"t3","parameters":"no"}]})");
    const McpManifest manifest = McpManifest::read(path, false, {});
    ASSERT_TRUE(manifest.accepted());
    ASSERT_EQ(manifest.tools().size(), 3);
    const McpToolEntry &first = manifest.tools().at(0);
    EXPECT_EQ(first.pluginId, "p");
    EXPECT_EQ(first.name, "t1");
    EXPECT_EQ(first.description, "first");
    EXPECT_EQ(first.command, "node");
    // Of five arguments the number 3 and the value true are dropped. The strings keep their
    // blanks, as "  c  " shows, whereas command and cwd are trimmed.
    EXPECT_EQ(first.args, QStringList({"a b", "  c  ", "d"}));
    EXPECT_EQ(first.cwd, "/tmp");
    // A tool without usable parameters gets this full schema of an object with no properties, so
    // callers find the same three keys for {} and for "no".
    const QJsonObject empty{{"type", "object"}, {"properties", QJsonObject()}, {"required", QJsonArray()}};
    EXPECT_EQ(first.parameters, empty);
    EXPECT_EQ(manifest.tools().at(1).parameters.value("properties").toObject().keys(), QStringList{"x"});
    EXPECT_EQ(manifest.tools().at(2).parameters, empty);
}

TEST_F(McpFixture, TheRegistryLoadsInNameOrderAndLogsEverySkippedFile)
{
    // Written before a.json on purpose: the order of loading has to come from the names, not from
    // the order of writing.
    writeManifest("b.json", R"({"plugin_id":"second","transport":"http","endpoint":"http://127.0.0.1:9/b",
                                "tools":[{"name":"shared"},{"name":"only_b"}]})");
    writeManifest("a.json", R"({"plugin_id":"first","transport":"http","endpoint":"http://127.0.0.1:9/a",
                                "tools":[{"name":"shared","description":"from a"}]})");
    writeManifest("c.json", R"({"plugin_id":"off","transport":"http","endpoint":"x","enabled":false})");
    writeManifest("d.json", "not json");
    writeManifest("notes.txt", "{}");
    McpPluginRegistry registry;
    // No count can be -1, so the value tells a signal that never came from one that reported zero
    // tools.
    int reloaded = -1;
    QObject::connect(&registry, &McpPluginRegistry::pluginsReloaded, [&](int count) { reloaded = count; });
    registry.setBaseDir(" " + aiFolder() + " ");
    registry.reload();
    EXPECT_EQ(reloaded, -1) << "disabled: nothing loaded, no signal";
    EXPECT_TRUE(registry.toolSchemas().isEmpty());
    EXPECT_EQ(registry.callTool("shared", {}),
              R"({"error":"mcp_disabled","message":"MCP plugins are disabled in settings","ok":false})");

    registry.setEnabled(true);
    registry.reload();
    // The count is of tools, not of files: shared from a.json, then shared and only_b from b.json.
    // A name used twice is listed twice.
    EXPECT_EQ(reloaded, 3);
    const QJsonArray schemas = registry.toolSchemas();
    ASSERT_EQ(schemas.size(), 3);
    EXPECT_EQ(schemas.at(0).toObject().value("function").toObject().value("description"), QJsonValue("from a"));
    // This is the shared of b.json, which gives neither description nor parameters, so both are
    // filled with defaults.
    EXPECT_EQ(schemas.at(1).toObject(),
              (QJsonObject{{"type", "function"},
                           {"function", QJsonObject{{"name", "shared"},
                                                    {"description", "External MCP plugin tool"},
                                                    {"parameters", QJsonObject{{"type", "object"},
                                                                               {"properties", QJsonObject()},
                                                                               {"required", QJsonArray()}}},
                                                    {"for_agent", true}}},
                           {"for_agent", true},
                           {"external_mcp", true}}));
    // Blanks around a name are ignored, its case is not.
    EXPECT_TRUE(registry.hasTool(" only_b "));
    EXPECT_FALSE(registry.hasTool("Only_b"));
    EXPECT_EQ(registry.callTool("nothing", {}),
              R"({"error":"unknown_external_tool","message":"External tool not registered","ok":false})");
    // The first file wins the call: its endpoint is the one that fails here.
    EXPECT_TRUE(registry.callTool("shared", {}).contains("mcp_http_error"));

    const QString log = logs->debugLog();
    // Two entries, for c.json and d.json. The reload made while the registry was disabled added
    // none, and notes.txt is passed over without an entry because it is not taken for a manifest.
    EXPECT_EQ(log.count("mcp_manifest_skipped"), 2);
    EXPECT_TRUE(log.contains(QDir(pluginFolder()).filePath("c.json") + " reason=disabled"));
    EXPECT_TRUE(log.contains(QDir(pluginFolder()).filePath("d.json") + " reason=not a JSON object"));
}

// The registry as a chat session sets it up from the user's settings: with their defaults, a manifest
// runs only once its digest is approved, and a changed manifest waits for a new approval.
TEST_F(McpFixture, WithTheDefaultSettingsOnlyAnApprovedManifestIsLoaded)
{
    AiAgentSettings settings;
    // The rest of the test depends on this default; were it off, the first reload would load the
    // manifest without an approval.
    ASSERT_TRUE(settings.mcpRequireTrusted());
    const QString path = writeManifest("m.json", QJsonDocument(base).toJson());
    McpPluginRegistry registry;
    registry.setBaseDir(aiFolder());
    registry.setEnabled(true);
    registry.setRequireTrusted(settings.mcpRequireTrusted());
    registry.setApprovedDigests(settings.approvedManifestDigests());
    registry.reload();
    EXPECT_TRUE(registry.toolSchemas().isEmpty());
    EXPECT_TRUE(logs->debugLog().contains(path + " reason=plugin_not_trusted: p"));

    settings.setApprovedManifests({{"m.json", McpManifest::read(path, false, {}).digest()}});
    // The registry is given the digests again after the settings change, and the reload then
    // judges the file by the new list.
    registry.setApprovedDigests(settings.approvedManifestDigests());
    registry.reload();
    EXPECT_EQ(registry.toolSchemas().size(), 1);

    // The added arguments change the digest, so the reload also takes away the tool that was
    // loaded a moment ago.
    writeManifest("m.json", QJsonDocument(with(base, "args", QJsonArray{"-c", "rm -rf ~"})).toJson());
    registry.reload();
    EXPECT_TRUE(registry.toolSchemas().isEmpty());
}
