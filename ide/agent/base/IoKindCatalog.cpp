/*
 * Turns a JSON text into an ordered list of I/O kinds, with an id list and a label map beside it.
 * All checking sits in parse(), so an unreadable file and a malformed text end in the same
 * built-in list. m_ids and m_kinds are appended together, so one index means the same kind in
 * both.
 */
#include "IoKindCatalog.h"

#include <agent/base/AgentResources.h>

#include <QFile>
#include <QJsonDocument>

// The file is chosen and read on the first call, so a later language switch leaves the catalogue
// as it is.
const IoKindCatalog &IoKindCatalog::instance()
{
    static const IoKindCatalog catalog = [] {
        QFile file(AgentV2Util::agentResourcePath(QStringLiteral("io_kinds.json")));
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return parse(text);
    }();
    return catalog;
}

IoKindCatalog IoKindCatalog::parse(const QString &text)
{
    IoKindCatalog catalog;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!text.isEmpty() && error.error == QJsonParseError::NoError && document.isObject()) {
        for (const QJsonValue &value : document.object().value(QStringLiteral("io_kinds")).toArray()) {
            const QJsonObject kind = value.toObject();
            const QString id = kind.value(QStringLiteral("id")).toString().trimmed();
            // The first entry with an id wins. Ids compare with case, and an entry that is not an
            // object has an empty id and is skipped here.
            if (id.isEmpty() || catalog.m_ids.contains(id))
                continue;
            catalog.m_ids.append(id);
            catalog.m_kinds.append(kind);
            const QString label = kind.value(QStringLiteral("label")).toString().trimmed();
            if (!label.isEmpty())
                catalog.m_labels.insert(id, label);
        }
    }
    // One usable entry is enough to keep all three built-in kinds out.
    if (!catalog.m_ids.isEmpty())
        return catalog;
    for (const char *builtIn : {"di", "do", "TBD"}) {
        const QString id = QString::fromLatin1(builtIn);
        catalog.m_ids.append(id);
        catalog.m_kinds.append(QJsonObject{{QStringLiteral("id"), id},
                                           {QStringLiteral("label"), id.toUpper()},
                                           {QStringLiteral("category"), QStringLiteral("fallback")}});
        catalog.m_labels.insert(id, id.toUpper());
    }
    return catalog;
}

// Falls back from the label to the trimmed id, and to "-" for an empty id; with the built-in kinds
// "di" gives "DI" and an unknown " x1 " gives "x1".
QString IoKindCatalog::labelFor(const QString &id) const
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("-");
    const QString label = m_labels.value(trimmed);
    return label.isEmpty() ? trimmed : label;
}

QJsonObject IoKindCatalog::categoryById() const
{
    QJsonObject map;
    for (const QJsonValue &value : m_kinds) {
        const QJsonObject kind = value.toObject();
        // m_kinds keeps the objects as the file spells them, so the id is trimmed again to match
        // m_ids.
        const QString id = kind.value(QStringLiteral("id")).toString().trimmed();
        const QString category = kind.value(QStringLiteral("category")).toString().trimmed();
        if (!id.isEmpty() && !category.isEmpty())
            map.insert(id, category);
    }
    return map;
}

QString IoKindCatalog::keywordSearchText(const QString &keyword) const
{
    const QJsonObject answer{{QStringLiteral("ok"), true},
                             {QStringLiteral("keyword"), keyword},
                             {QStringLiteral("io_kinds"), m_kinds}};
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
