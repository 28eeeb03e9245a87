// One program block road as the agent's tools take it: an ST block written
// with a fault and repaired by a replacement, a ladder network replaced, the
// project built, and every path read back after the project is reopened.
#include "ProgramBlockFixture.h"

#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BuildMessage.h>
#include <project/PLC_Project.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString calcSource = "FUNCTION_BLOCK Calc\n"
                           "VAR_INPUT\n"
                           "    a : INT;\n"
                           "END_VAR\n"
                           "VAR_OUTPUT\n"
                           "    q : INT;\n"
                           "END_VAR\n"
                           "q := a + missingVar;\n"
                           "END_FUNCTION_BLOCK";
// The editor keeps declarations and body apart: read back, a blank line parts them.
const QString calcStored = QString(calcSource).replace("END_VAR\nq", "END_VAR\n\nq") + "\n";

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

TEST_F(ProgramBlockFixture, WriteRepairReplaceBuildAndReadBack)
{
    stBlock("Calc", QString());
    const QJsonObject written = write("PLC0/FB/Calc", calcSource);
    ASSERT_TRUE(written["ok"].toBool()) << compact(written).toStdString();
    const QJsonObject report = written["data"].toObject();
    EXPECT_FALSE(report["lint_clean"].toBool()) << compact(report).toStdString();
    EXPECT_EQ(report["lint_mode"], "build");
    EXPECT_EQ(report["content"], calcStored) << compact(report).toStdString();
    EXPECT_EQ(report["truncated"], false);
    EXPECT_EQ(report["variables"], "VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    q : INT;\nEND_VAR");
    EXPECT_TRUE(report.contains("fix_hint"));

    const QJsonObject repaired = patch("PLC0/FB/Calc", {{"old_string", "a + missingVar"}, {"new_string", "a * 2"}});
    ASSERT_TRUE(repaired["ok"].toBool()) << compact(repaired).toStdString();
    EXPECT_EQ(repaired["replacements"], 1);
    EXPECT_TRUE(repaired["data"].toObject()["lint_clean"].toBool()) << compact(repaired).toStdString();
    EXPECT_EQ(repaired["data"].toObject()["lint_mode"], "build");
    EXPECT_TRUE(lint("PLC0/FB/Calc", true)["ok"].toBool()) << compact(lint("PLC0/FB/Calc", true)).toStdString();

    // The main program's first network, replaced through the ladder editor.
    const QJsonObject replaced =
        patch("PLC0/Main", {{"network", "Network_1"}, {"old_string", ""}, {"new_string", "Y0 := X0;"}});
    ASSERT_TRUE(replaced["ok"].toBool()) << compact(replaced).toStdString();
    EXPECT_EQ(replaced["replacements"], 1);
    EXPECT_FALSE(replaced["data"].toObject().contains("lint_clean")) << "a ladder replacement runs no lint";

    QStringList output;
    std::vector<BuildMessage> messages;
    {
        BuildMessageCapture capture(&output, &messages);
        EXPECT_NE(plc->convert(), "Conversion failed") << output.join('\n').toStdString();
    }
    EXPECT_FALSE(plc->codeWords.isEmpty());

    // What was written is what the project file keeps.
    ASSERT_TRUE(project->saveProject());
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    plc = project->findPlc("PLC0");
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(read("PLC0/FB/Calc", 1, 0)["content"], QString(calcStored).replace("a + missingVar", "a * 2")) << compact(read("PLC0/FB/Calc", 1, 0)).toStdString();
    const QJsonObject main = QJsonDocument::fromJson(read("PLC0/Main", 1, 1)["content"].toString().toUtf8()).object();
    EXPECT_EQ(main["networks"].toArray()[0].toObject()["logic_st"], "Y0 := X0;") << compact(main).toStdString();
}
