#include "LdAiJsonExporter.h"

#include "LD_To_AI.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray jsonOf(QList<Element *> &cells, QList<Point *> &points, PLC *plc, const QString &networkName,
                  bool indented, const std::vector<PLC_VAR_PTR> &variables)
{
    LD_To_AI::NetworkResult result;
    if (!cells.isEmpty() && !points.isEmpty()) {
        LD_To_AI translator(cells, points, plc, variables);
        result = translator.compile();
    } else {
        result.name = QStringLiteral("Network");
    }
    if (!networkName.isEmpty())
        result.name = networkName;

    QJsonArray elements;
    for (const LD_To_AI::ElementInfo &info : result.elements) {
        QJsonObject cell;
        cell.insert(QStringLiteral("id"), info.id);
        cell.insert(QStringLiteral("type"), info.type);
        cell.insert(QStringLiteral("operands"), QJsonArray::fromStringList(info.operands));
        auto optional = [&cell](const char *key, const QString &value) {
            if (!value.isEmpty())
                cell.insert(QLatin1String(key), value);
        };
        optional("cmd", info.cmd);
        optional("instName", info.instName);
        optional("fbTypeName", info.fbTypeName);
        optional("desc", info.desc);
        if (!info.paramNames.isEmpty())
            cell.insert(QStringLiteral("paramNames"), QJsonArray::fromStringList(info.paramNames));
        elements.append(cell);
    }
    QJsonObject network;
    network.insert(QStringLiteral("network"), result.name);
    network.insert(QStringLiteral("logic_st"), result.logicSt);
    network.insert(QStringLiteral("elements"), elements);
    return QJsonDocument(network).toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact);
}

} // namespace

QString LdAiJsonExporter::exportFromLDAsJson(QList<Element *> &cells, QList<Point *> &points, PLC *plc,
                                             const QString &networkName, bool indented,
                                             const std::vector<PLC_VAR_PTR> &variables)
{
    return QString::fromUtf8(jsonOf(cells, points, plc, networkName, indented, variables));
}

bool LdAiJsonExporter::writeJsonFileFromLD(QList<Element *> &cells, QList<Point *> &points, PLC *plc,
                                           const QString &networkName, const QString &filePath, bool indented,
                                           const std::vector<PLC_VAR_PTR> &variables)
{
    const QByteArray json = jsonOf(cells, points, plc, networkName, indented, variables);
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    return writeFileBytes(filePath, json);
}
