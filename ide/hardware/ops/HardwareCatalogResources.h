#pragma once

#include <QString>

class ProjectMag;

// A module catalogue name of the assistant's ListCatalog, parsed.
struct HardwareModuleRef
{
    QString plcName;
    QString moduleName;
    int slot = -1; // -1 when the item names a module
    int channel = 0;
};

// Answers the hardware catalogue names (I/O kind ontology, Modbus leaves,
// module lists and module details) as compact JSON; false for other names.
bool hardwareCatalogResource(const ProjectMag *project, const QString &name, QString *text);
QString hardwareModuleResource(const ProjectMag *project, const QString &keyword, const HardwareModuleRef &ref);
QString hardwareModulesResource(const ProjectMag *project, const QString &keyword, const QString &plcName);
bool parseHardwareModuleName(const QString &name, HardwareModuleRef *ref);
bool parseHardwareModulesName(const QString &name, QString *plcName);
bool isIoKindOntologyName(const QString &name);
