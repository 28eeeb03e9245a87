#pragma once

#include "StPouForm.h"

// The body of a PROGRAM; a program has no declarations of its own.
class StEditMainForm : public StPouForm
{
    Q_OBJECT
public:
    StEditMainForm(QWidget *parent, StFormHost *host);

protected:
    bool takesAiPaste() const override { return false; }
};
