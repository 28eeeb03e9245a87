#include "FBVarMonitorForm.h"

FBVarMonitorForm::FBVarMonitorForm(const QString &name, PLC *plc, QWidget *parent)
    : Framebase(plc, parent)
{
    setNameAndTitle(name, name);
    setStoredAsWorkspaceFrame(false);
}

FBVarMonitorForm::~FBVarMonitorForm() = default;
