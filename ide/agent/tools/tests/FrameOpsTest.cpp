/*
 * Tests the helpers beneath the tools that find, create, delete and describe frames, partly by
 * direct calls and partly through the tools built on them. A path given by the model is first
 * resolved to one frame, leniently as to case and separators, and the answer shows the input and
 * resolved paths when they differ. Plug-in frames need extra care, since their key can appear
 * twice in a path. The last test therefore registers a plug-in and has to take it down again
 * itself.
 */
#include "ProjectToolsFixture.h"

#include <agent/tools/project/AiFrameToolOps.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/frame/Hardwareconfig.h>
#include <project/PluginFramebase.h>
#include <project/tests/TestBusPlugin.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QCoreApplication>

#include <PrintQt.h>

namespace {

class FrameOps : public ProjectToolsFixture
{
};

TEST_F(FrameOps, ResolutionFailuresAndPathFields)
{
    const AiFrameResolveResult blank = AiFrameToolOps::resolveFrame(project.get(), "   ");
    EXPECT_EQ(blank.errorCode, "missing_required_params");
    EXPECT_EQ(blank.message, "Missing required parameter: path");

    // Both names match "MOTOR 1" once case, blank and underscore are ignored, and neither matches
    // it exactly, so the resolver must list them instead of picking one. The input path is
    // reported trimmed but otherwise as given.
    addTextBlock(plc->getFBs(), "Motor_1", "st", motorSource());
    addTextBlock(plc->getFBs(), "Motor1", "st", motorSource());
    const QJsonObject ambiguous =
        AiFrameToolOps::resolveErrorObject(AiFrameToolOps::resolveFrame(project.get(), " PLC_0/FB/MOTOR 1 "));
    EXPECT_EQ(ambiguous.value("error").toString(), "ambiguous_path");
    EXPECT_EQ(ambiguous.value("input_path").toString(), "PLC_0/FB/MOTOR 1");
    EXPECT_EQ(ambiguous.value("candidates").toArray(), QJsonArray({"Motor1", "Motor_1"}));

    // Differences in case alone are resolved, and the longer names Motor1 and Motor_1 don't make
    // this ambiguous.
    const AiFrameResolveResult loose = AiFrameToolOps::resolveFrame(project.get(), "plc_0/fb/motor");
    ASSERT_TRUE(loose.ok);
    EXPECT_TRUE(loose.resolution.changed);
    QJsonObject fields;
    AiFrameToolOps::putResolvedPathFields(fields, loose);
    EXPECT_EQ(fields, QJsonObject({{"path", "PLC_0/FB/Motor"},
                                   {"input_path", "plc_0/fb/motor"},
                                   {"resolved_path", "PLC_0/FB/Motor"}}));

    // The repeated key collapses into one even when its case differs, and the part after # is
    // kept. The last of these calls goes the other way and writes the key twice.
    EXPECT_EQ(canonicalPluginFramePath("PLC_0/plugins/EthernetIP_Master/ethernetip_master#devices"),
              "PLC_0/plugins/EthernetIP_Master#devices");
    EXPECT_EQ(canonicalPluginFramePath("PLC_0\\plugins\\Key"), "PLC_0/plugins/Key");
    EXPECT_EQ(toPluginFrameFullPath("PLC_0/plugins/Key#x"), "PLC_0/plugins/Key/Key#x");
}

TEST_F(FrameOps, LintItemsGuidanceCreateDeleteAndComment)
{
    AiFrameDiagnostic noLine;
    noLine.message = "whole frame";
    noLine.severity = "error";
    AiFrameDiagnostic third;
    third.line = 3;
    third.message = "here";
    third.severity = "warning";
    third.section = "VAR";
    const QJsonArray items = AiFrameToolOps::lintItemsJson({noLine, third});
    // A finding without a line says nothing about a position, so both fields are left out. The
    // second one has a line but no column and reports column 0; the default of -1 tells that 0
    // from a missing field.
    EXPECT_FALSE(items.at(0).toObject().contains("line"));
    EXPECT_FALSE(items.at(0).toObject().contains("column"));
    EXPECT_EQ(items.at(1).toObject().value("column").toInt(-1), 0);
    EXPECT_EQ(items.at(1).toObject().value("section").toString(), "VAR");

    AiTextBlock *second = addTextBlock(plc->getFBs(), "Gate", "ld", "{\"networks\":[]}");
    for (const char *path : {"PLC_0/FB/Valve", "PLC_0/FB/Gate", "PLC_0/FB/Motor"})
        call("Read", {{"path", path}});
    // Guidance is tracked by kind of source, not by block: the read of Valve uses it up for Gate,
    // while Motor still gets its own.
    EXPECT_EQ(valve->guidanceAsked, QList<bool>({true}));
    EXPECT_EQ(second->guidanceAsked, QList<bool>({false}));
    EXPECT_EQ(motor->guidanceAsked, QList<bool>({true}));

    // No kind of frame follows from this path, so the error carries a catalog of directories the
    // caller can choose from.
    const AiCreateResult unknown = AiFrameToolOps::createFrame(project.get(), {{"path", "Somewhere/Else"}});
    EXPECT_EQ(unknown.error, "cannot_infer_kind");
    EXPECT_TRUE(unknown.toJson().value("directory_catalog").isArray());
    EXPECT_FALSE(unknown.toJson().value("directory_catalog").toArray().isEmpty());

    const AiCreateResult object = AiFrameToolOps::createFrame(
        project.get(), {{"path", "PLC_0/FB/Pump"}, {"content", QJsonObject{{"b", 1}, {"a", "x"}}}});
    EXPECT_TRUE(object.ok) << object.message.toStdString();
    // QJsonObject keeps its keys sorted, so a comes before b whatever the order in which they were
    // given. A bare number isn't content and yields an empty text.
    EXPECT_EQ(AiFrameToolOps::contentText(QJsonObject{{"b", 1}, {"a", "x"}}), R"({"a":"x","b":1})");
    EXPECT_EQ(AiFrameToolOps::contentText(42), QString());

    const QJsonObject deleted = call("Delete", {{"path", "plc_0/fb/motor"}});
    EXPECT_EQ(deleted.value("path").toString(), "PLC_0/FB/Motor");
    EXPECT_EQ(deleted.value("input_path").toString(), "plc_0/fb/motor");
    EXPECT_EQ(deleted.value("resolved_path").toString(), "PLC_0/FB/Motor");
    const QJsonObject exact = call("Delete", {{"path", "PLC_0/FB/Valve"}});
    EXPECT_TRUE(exact.value("ok").toBool()) << compactJson(exact).toStdString();
    // The extra path fields appear only when the given path had to be corrected, as with the
    // lower-case Motor above.
    EXPECT_FALSE(exact.contains("input_path"));

    ProgramEditorFrame *gate = plc->getFBs()->findBlockByPath("PLC_0/FB/Gate");
    gate->comment = "old";
    // A blank comment counts as success but leaves the old one in place, so it can't be used to
    // clear it. Other texts are trimmed, and a frame that isn't a program block returns false.
    EXPECT_TRUE(AiFrameToolOps::setBlockComment(gate, "   "));
    EXPECT_EQ(gate->comment, "old");
    EXPECT_TRUE(AiFrameToolOps::setBlockComment(gate, " new "));
    EXPECT_EQ(gate->comment, "new");
    EXPECT_FALSE(AiFrameToolOps::setBlockComment(plc->findSimpleFrame("Hardwareconfig"), "x"));
}

TEST_F(FrameOps, APluginFrameIsReportedWithItsKeyOnce)
{
    TestBusPlugin plugin;
    ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
    QString error;
    bool existed = false;
    ASSERT_NE(plc->createPluginFrame("K", &error, &existed), nullptr) << error.toStdString();
    // The short path, a doubled key in another case and backslashes must all give the same
    // canonical path.
    for (const char *path : {"PLC_0/plugins/K", "plc_0/plugins/k/K", "PLC_0\\plugins\\K\\K"}) {
        const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project.get(), path);
        EXPECT_TRUE(resolved.ok) << path << " " << resolved.message.toStdString();
        EXPECT_EQ(resolved.framePath, "PLC_0/plugins/K") << path;
    }
    EXPECT_TRUE(ToolUtil::allFramePaths(project.get()).contains("PLC_0/plugins/K"));
    // The plug-in is a local object, so the frames made from it and its registration have to be
    // gone before the test returns. The deferred deletions are delivered before and after the PLC
    // is removed, and only then is the key released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    project->removePlc(plc);
    plc = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FieldbusPluginManager::instance().unregisterPlugin("K");
}

} // namespace
