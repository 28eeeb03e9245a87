#pragma once

#include "StPouForm.h"

// The body of a FUNCTION_BLOCK.
class StEditFBForm : public StPouForm
{
    Q_OBJECT
public:
    StEditFBForm(QWidget *parent, StFormHost *host);
};
