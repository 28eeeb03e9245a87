#pragma once

#include <project/ProjectMag.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class PLC_Project;
class ProgramEditorFrame;
class SubsManager;

// An IDE project over the installed device list, with test editors for
// ladder and Structured Text and its folder in a temporary directory.
class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ProjectMag> newProject();
    PLC_Project *addPlc(ProjectMag &project, const QString &name);
    ProgramEditorFrame *addBlock(SubsManager *manager, const QString &name, int language = 0,
                                 const QString &folder = QString());

    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
};
