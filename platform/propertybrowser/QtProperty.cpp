/*
 * Keeps a row's name and child list, and asks the manager for its type and value text.
 */
#include "QtProperty.h"

#include "QtVariantPropertyManager.h"

QtProperty::QtProperty(QtVariantPropertyManager *manager, const QString &name)
    : m_manager(manager), m_name(name)
{
}

QtProperty::~QtProperty() = default;

void QtProperty::addSubProperty(QtProperty *property)
{
    // Ignores null, itself and repeats. The list does not own its entries.
    if (property && property != this && !m_subProperties.contains(property))
        m_subProperties.append(property);
}

bool QtProperty::hasValue() const
{
    return m_manager->propertyType(this) != QtVariantPropertyManager::groupTypeId();
}

QString QtProperty::valueText() const
{
    return m_manager->valueText(this);
}
