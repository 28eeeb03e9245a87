#pragma once

#include "Framebase.h"

// The monitor frame of one function-block instance or call of a PLC. Its
// content is not stored with the project.
class FBVarMonitorForm : public Framebase
{
    Q_OBJECT
public:
    FBVarMonitorForm(const QString &name, PLC *plc, QWidget *parent = nullptr);
    ~FBVarMonitorForm() override;
};
