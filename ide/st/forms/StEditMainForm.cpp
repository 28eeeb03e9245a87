/*
 * Passes program type 1 and the host on to StPouForm.
 */
#include "StEditMainForm.h"

StEditMainForm::StEditMainForm(QWidget *parent, StFormHost *host) : StPouForm(1, parent, host) {}
