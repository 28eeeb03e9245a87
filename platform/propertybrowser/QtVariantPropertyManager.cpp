#include "QtVariantPropertyManager.h"

#include "QtVariantProperty.h"

#include <QColor>

#include <algorithm>
#include <climits>
#include <limits>

namespace {

struct QtEnumPropertyType
{
};
struct QtGroupPropertyType
{
};

const char *const kColorParts[] = {QT_TRANSLATE_NOOP("QtVariantPropertyManager", "Red"),
                                   QT_TRANSLATE_NOOP("QtVariantPropertyManager", "Green"),
                                   QT_TRANSLATE_NOOP("QtVariantPropertyManager", "Blue"),
                                   QT_TRANSLATE_NOOP("QtVariantPropertyManager", "Alpha")};

int colorPart(const QColor &color, int part)
{
    switch (part) {
    case 0: return color.red();
    case 1: return color.green();
    case 2: return color.blue();
    default: return color.alpha();
    }
}

} // namespace

Q_DECLARE_METATYPE(QtEnumPropertyType)
Q_DECLARE_METATYPE(QtGroupPropertyType)

QtVariantPropertyManager::QtVariantPropertyManager(QObject *parent)
    : QObject(parent)
{
}

QtVariantPropertyManager::~QtVariantPropertyManager()
{
    qDeleteAll(m_order);
}

int QtVariantPropertyManager::enumTypeId()
{
    return qMetaTypeId<QtEnumPropertyType>();
}

int QtVariantPropertyManager::groupTypeId()
{
    return qMetaTypeId<QtGroupPropertyType>();
}

bool QtVariantPropertyManager::isPropertyTypeSupported(int propertyType) const
{
    return propertyType == QMetaType::Bool || propertyType == QMetaType::Int || propertyType == QMetaType::Double
        || propertyType == QMetaType::QString || propertyType == QMetaType::QColor || propertyType == enumTypeId()
        || propertyType == groupTypeId();
}

QtVariantProperty *QtVariantPropertyManager::addProperty(int propertyType, const QString &name)
{
    if (!isPropertyTypeSupported(propertyType))
        return nullptr;
    auto *property = new QtVariantProperty(this, name);
    Data data;
    data.type = propertyType;
    if (propertyType == enumTypeId()) {
        data.value = -1;
        data.attributes.insert(QStringLiteral("enumNames"), QStringList());
    } else if (propertyType == QMetaType::Int || propertyType == QMetaType::Double) {
        const bool isInt = propertyType == QMetaType::Int;
        data.value = isInt ? QVariant(0) : QVariant(0.0);
        data.attributes.insert(QStringLiteral("minimum"), isInt ? QVariant(INT_MIN) : QVariant(-std::numeric_limits<double>::max()));
        data.attributes.insert(QStringLiteral("maximum"), isInt ? QVariant(INT_MAX) : QVariant(std::numeric_limits<double>::max()));
        data.attributes.insert(QStringLiteral("singleStep"), isInt ? QVariant(1) : QVariant(1.0));
    } else if (propertyType != groupTypeId()) {
        data.value = QVariant(QVariant::Type(propertyType));
        if (propertyType == QMetaType::QColor)
            data.value = QColor(Qt::black);
    }
    m_data.insert(property, data);
    m_order.append(property);

    if (propertyType == QMetaType::QColor) {
        for (int part = 0; part < 4; ++part) {
            QtVariantProperty *sub = addProperty(QMetaType::Int, tr(kColorParts[part]));
            Data &subData = m_data[sub];
            subData.attributes.insert(QStringLiteral("minimum"), 0);
            subData.attributes.insert(QStringLiteral("maximum"), 255);
            subData.value = colorPart(data.value.value<QColor>(), part);
            subData.colorOwner = property;
            subData.colorPart = part;
            property->addSubProperty(sub);
        }
    }
    return property;
}

QtVariantProperty *QtVariantPropertyManager::variantProperty(const QtProperty *property) const
{
    return m_data.contains(property) ? static_cast<QtVariantProperty *>(const_cast<QtProperty *>(property)) : nullptr;
}

QVariant QtVariantPropertyManager::value(const QtProperty *property) const
{
    return m_data.value(property).value;
}

int QtVariantPropertyManager::propertyType(const QtProperty *property) const
{
    return m_data.value(property).type;
}

