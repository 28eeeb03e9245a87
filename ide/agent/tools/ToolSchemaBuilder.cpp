/*
 * Collects properties through chained calls and assembles them into one function-tool schema. The
 * property methods all go through add(), which attaches the translated description and stores the
 * name in m_properties and, when asked, in m_required. build() only reads that state, so it can be
 * called more than once.
 */
#include "ToolSchemaBuilder.h"

#include <QCoreApplication>
#include <QStringList>

ToolSchemaBuilder::ToolSchemaBuilder(const QString &name, const char *description)
    : m_name(name), m_description(translated(description))
{
}

QString ToolSchemaBuilder::translated(const char *text)
{
    // The lookup happens during this call and falls back to the text itself when the catalogue has
    // no entry; a later language change leaves stored descriptions as they were.
    return QCoreApplication::translate("ToolRegistry", text);
}

QJsonObject ToolSchemaBuilder::typed(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}};
}

QJsonObject ToolSchemaBuilder::stringFields(const QStringList &fields, const QStringList &required)
{
    QJsonObject properties;
    for (const QString &field : fields)
        properties.insert(field, typed("string"));
    // required is taken as given, not checked against fields; an empty list still yields an empty
    // "required" array.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), properties},
                       {QStringLiteral("required"), QJsonArray::fromStringList(required)}};
}

ToolSchemaBuilder &ToolSchemaBuilder::add(const char *name, QJsonObject property, const char *description,
                                          bool required)
{
    // property is a by-value copy, so the caller's object gains no description. Use each name once
    // per schema: a repeat replaces the property, while m_required only grows.
    property.insert(QStringLiteral("description"), translated(description));
    m_properties.insert(QLatin1String(name), property);
    if (required)
        m_required.append(QLatin1String(name));
    return *this;
}

ToolSchemaBuilder &ToolSchemaBuilder::string(const char *name, const char *description, bool required)
{
    return add(name, typed("string"), description, required);
}

ToolSchemaBuilder &ToolSchemaBuilder::integer(const char *name, const char *description, bool required)
{
    return add(name, typed("integer"), description, required);
}

ToolSchemaBuilder &ToolSchemaBuilder::boolean(const char *name, const char *description, bool required)
{
    return add(name, typed("boolean"), description, required);
}

ToolSchemaBuilder &ToolSchemaBuilder::object(const char *name, const char *description, bool required)
{
    return add(name, typed("object"), description, required);
}

ToolSchemaBuilder &ToolSchemaBuilder::array(const char *name, const QJsonObject &items, const char *description,
                                            bool required)
{
    return add(name, {{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}}, description,
               required);
}

ToolSchemaBuilder &ToolSchemaBuilder::stringEnum(const char *name, const QStringList &values, const char *description)
{
    return add(name,
               {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("enum"), QJsonArray::fromStringList(values)}},
               description, false);
}

ToolSchemaBuilder &ToolSchemaBuilder::objectOrString(const char *name, const char *description)
{
    // "oneOf" stands in place of a single "type"; an object or a string each matches exactly one
    // branch.
    return add(name, {{QStringLiteral("oneOf"), QJsonArray{typed("object"), typed("string")}}}, description, false);
}

ToolSchemaBuilder &ToolSchemaBuilder::withoutRequired()
{
    // Names already marked required stay in m_required and build() leaves them out, so this call
    // may stand anywhere in the chain.
    m_hasRequired = false;
    return *this;
}

QJsonObject ToolSchemaBuilder::build() const
{
    QJsonObject parameters{{QStringLiteral("type"), QStringLiteral("object")},
                           {QStringLiteral("properties"), m_properties}};
    // By default the array is written even when empty: with optional properties only, the schema
    // carries "required": [].
    if (m_hasRequired)
        parameters.insert(QStringLiteral("required"), m_required);
    const QJsonObject function{{QStringLiteral("name"), m_name},
                               {QStringLiteral("description"), m_description},
                               {QStringLiteral("parameters"), parameters},
                               {QStringLiteral("for_agent"), true}};
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("function")},
                       {QStringLiteral("function"), function},
                       {QStringLiteral("for_agent"), true}};
}
