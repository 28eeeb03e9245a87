#pragma once

#include "ModuleChecklistDialog.h"

// The check list of the couplers to add.
class ModuleSelectDialog : public ModuleChecklistDialog
{
    Q_OBJECT
public:
    explicit ModuleSelectDialog(QWidget *parent = nullptr);
};
