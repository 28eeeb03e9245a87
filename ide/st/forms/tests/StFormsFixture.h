#pragma once

#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/BuildMessage.h>
#include <st/forms/StEditor.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

// A project with one PLC of the installed catalogue, and ST blocks opened in their frames
// with the ST editor. Build messages are captured.
struct StFormsEnv
{
    static void loadCatalogue();
    static void clearCatalogue();

    StFormsEnv();
    ~StFormsEnv();

    // A new ST block of the PLC: 1 program, 3 function block, 4 function.
    StEditor *addBlock(int programType, const QString &name);
    static ProgramEditorFrame *frameOf(StEditor *editor);

    std::unique_ptr<ProjectMag> project;
    std::vector<std::unique_ptr<ProgramEditorFrame>> programs;
    PLC_Project *plc = nullptr;
    QStringList messages;
    std::unique_ptr<BuildMessageCapture> capture;
};

class StFormsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StFormsEnv::loadCatalogue(); }
    static void TearDownTestSuite() { StFormsEnv::clearCatalogue(); }
    void SetUp() override { env = std::make_unique<StFormsEnv>(); }
    void TearDown() override { env.reset(); }

    std::unique_ptr<StFormsEnv> env;
};
