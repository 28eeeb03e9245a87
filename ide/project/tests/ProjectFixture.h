#pragma once

#include <frames/FrameHost.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/ProjectMag.h>

#include <QTemporaryDir>
#include <QWidget>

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

// The main window as the block managers reach it: it records the tabs they
// open and close and knows the current one.
class RecordingHost : public QWidget, public FrameHost
{
public:
    void activateFrame(Framebase *frame, const QString &) override
    {
        activated.append(frame);
        current = frame;
    }
    void closeFrame(Framebase *frame) override
    {
        closed.append(frame);
        if (current == frame)
            current = nullptr;
    }
    void removeFrameToolBar(QToolBar *) override {}
    Framebase *currentFrame() const override { return current; }
    void closeAllFrames() override { ++allClosed; }
    void beginBuild() override { ++buildsBegun; }
    void endBuild() override { ++buildsEnded; }

    QList<Framebase *> activated;
    QList<Framebase *> closed;
    Framebase *current = nullptr;
    int allClosed = 0;
    int buildsBegun = 0;
    int buildsEnded = 0;
};

// Answers each device password prompt with the next text of the list, the
// remember box as given; cancels when the list is used up. Other dialogs are
// left alone unless closeOthers is set.
struct PromptAnswers
{
    QStringList passwords;
    bool remember = true;
    bool closeOthers = false;
    int prompts = 0;
    ModalAnswerer answerer{[this](QWidget *modal) { answer(modal); }};

private:
    void answer(QWidget *modal);
};
