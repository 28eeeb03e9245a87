#pragma once

#include "ModuleFrame.h"

class Module;

// A module installed in a slot of a rack.
class SubModule : public ModuleFrame
{
    Q_OBJECT
public:
    SubModule(const QString &name, const QString &family);

    Module *parentModule = nullptr;

    void writeConfigElement(QDomDocument &doc, QDomNode &parent) const;
    void writeBuildVars(QDomDocument &doc, QDomNode &sub) const;
};
