#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class PLC;

// Queries of a PLC family's module catalogue "ModuleParameter.xml". The parsed file
// is kept while its modification time and size stay the same, so an edited
// catalogue takes effect at the next query.
namespace HardwareCatalogUtil {

// The family folder below the device list (the language's folder unless set
// otherwise); an empty path for a family that is not one plain folder name.
QString catalogFile(const QString &family);
void setCatalogRoot(const QString &folder); // empty: the installation's device list
// A picture the catalogue names beside itself; empty for a name that is not one plain file name.
QString catalogPicture(const QString &family, const QString &pixmap);

enum class CatalogProblem { None, CannotOpen, InvalidXml, NoModules };
// The parsed catalogue, shared with every other query: read it, never change it.
// Modules and ValueList are null where the file has none.
struct CatalogDocument
{
    QDomDocument document;
    QDomElement modules;
    QDomElement valueList;
};
CatalogDocument catalogDocument(const QString &family, CatalogProblem *problem);
// The entry of the module the rack shows for that name: the first whose name reads so, spaces simplified; null
// for none or for a catalogue without its value list, whose modules the rack cannot read.
QDomElement catalogModule(const CatalogDocument &catalog, const QString &moduleName);

QJsonArray loadModules(const QString &family, QString *error = nullptr);
QJsonObject loadModule(const QString &family, const QString &moduleName, QString *error = nullptr);

QJsonObject listModules(const PLC *plc);
QJsonObject familyInfo(const PLC *plc);
QJsonObject familyInfoWithModules(const PLC *plc);
QJsonObject moduleDetail(const PLC *plc, const QString &moduleName, int channel = 0);

bool moduleFitsSide(const QString &family, const QString &moduleName, bool leftSide);
bool hasModule(const QString &family, const QString &moduleName);
bool moduleListsIoKind(const QString &family, const QString &moduleName, const QString &ioKind);
bool moduleAllowsIoKind(const QString &family, const QString &moduleName, const QString &ioKind);
// 0 unknown, 1 not supported, 2 supported.
int dataIoKindSupport(const QString &family, const QString &moduleName, const QString &dataName, const QString &ioKind);
QStringList supportedIoKinds(const QJsonObject &moduleRecord);

// IEC type of a catalogue data type ("Unsigned16" gives "UINT"); empty when none fits.
QString iecTypeFor(const QString &dataType);

} // namespace HardwareCatalogUtil
