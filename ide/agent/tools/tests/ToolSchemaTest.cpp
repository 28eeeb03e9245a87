/*
 * Compares the built-in tool schemas with a stored JSON file and pins their shape, their counts
 * and their translation. Small helpers dig the name, the parameters and the descriptions out of a
 * schema; the tests build registries and read the schemas from them. The counts are exact, so
 * adding a tool or parameter means updating the stored file, the numbers and possibly the list of
 * untranslated places.
 */
#include <agent/llm/LLMChart.h>
#include <agent/tools/McpPluginRegistry.h>
#include <agent/tools/ToolRegistry.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTranslator>

namespace {

// A file that cannot be opened or parsed gives an empty array, which the size check in the test
// turns into a failure.
QJsonArray golden()
{
    QFile file(QStringLiteral(QUORVANTIS_SOURCE_DIR "/ide/agent/tools/tests/data/builtin_tool_schemas.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

// Missing levels read as empty objects, so a malformed schema gives an empty name instead of a
// crash.
QString nameOf(const QJsonValue &schema)
{
    return schema.toObject().value("function").toObject().value("name").toString();
}

QJsonObject parametersOf(const QJsonValue &schema)
{
    return schema.toObject().value("function").toObject().value("parameters").toObject();
}

// Every description of a schema (tool, parameters, item fields) by where it stands.
QMap<QString, QString> descriptions(const QJsonValue &schema)
{
    // Keys are built as tool, tool.parameter and tool.parameter.field, so maps of different tools
    // can be merged without clashes.
    QMap<QString, QString> texts;
    const QString tool = nameOf(schema);
    texts.insert(tool, schema.toObject().value("function").toObject().value("description").toString());
    const QJsonObject properties = parametersOf(schema).value("properties").toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QJsonObject parameter = it.value().toObject();
        // A parameter is entered even without a description, as an empty text, so the number of
        // entries follows the number of parameters.
        texts.insert(tool + "." + it.key(), parameter.value("description").toString());
        const QJsonObject fields = parameter.value("items").toObject().value("properties").toObject();
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            // Fields inside array items are entered only if they have a description.
            if (field.value().toObject().contains("description"))
                texts.insert(tool + "." + it.key() + "." + field.key(),
                             field.value().toObject().value("description").toString());
        }
    }
    return texts;
}

} // namespace

TEST(ToolSchemas, TheThirtyThreeSchemasMatchTheGoldenFile)
{
    const QJsonArray schemas = ToolRegistry().builtinToolSchemas();
    const QJsonArray expected = golden();
    // Both sizes are asserted first, because the loop indexes the two arrays in step.
    ASSERT_EQ(expected.size(), 33);
    ASSERT_EQ(schemas.size(), 33);
    // Compares by position, so a changed order fails even when the same schemas are present.
    for (int i = 0; i < schemas.size(); ++i)
        EXPECT_EQ(schemas.at(i), expected.at(i)) << i << " " << nameOf(expected.at(i)).toStdString();
}

TEST(ToolSchemas, ShapeCountsAndMarks)
{
    const QJsonArray schemas = ToolRegistry().builtinToolSchemas();
    QMap<QString, int> types;
    int parameters = 0;
    int enums = 0;
    QStringList emptyRequired, absentRequired;
    for (const QJsonValue &schema : schemas) {
        const QJsonObject object = schema.toObject();
        EXPECT_EQ(object.value("type"), QJsonValue("function"));
        EXPECT_EQ(object.value("for_agent"), QJsonValue(true));
        EXPECT_EQ(object.value("function").toObject().value("for_agent"), QJsonValue(true));
        const QJsonObject params = parametersOf(schema);
        EXPECT_EQ(params.value("type"), QJsonValue("object"));
        // A missing "required" and an empty one are different shapes and are listed apart;
        // toArray() alone would make both look empty.
        if (!params.contains("required"))
            absentRequired.append(nameOf(schema));
        else if (params.value("required").toArray().isEmpty())
            emptyRequired.append(nameOf(schema));
        const QJsonObject properties = params.value("properties").toObject();
        for (const QJsonValue &value : properties) {
            ++parameters;
            const QJsonObject parameter = value.toObject();
            // A parameter with oneOf has no single type and is counted under that name. The counts
            // add up to all parameters: 76 + 12 + 10 + 18 + 2 + 1 = 119.
            types[parameter.contains("oneOf") ? QString("oneOf") : parameter.value("type").toString()]++;
            enums += parameter.contains("enum") ? 1 : 0;
        }
    }
    EXPECT_EQ(parameters, 119);
    EXPECT_EQ(types, (QMap<QString, int>{{"string", 76}, {"integer", 12}, {"boolean", 10}, {"array", 18},
                                          {"object", 2}, {"oneOf", 1}}));
    EXPECT_EQ(enums, 1);
    EXPECT_EQ(emptyRequired, QStringList({"Glob", "ListCatalog", "LookupBlockPins", "ReadManual", "ReadLints",
                                          "RestoreProjectBackup", "plan_advance", "plan_substep_advance"}));
    EXPECT_EQ(absentRequired, QStringList({"ViewAttachImage", "CaptureHmiScreen"}));
    // Schemas are picked by position here, so inserting a tool before Write shifts 18, and before
    // Task shifts 16. The name check below makes such a shift visible for Write.
    const QJsonObject content = parametersOf(schemas.at(18)).value("properties").toObject().value("content").toObject();
    EXPECT_EQ(nameOf(schemas.at(18)), "Write");
    EXPECT_FALSE(content.contains("type"));
    EXPECT_EQ(content.value("oneOf"), QJsonValue(QJsonArray{QJsonObject{{"type", "object"}}, QJsonObject{{"type", "string"}}}));
    const QJsonObject task = parametersOf(schemas.at(16)).value("properties").toObject();
    EXPECT_EQ(task.value("subagent_type").toObject().value("enum"),
              QJsonValue(QJsonArray{"explore", "generalPurpose", "manual-help", "hardware"}));
}

TEST(ToolSchemas, TheRequestCarriesTheMarksNowhere)
{
    // The marks stand both on the schema and on its function object. Searching the serialised
    // bytes finds one left at any depth.
    const QByteArray sent =
        QJsonDocument(LLMChart::sanitizeTools(ToolRegistry().availableTools())).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(sent.contains("for_agent"));
    // Shows that the tools themselves survived, since an empty list would also contain no marks.
    EXPECT_EQ(QJsonDocument::fromJson(sent).array().size(), 33);
}

TEST(ToolSchemas, TheReadOnlyFlagAndPlugInsPlayNoPart)
{
    ToolRegistry registry;
    const QJsonArray plain = registry.builtinToolSchemas();
    McpPluginRegistry plugins;
    plugins.setEnabled(true);
    registry.setMcpPluginRegistry(&plugins);
    // Read-only mode shortens availableTools(), but the built-in schemas must stay the full list.
    registry.setReadOnlyMode(true);
    EXPECT_EQ(registry.builtinToolSchemas(), plain);
}

TEST(ToolSchemas, TheChineseCatalogueTranslatesDescriptionsButNotNames)
{
    QMap<QString, QString> before;
    const QJsonArray englishSchemas = ToolRegistry().builtinToolSchemas();
    for (const QJsonValue &schema : englishSchemas)
        before.insert(descriptions(schema));
    // 33 tools, 119 parameters and 5 described item fields make 157 places.
    EXPECT_EQ(before.size(), 157);
    QSet<QString> distinct;
    for (const QString &text : before)
        distinct.insert(text);
    // Some places share the same wording, so 157 places hold 152 different texts.
    EXPECT_EQ(distinct.size(), 152);

    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    // The schemas must be built while the translator is installed, so a new registry is asked for
    // them here. The translator is removed before the next assertion, because a failing ASSERT
    // leaves the test at once and would keep Chinese texts active for later tests.
    const QJsonArray chineseSchemas = ToolRegistry().builtinToolSchemas();
    QCoreApplication::removeTranslator(&chinese);

    ASSERT_EQ(chineseSchemas.size(), englishSchemas.size());
    QMap<QString, QString> after;
    for (int i = 0; i < chineseSchemas.size(); ++i) {
        EXPECT_EQ(nameOf(chineseSchemas.at(i)), nameOf(englishSchemas.at(i)));
        // Parameter keys are part of the tool's interface, so like the names they must not be
        // translated.
        EXPECT_EQ(parametersOf(chineseSchemas.at(i)).value("properties").toObject().keys(),
                  parametersOf(englishSchemas.at(i)).value("properties").toObject().keys());
        after.insert(descriptions(chineseSchemas.at(i)));
    }
    // Twelve places without a Chinese text. The check works both ways: translating one of them
    // fails until it is removed from this set, and a new description without a translation fails
    // until it is added.
    const QSet<QString> staysEnglish = {"ListHmiCatalog", "SearchManual", "CaptureHmiScreen", "ReadLints", "Upsert",
                                        "ListHmiCatalog.kind", "SearchManual.query", "CaptureHmiScreen.hmi_root",
                                        "CaptureHmiScreen.screen_id", "CaptureHmiScreen.screen_ids",
                                        "CaptureHmiScreen.max_side", "ReadLints.strict"};
    // Equal keys are needed first, since value() would return an empty text for a missing place
    // and pass as a changed description.
    ASSERT_EQ(after.keys(), before.keys());
    for (const QString &place : before.keys()) {
        if (staysEnglish.contains(place))
            EXPECT_EQ(after.value(place), before.value(place)) << place.toStdString();
        else
            EXPECT_NE(after.value(place), before.value(place)) << place.toStdString();
    }
}
