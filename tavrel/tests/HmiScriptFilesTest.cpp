// Writing scripts.json and tasks.json, read back through the shared readers.

#include <tavrel/script/HmiScriptFiles.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <PrintQt.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Hmi;

TEST(HmiScriptFiles, WritersKeepOnlyWhatDiffersFromTheDefaults)
{
    TaskDef plain;
    plain.id = QStringLiteral("t1");
    plain.event = QStringLiteral("onStart");
    plain.source = QStringLiteral("hmi.prev();");
    EXPECT_EQ(QJsonDocument(taskToJson(plain)).toJson(QJsonDocument::Compact),
              QByteArray(R"({"event":"onStart","id":"t1","source":"hmi.prev();"})"));

    TaskDef both = plain;
    both.event = QStringLiteral("onTagChange");
    both.tags = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    both.mode = QStringLiteral("edgeRise");
    both.debounceMs = 20;
    both.scriptId = QStringLiteral(" lib1 ");
    const QJsonObject written = taskToJson(both);
    EXPECT_EQ(written.value(QStringLiteral("scriptId")).toString(), QStringLiteral("lib1"));
    EXPECT_FALSE(written.contains(QStringLiteral("source")));
    const TaskDef back = taskFromJson(written);
    EXPECT_EQ(back.tags, both.tags);
    EXPECT_EQ(back.mode, QStringLiteral("edgeRise"));
    EXPECT_EQ(back.debounceMs, 20);
    EXPECT_TRUE(back.source.isEmpty());
    EXPECT_EQ(tasksFromJson(tasksToJson({plain, both})).size(), 2);

    const ScriptLibDef lib{QStringLiteral("lib1"), QString(), QStringLiteral("hmi.prev();")};
    EXPECT_EQ(QJsonDocument(scriptLibToJson(lib)).toJson(QJsonDocument::Compact),
              QByteArray(R"({"id":"lib1","source":"hmi.prev();"})"));
    EXPECT_EQ(scriptLibsFromJson(scriptLibsToJson({lib})).value(0).source, lib.source);
}

TEST(HmiScriptFiles, CompletionWords)
{
    const QStringList words = scriptCompletionWords({QStringLiteral("Speed"), QString(), QStringLiteral("Speed")},
                                                    {QStringLiteral("main")});
    EXPECT_EQ(words.first(), QStringLiteral("hmi.ackAlarm("));
    EXPECT_TRUE(words.contains(QStringLiteral("Math.sqrt(")));
    EXPECT_TRUE(words.contains(QStringLiteral("hmi.ctx.oldValue")));
    EXPECT_EQ(words.mid(words.size() - 2), QStringList({"'Speed'", "'main'"}));
    EXPECT_EQ(words.size(), 12 + 7 + 10 + 2);
}
