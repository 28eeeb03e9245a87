#pragma once

#include <project/tests/ProjectFixture.h>

#include <QLineEdit>
#include <QModelIndex>
#include <QString>

class PLC_Project;
class QTreeView;
class VarMonitor;
class Var_formForm;

// A PLC whose user variable and monitor frames are the real classes.
class VariableFrames : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs before the PLC is made, after the project is.
    virtual void beforePlc() {}

    PLC_Project *plc = nullptr;
    Var_formForm *userFrame = nullptr;
    VarMonitor *monitor = nullptr;
};

// Drives a cell's editor as the view does: create, fill, let the test set
// its content, write back. False when no editor opens.
bool editCell(QTreeView *view, const QModelIndex &index, const std::function<void(QWidget *)> &change);
bool typeInCell(QTreeView *view, const QModelIndex &index, const QString &text);
// Saves a frame's content into an element of a new document and returns it as text.
QString savedFrame(class Framebase *frame);
