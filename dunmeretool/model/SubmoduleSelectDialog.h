#pragma once

#include "ModuleChecklistDialog.h"

// The check list of the sub-modules to add.
class SubmoduleSelectDialog : public ModuleChecklistDialog
{
    Q_OBJECT
public:
    explicit SubmoduleSelectDialog(QWidget *parent = nullptr);
};