int QtVariantPropertyManager::valueType(const QtProperty *property) const
{
    const int type = propertyType(property);
    if (type == enumTypeId())
        return QMetaType::Int;
    return type == groupTypeId() ? QMetaType::UnknownType : type;
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty *property, const QString &attribute) const
{
    return m_data.value(property).attributes.value(attribute);
}

QStringList QtVariantPropertyManager::attributes(int propertyType) const
{
    if (propertyType == enumTypeId())
        return {QStringLiteral("enumNames")};
    if (propertyType == QMetaType::Int || propertyType == QMetaType::Double)
        return {QStringLiteral("maximum"), QStringLiteral("minimum"), QStringLiteral("singleStep")};
    return {};
}

QString QtVariantPropertyManager::valueText(const QtProperty *property) const
{
    const Data data = m_data.value(property);
    if (data.type == enumTypeId()) {
        const QStringList names = data.attributes.value(QStringLiteral("enumNames")).toStringList();
        const int index = data.value.toInt();
        return index >= 0 && index < names.size() ? names.at(index) : QString();
    }
    switch (data.type) {
    case QMetaType::Bool: return data.value.toBool() ? tr("True") : tr("False");
    case QMetaType::QColor: {
        const QColor color = data.value.value<QColor>();
        return QStringLiteral("[%1, %2, %3] (%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
    }
    default: return data.type == groupTypeId() ? QString() : data.value.toString();
    }
}

QVariant QtVariantPropertyManager::bounded(const Data &data, QVariant value) const
{
    const int target = data.type == enumTypeId() ? int(QMetaType::Int) : data.type;
    if (data.type == groupTypeId() || !value.isValid() || !value.convert(target))
        return QVariant();
    if (data.type == QMetaType::Int) {
        const int low = data.attributes.value(QStringLiteral("minimum")).toInt();
        const int high = data.attributes.value(QStringLiteral("maximum")).toInt();
        return std::min(std::max(value.toInt(), low), std::max(low, high));
    }
    if (data.type == QMetaType::Double) {
        const double low = data.attributes.value(QStringLiteral("minimum")).toDouble();
        const double high = data.attributes.value(QStringLiteral("maximum")).toDouble();
        return std::min(std::max(value.toDouble(), low), std::max(low, high));
    }
    if (data.type == enumTypeId()) {
        const int count = data.attributes.value(QStringLiteral("enumNames")).toStringList().size();
        return count == 0 ? -1 : std::min(std::max(value.toInt(), 0), count - 1);
    }
    if (data.type == QMetaType::QColor && !value.value<QColor>().isValid())
        return QVariant();
    return value;
}

void QtVariantPropertyManager::store(QtProperty *property, const QVariant &value)
{
    Data &data = m_data[property];
    if (data.value == value)
        return;
    data.value = value;
    emit valueChanged(property, value);
}

void QtVariantPropertyManager::setValue(QtProperty *property, const QVariant &value)
{
    if (!m_data.contains(property))
        return;
    const Data data = m_data.value(property);
    const QVariant next = bounded(data, value);
    if (!next.isValid())
        return;
    store(property, next);
    if (m_syncingColor)
        return;
    m_syncingColor = true;
    if (data.type == QMetaType::QColor) {
        const QColor color = next.value<QColor>();
        const QList<QtProperty *> parts = property->subProperties();
        for (int part = 0; part < parts.size() && part < 4; ++part)
            store(parts.at(part), colorPart(color, part));
    } else if (data.colorOwner) {
        QColor color = m_data.value(data.colorOwner).value.value<QColor>();
        const int part = next.toInt();
        switch (data.colorPart) {
        case 0: color.setRed(part); break;
        case 1: color.setGreen(part); break;
        case 2: color.setBlue(part); break;
        default: color.setAlpha(part); break;
        }
        store(data.colorOwner, color);
    }
    m_syncingColor = false;
}

void QtVariantPropertyManager::setAttribute(QtProperty *property, const QString &attribute, const QVariant &value)
{
    if (!m_data.contains(property) || !value.isValid())
        return;
    Data &data = m_data[property];
    if (!attributes(data.type).contains(attribute))
        return;
    QVariant stored = value;
    const int type = attribute == QLatin1String("enumNames") ? int(QMetaType::QStringList) : valueType(property);
    if (!stored.convert(type))
        return;
    data.attributes.insert(attribute, stored);
    emit attributeChanged(property, attribute, stored);
    // A narrower range or a shorter name list may leave the value outside.
    const QVariant inside = bounded(data, data.value);
    if (inside.isValid())
        store(property, inside);
}
