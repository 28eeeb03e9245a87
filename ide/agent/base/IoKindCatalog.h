#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The assistant's vocabulary of I/O kinds (di, ai_pt100, modbus_holding, ...),
// read once from the resource "io_kinds.json"; three built-in kinds stand in
// when the file yields none, so the vocabulary is never empty.
class IoKindCatalog
{
public:
    static const IoKindCatalog &instance();
    // A catalogue from a resource text; the built-in kinds when it yields none.
    static IoKindCatalog parse(const QString &text);

    QString labelFor(const QString &id) const;
    const QJsonArray &kinds() const { return m_kinds; }
    const QStringList &ids() const { return m_ids; }
    QJsonObject categoryById() const;
    QString keywordSearchText(const QString &keyword) const;

private:
    QStringList m_ids;
    QJsonArray m_kinds;
    QHash<QString, QString> m_labels;
};
