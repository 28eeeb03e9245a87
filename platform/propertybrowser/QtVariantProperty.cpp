/*
 * Gives one property direct accessors for its value, attributes and types by passing itself to its
 * manager, so no copy is held here that could go stale.
 */
#include "QtVariantProperty.h"

#include "QtVariantPropertyManager.h"

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager *manager, const QString &name)
    : QtProperty(manager, name)
{
}

QVariant QtVariantProperty::value() const
{
    return propertyManager()->value(this);
}

void QtVariantProperty::setValue(const QVariant &value)
{
    // Going through the manager lets its change signals reach rows and editors showing this
    // property.
    propertyManager()->setValue(this, value);
}

QVariant QtVariantProperty::attributeValue(const QString &attribute) const
{
    return propertyManager()->attributeValue(this, attribute);
}

void QtVariantProperty::setAttribute(const QString &attribute, const QVariant &value)
{
    propertyManager()->setAttribute(this, attribute, value);
}

int QtVariantProperty::propertyType() const
{
    return propertyManager()->propertyType(this);
}

int QtVariantProperty::valueType() const
{
    return propertyManager()->valueType(this);
}
