#pragma once

#include "StPouForm.h"

// The body of a FUNCTION; its header carries the return type.
class StEditFCForm : public StPouForm
{
    Q_OBJECT
public:
    StEditFCForm(QWidget *parent, StFormHost *host);
};
