#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class QtProperty;
class QtVariantProperty;

// Creates and owns the properties of a grid and keeps their values and
// attributes. Supported types: bool, int, double, QString, QColor (with
// Red, Green, Blue and Alpha as int sub-properties), the enumeration type
// (an int index into the "enumNames" attribute) and the group type (no value).
// Int and double know "minimum", "maximum" and "singleStep"; a value is kept
// inside its limits. Attributes a type does not know are ignored.
class QtVariantPropertyManager : public QObject
{
    Q_OBJECT
public:
    explicit QtVariantPropertyManager(QObject *parent = nullptr);
    ~QtVariantPropertyManager() override;

    static int enumTypeId();
    static int groupTypeId();
    bool isPropertyTypeSupported(int propertyType) const;

    // Null for a type that is not supported.
    QtVariantProperty *addProperty(int propertyType, const QString &name = QString());
    QList<QtProperty *> properties() const { return m_order; }
    QtVariantProperty *variantProperty(const QtProperty *property) const;

    QVariant value(const QtProperty *property) const;
    int propertyType(const QtProperty *property) const;
    int valueType(const QtProperty *property) const;
    QVariant attributeValue(const QtProperty *property, const QString &attribute) const;
    QStringList attributes(int propertyType) const;
    QString valueText(const QtProperty *property) const;

public slots:
    // A value that cannot be converted to the property's value type is ignored.
    void setValue(QtProperty *property, const QVariant &value);
    void setAttribute(QtProperty *property, const QString &attribute, const QVariant &value);

signals:
    void valueChanged(QtProperty *property, const QVariant &value);
    void attributeChanged(QtProperty *property, const QString &attribute, const QVariant &value);

private:
    struct Data
    {
        int type = 0;
        QVariant value;
        QVariantMap attributes;
        QtVariantProperty *colorOwner = nullptr; // for the parts of a colour
        int colorPart = -1;                      // 0 red, 1 green, 2 blue, 3 alpha
    };
    QVariant bounded(const Data &data, QVariant value) const;
    void store(QtProperty *property, const QVariant &value);

    QHash<const QtProperty *, Data> m_data;
    QList<QtProperty *> m_order;
    bool m_syncingColor = false;
};
