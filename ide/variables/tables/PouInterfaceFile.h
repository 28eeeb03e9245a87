#pragma once

#include <plcmodel/PLC_Var.h>
#include <plcmodel/VarDeclarationText.h>

#include <QString>

#include <vector>

class FBVarTreeModel;
class ProjectMag;

// The interface of a function block (pouType 3) or function (4) as its table file ("<block>_var.xml") holds it,
// read without a panel: the variables the panel's table derives from its rows. False when the file cannot be
// read.
// instances, given, gets its FB instances.
bool readPouInterface(const QString &file, int pouType, const QString &pouName, ProjectMag *project,
                      std::vector<PLC_VAR_PTR> *variables, QList<ExtraVarEntry> *instances = nullptr);
// A panel's table written into "<base>_var.xml" and its declaration text into "<base>_var.st", as the panel saves
// them, each file replaced whole or not at all. False with the file that could not be written.
bool writePouInterfaceFiles(const QString &base, FBVarTreeModel &model, const QString &text, QString *unwritten);
// The variables and FB instances of a function block or function written as its panel saves them once they are
// set into it: its table holding them, its text declaring them (the text of a block that declares nothing when
// there is none).
bool writePouInterface(const QString &base, int pouType, const QString &pouName, ProjectMag *project,
                       const std::vector<PLC_VAR_PTR> &variables, const QList<ExtraVarEntry> &instances,
                       QString *unwritten);
