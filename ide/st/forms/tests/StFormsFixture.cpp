/*
 * Sets up and tears down the project that the ST editor tests work on. The catalogue and host
 * services are loaded once per test suite, before an environment adds its PLC. Each environment
 * then owns one project, and addBlock puts blocks into its current PLC and hands back their
 * editors.
 */
#include "StFormsFixture.h"

#include <app/PathHelpers.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/SubsManager.h>

namespace {
const QString kDeviceList = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng");
}

void StFormsEnv::loadCatalogue()
{
    const QStringList problems = InstructionCatalogue::load(kDeviceList, kDeviceList);
    // A failed assertion returns from here, so the services and the ST editor below stay
    // unregistered.
    ASSERT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    PlcHostServices::setDescriptionLocator([](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type, kDeviceList);
    });
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    registerStEditor();
}

void StFormsEnv::clearCatalogue()
{
    PlcHostServices::reset();
    InstructionCatalogue::clear();
}

StFormsEnv::StFormsEnv()
{
    project = std::make_unique<ProjectMag>();
    plc = project->addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    capture = std::make_unique<BuildMessageCapture>(&messages, nullptr);
}

StFormsEnv::~StFormsEnv()
{
    // Message capture ends first, while the list it writes to exists; program frames go before the
    // project they were constructed with.
    capture.reset();
    programs.clear();
    project.reset();
}

StEditor *StFormsEnv::addBlock(int programType, const QString &name)
{
    ProgramEditorFrame *frame = nullptr;
    if (programType == 1) {
        programs.push_back(std::make_unique<ProgramEditorFrame>(plc, project.get(), 1));
        frame = programs.back().get();
        frame->setLanguage(1);
        frame->setNameAndTitle(name, name);
        frame->setFolderPath(plc->name);
        frame->initializeEditor();
    } else {
        // Any type other than 1 or 3 becomes a function.
        SubsManager *manager = programType == 3 ? plc->getFBs() : plc->getFCs();
        frame = manager->newBlock(name, QString(), 1, QString());
    }
    EXPECT_NE(frame, nullptr);
    // EXPECT_NE does not stop the test, so callers get null for a missing frame or a non-ST
    // editor.
    return frame ? dynamic_cast<StEditor *>(frame->editor()) : nullptr;
}

ProgramEditorFrame *StFormsEnv::frameOf(StEditor *editor)
{
    return qobject_cast<ProgramEditorFrame *>(editor->parentWidget());
}
