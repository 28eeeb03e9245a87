#pragma once

#include <QList>
#include <QString>

class QtVariantPropertyManager;

// One row of a property grid. Its value and attributes live in its manager,
// which owns it; sub-properties are shown as child rows.
class QtProperty
{
public:
    virtual ~QtProperty();

    QString propertyName() const { return m_name; }
    void setPropertyName(const QString &name) { m_name = name; }
    QtVariantPropertyManager *propertyManager() const { return m_manager; }
    QList<QtProperty *> subProperties() const { return m_subProperties; }
    void addSubProperty(QtProperty *property);
    // Whether the row shows a value of its own (a pure group does not).
    bool hasValue() const;
    QString valueText() const;

protected:
    QtProperty(QtVariantPropertyManager *manager, const QString &name);

private:
    QtVariantPropertyManager *m_manager;
    QString m_name;
    QList<QtProperty *> m_subProperties;
};
