#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// One function-tool schema as the model receives it: "type" "function", the
// function's name, description and parameters, and "for_agent" true at both
// levels. Descriptions go through the translation context "ToolRegistry"
// while the schema is built, so the installed catalogue decides their language.
class ToolSchemaBuilder
{
public:
    ToolSchemaBuilder(const QString &name, const char *description);

    ToolSchemaBuilder &string(const char *name, const char *description, bool required = false);
    ToolSchemaBuilder &integer(const char *name, const char *description, bool required = false);
    ToolSchemaBuilder &boolean(const char *name, const char *description, bool required = false);
    ToolSchemaBuilder &object(const char *name, const char *description, bool required = false);
    ToolSchemaBuilder &array(const char *name, const QJsonObject &items, const char *description,
                             bool required = false);
    ToolSchemaBuilder &stringEnum(const char *name, const QStringList &values, const char *description);
    ToolSchemaBuilder &objectOrString(const char *name, const char *description);
    // The schema has no "required" member at all.
    ToolSchemaBuilder &withoutRequired();

    QJsonObject build() const;

    static QString translated(const char *text);
    static QJsonObject typed(const char *type);
    // An item schema of string fields, each {"type": "string"}.
    static QJsonObject stringFields(const QStringList &fields, const QStringList &required);

private:
    ToolSchemaBuilder &add(const char *name, QJsonObject property, const char *description, bool required);

    QString m_name;
    QString m_description;
    QJsonObject m_properties;
    QJsonArray m_required;
    bool m_hasRequired = true;
};
