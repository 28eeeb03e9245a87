/*
 * Finds a saved PLC's Modbus frames by element name: the sides among direct children only, the
 * kinds at any depth below a side.
 */
#include "ModbusFrameKinds.h"

#include <QDomNodeList>

std::vector<std::pair<int, QDomElement>> savedModbusKinds(const QDomElement &side)
{
    std::vector<std::pair<int, QDomElement>> kinds;
    for (int kind : {0, 2, 1, 3}) {
        // Matches come in document order, so of a kind kept twice the first is taken.
        const QDomNodeList found = side.elementsByTagName(QString::fromLatin1(kModbusFrameKinds[kind].element));
        if (!found.isEmpty() && found.at(0).isElement())
            kinds.emplace_back(kind, found.at(0).toElement());
    }
    return kinds;
}

std::vector<QDomElement> savedModbusSides(const QDomElement &modbus)
{
    return {modbus.firstChildElement(QStringLiteral("Modbus_Master")),
            modbus.firstChildElement(QStringLiteral("Modbus_Slave"))};
}
