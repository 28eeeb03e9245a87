#pragma once

#include "QuillonExport.h"

#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QString>

#include <vector>

class Element;
class PLC;
class Point;

// Writes one ladder network as the JSON object the AI assistant reads:
// "network", "logic_st" and one object per cell in "elements".
class QUILLON_EXPORT LdAiJsonExporter
{
public:
    static QString exportFromLDAsJson(QList<Element *> &cells, QList<Point *> &points, PLC *plc,
                                      const QString &networkName, bool indented,
                                      const std::vector<PLC_VAR_PTR> &variables);
    static bool writeJsonFileFromLD(QList<Element *> &cells, QList<Point *> &points, PLC *plc,
                                    const QString &networkName, const QString &filePath, bool indented,
                                    const std::vector<PLC_VAR_PTR> &variables);
};
