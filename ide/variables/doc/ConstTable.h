#pragma once

#include <plcmodel/PLC_Var.h>

#include <QString>

#include <vector>

class PLC;
class QDomElement;

// The PLC's named constants as the Define Variables frame keeps them: each a variable of the constant type
// found by its value and named by its label. The frame and the window-free build register them alike.

// The constant of that value named by the label, with that value: the one the PLC has for the value, else a
// new one; null when the PLC can make none.
PLC_VAR_PTR nameConstant(PLC &plc, const QString &label, const QString &value);

// The tabs ("const_var") the frame saved under its element of the project file, in order.
std::vector<QDomElement> savedConstTabs(const QDomElement &frame);
// A saved tab's rows ("var"), in order; a row without a label or a value stands for no constant.
std::vector<QDomElement> savedConstRows(const QDomElement &tab);
// The constant a saved row stands for, registered in the PLC with its comment and where it is used; null for
// a row that stands for none.
PLC_VAR_PTR registerSavedConstant(PLC &plc, const QDomElement &row);
// Every constant of the frame's saved tabs registered in the PLC, in order, as the frame's open does.
void registerSavedConstants(PLC &plc, const QDomElement &frame);
