#pragma once

#include "QtProperty.h"

#include <QVariant>

// A property whose value is a QVariant of its property type; reads and
// writes go through its manager so that editors and views follow.
class QtVariantProperty : public QtProperty
{
public:
    QVariant value() const;
    void setValue(const QVariant &value);
    QVariant attributeValue(const QString &attribute) const;
    void setAttribute(const QString &attribute, const QVariant &value);
    int propertyType() const;
    int valueType() const;

private:
    friend class QtVariantPropertyManager;
    QtVariantProperty(QtVariantPropertyManager *manager, const QString &name);
};
