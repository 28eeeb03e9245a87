#pragma once

#include <plcmodel/PLC_Var.h>

#include <QString>

#include <vector>

class ProjectMag;

// The interface of a function block (pouType 3) or function (4) as its table file ("<block>_var.xml") holds it,
// read without a panel: the variables the panel's table derives from its rows. False when the file cannot be
// read.
bool readPouInterface(const QString &file, int pouType, const QString &pouName, ProjectMag *project,
                      std::vector<PLC_VAR_PTR> *variables);
