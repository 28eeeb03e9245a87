/*
 * Checks the JSON snapshot of the IDE state that buildIdeContext takes from a live main window.
 * The fixture first redirects settings and device descriptions to a temporary folder, then one
 * test walks a window through its life: no project, an empty project, two PLCs with build
 * messages, and the project closed again. The fixture changes process-wide state, which TearDown
 * puts back.
 */
#include <agent/context/snapshot/IdeContext.h>
#include <app/Global.h>
#include <app/PathHelpers.h>
#include <main/MainWindow.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PlcHostServices.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <frames/ProgramEditorFrame.h>
#include <project/ProjectMag.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// The settings of the test in a folder of its own, and a PLC model "QV110-LITE":
// the QV110 without its HMI part.
class IdeContextFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        Global_Param &params = Global::instance()->params;
        // The old path has to be read before the next line replaces it, as TearDown restores it
        // from here.
        oldSettings = params.filePath();
        params.setFilePath(box.filePath("global_params.xml"));
        (void)params.setValue("HIS_PROJECT", QStringList());
        installIdePlcServices();
        registerLadderEditor();
        QFile original(deviceDescriptionFile("QV100", "QV110"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray lite = original.readAll();
        // QByteArray::replace does nothing when the text is absent, so this check stops the test
        // before it runs with a copy that still has its HMI part.
        ASSERT_TRUE(lite.contains("<HMI Support=\"true\"/>"));
        lite.replace("<HMI Support=\"true\"/>", "<HMI Support=\"false\"/>");
        const QString litePath = box.filePath("QV110-LITE.xml");
        QFile copy(litePath);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(lite);
        copy.close();
        // The locator is called after SetUp has returned, hence the path is captured by value.
        // Types other than QV110-LITE still get their usual description.
        PlcHostServices::setDescriptionLocator([litePath](const QString &family, const QString &type) {
            return type == "QV110-LITE" ? litePath : deviceDescriptionFile(family, type);
        });
    }
    void TearDown() override
    {
        Global::instance()->params.setFilePath(oldSettings);
        PlcHostServices::reset();
    }

    // Holds the settings and the reduced description, and deletes them when the fixture is
    // destroyed, after TearDown has stopped their use.
    QTemporaryDir box;
    QString oldSettings;
};

} // namespace

TEST_F(IdeContextFixture, TheSnapshotOfTheRealMainWindow)
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    // A null window gives an empty object.
    EXPECT_EQ(buildIdeContext(nullptr), QJsonObject());
    const QJsonObject empty = buildIdeContext(&window);
    EXPECT_FALSE(empty.contains("project_plcs"));
    EXPECT_FALSE(empty.contains("hmi_roots"));

    const QString folder = box.filePath("Context") + '/';
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window.createProject(folder));
    ProjectMag *project = window.project();
    ASSERT_TRUE(project);
    EXPECT_EQ(buildIdeContext(&window).value("project_plcs").toArray(), QJsonArray());
    EXPECT_EQ(buildIdeContext(&window).value("hmi_roots").toArray(), QJsonArray());

    PLC_Project *first = project->addPlc("PLC_0", "QV100", "QV110", 0x110);
    PLC_Project *second = project->addPlc("PLC_1", "QV100", "QV110-LITE", 0x110);
    ASSERT_TRUE(first->hmiFrame());
    ASSERT_FALSE(second->hmiFrame());
    // The order counts: the frame activated last is the active module, and PLC_1/Main comes first
    // in open_modules.
    window.activateFrame(second->mainFrame());
    window.activateFrame(first->mainFrame());
    // Messages 0 to 39 belong to PLC_0 and 40 to 44 to PLC_1. The snapshot takes the first 30,
    // numbers 0 to 29, so none of PLC_1 appears.
    for (int i = 0; i < 45; ++i)
        window.showBuildInfo(i < 40 ? "PLC_0" : "PLC_1", i < 40 ? "PLC_0/Main" : "PLC_1/Main", QString("Error %1").arg(i));

    const QJsonObject context = buildIdeContext(&window);
    EXPECT_EQ(context.value("active_module").toString(), "PLC_0/Main");
    EXPECT_EQ(context.value("open_modules").toArray(), (QJsonArray{"PLC_1/Main", "PLC_0/Main"}));
    const QJsonArray errors = context.value("compile_errors").toArray();
    ASSERT_EQ(errors.size(), 30);
    EXPECT_EQ(errors.at(0).toObject(), (QJsonObject{{"plc", "PLC_0"}, {"path", "PLC_0/Main"}, {"info", "Error 0"}}));
    EXPECT_EQ(errors.at(29).toObject().value("info").toString(), "Error 29");
    EXPECT_EQ(context.value("project_plcs").toArray(), (QJsonArray{"PLC_0", "PLC_1"}));
    // PLC_1 has no HMI frame and therefore no root here, though it is listed among the PLCs.
    EXPECT_EQ(context.value("hmi_roots").toArray(), QJsonArray{"PLC_0/HMI"});
    EXPECT_TRUE(context.value("editor_selection").toString().startsWith("LD: ")) << context.value("editor_selection").toString().toStdString();

    ASSERT_TRUE(window.closeProject(false));
    // The window is still alive; the keys must vanish with the project rather than keep their last
    // values.
    const QJsonObject closed = buildIdeContext(&window);
    EXPECT_FALSE(closed.contains("project_plcs"));
    EXPECT_FALSE(closed.contains("hmi_roots"));
    EXPECT_FALSE(closed.contains("active_module"));
}
