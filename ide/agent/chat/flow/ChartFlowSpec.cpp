#include "ChartFlowSpec.h"

#include "ChartFlowSegments.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace ChartRichRenderer {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString stripBom(const QString &text)
{
    QString out = text.trimmed();
    if (out.startsWith(QChar(0xFEFF)))
        out = out.mid(1).trimmed();
    return out;
}

// The document object, also when prose surrounds it; the parser's error otherwise.
bool readDocumentObject(const QString &text, QJsonObject *object, QString *parseError)
{
    QJsonParseError status;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &status);
    if ((status.error != QJsonParseError::NoError || !document.isObject()) && text.contains(QLatin1Char('{'))) {
        QString cut;
        int next = 0;
        if (extractJsonObjectAt(text, 0, &cut, &next))
            document = QJsonDocument::fromJson(cut.toUtf8(), &status);
    }
    if (status.error != QJsonParseError::NoError || !document.isObject()) {
        *parseError = status.error != QJsonParseError::NoError ? status.errorString() : tr("not a JSON object");
        return false;
    }
    *object = document.object();
    return true;
}

int readFlowVersion(const QJsonObject &document)
{
    const QJsonValue value = document.value(QStringLiteral("version"));
    if (value.isUndefined())
        return 1;
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? number : 0;
    }
    if (value.isDouble())
        return static_cast<int>(value.toDouble());
    return -1;
}

QString uniqueNodeId(const QString &id, QSet<QString> &used)
{
    QString unique = id;
    if (used.contains(unique)) {
        unique.clear();
        for (int suffix = 2; suffix <= 999 && unique.isEmpty(); ++suffix) {
            const QString candidate = id + QLatin1Char('_') + QString::number(suffix);
            if (!used.contains(candidate))
                unique = candidate;
        }
        if (unique.isEmpty())
            unique = id + QStringLiteral("_dup");
    }
    used.insert(unique);
    return unique;
}

QString scalarOf(const QJsonObject &object, const char *key)
{
    return jsonScalarToText(object.value(QLatin1String(key)));
}

} // namespace

bool FlowSpec::isValid() const
{
    return version == 1 && (type == QLatin1String("call_graph") || isStateMachine()) && !nodes.isEmpty();
}

QString jsonScalarToText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double number = value.toDouble();
        const double rounded = std::round(number);
        if (std::fabs(number - rounded) < 1e-9)
            return QString::number(static_cast<qint64>(std::llround(number)));
        return QString::number(number, 'g', 6);
    }
    return QString();
}

QString normalizeFlowType(const QString &type)
{
    QString out = type.trimmed().toLower();
    out.replace(QLatin1Char(' '), QLatin1Char('_'));
    out.replace(QLatin1Char('\t'), QLatin1Char('_'));
    out.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (out == QLatin1String("callgraph"))
        return QStringLiteral("call_graph");
    if (out == QLatin1String("statemachine"))
        return QStringLiteral("state_machine");
    return out;
}

QString normalizeLabelText(const QString &label)
{
    QString out = label;
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return out.trimmed();
}

bool parseFlowSpec(const QString &json, FlowSpec *out, QString *error)
{
    if (!out)
        return fail(error, tr("internal error: null output"));
    *out = FlowSpec();

    QJsonObject document;
    QString parseError;
    if (!readDocumentObject(stripBom(json), &document, &parseError))
        return fail(error, tr("Invalid JSON: %1").arg(parseError));

    out->version = readFlowVersion(document);
    if (out->version != 1)
        return fail(error, tr("Unsupported or missing version (expected 1)."));
    out->type = normalizeFlowType(scalarOf(document, "type"));
    if (out->type.isEmpty())
        out->type = QStringLiteral("call_graph");
    if (out->type != QLatin1String("call_graph") && out->type != QLatin1String("state_machine"))
        return fail(error, tr("Field \"type\" must be \"call_graph\" or \"state_machine\"."));
    out->title = scalarOf(document, "title");

    const QString nodesEmpty = tr("Field \"nodes\" must be a non-empty array.");
    const QJsonValue nodes = document.value(QStringLiteral("nodes"));
    if (!nodes.isArray() || nodes.toArray().isEmpty())
        return fail(error, nodesEmpty);
    if (nodes.toArray().size() > kMaxFlowNodes)
        return fail(error, tr("Too many nodes (max %1).").arg(kMaxFlowNodes));
    QSet<QString> used;
    for (const QJsonValue &entry : nodes.toArray()) {
        if (!entry.isObject())
            return fail(error, tr("Each node must be a JSON object."));
        const QJsonObject node = entry.toObject();
        QString id = scalarOf(node, "id");
        QString label = scalarOf(node, "label");
        if (id.isEmpty() && label.isEmpty())
            continue;
        if (id.isEmpty())
            id = label;
        if (label.isEmpty())
            label = id;
        out->nodes.append({uniqueNodeId(id, used), label, scalarOf(node, "path")});
    }
    if (out->nodes.isEmpty())
        return fail(error, nodesEmpty);

    const QJsonValue edges = document.value(QStringLiteral("edges"));
    if (!edges.isUndefined() && !edges.isNull() && !edges.isArray())
        return fail(error, tr("Field \"edges\" must be an array."));
    const QJsonArray edgeList = edges.toArray();
    if (edgeList.size() > kMaxFlowEdges)
        return fail(error, tr("Too many edges (max %1).").arg(kMaxFlowEdges));
    for (const QJsonValue &entry : edgeList) {
        if (!entry.isObject())
            continue;
        const QJsonObject edge = entry.toObject();
        const QString from = scalarOf(edge, "from");
        const QString to = scalarOf(edge, "to");
        if (used.contains(from) && used.contains(to))
            out->edges.append({from, to, scalarOf(edge, "label")});
    }
    return out->isValid();
}

} // namespace ChartRichRenderer
