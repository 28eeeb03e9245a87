#pragma once

#include "LadderFixture.h"

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <functional>
#include <memory>

class QWidget;
class ldeditsForm;

// Runs the action and answers every modal message box it shows with its
// first button; returns the texts of the boxes in order.
QStringList boxesDuring(const std::function<void()> &action);
// Saves the widget's picture under the build's ladder-screenshots folder.
void screenshot(QWidget *widget, const QString &name);

// A project of two PLCs, Plc1 with a sub-program Motor and its main program
// in the ladder editor, for the ladder dialogs.
class DialogFixture : public LadderFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    ldeditsForm *mainEditor() const;

    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc1 = nullptr;
    PLC_Project *plc2 = nullptr;
};
