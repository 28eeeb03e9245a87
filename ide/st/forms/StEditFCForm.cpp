/*
 * Constructs the form by passing 4, parent and host to StPouForm.
 */
#include "StEditFCForm.h"

StEditFCForm::StEditFCForm(QWidget *parent, StFormHost *host) : StPouForm(4, parent, host) {}
