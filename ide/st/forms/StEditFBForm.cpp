/*
 * Constructs the form by passing 3, parent and host to StPouForm.
 */
#include "StEditFBForm.h"

StEditFBForm::StEditFBForm(QWidget *parent, StFormHost *host) : StPouForm(3, parent, host) {}
