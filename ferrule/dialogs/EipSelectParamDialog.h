#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class EipDeviceItem;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

struct EipParamSelection
{
    QString name;
    QString dataType;
    qint32 bitLength = 8;
    QString comment;
    QString value;
};

// Picks one EDS parameter of a device as a data set row.
class EipSelectParamDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EipSelectParamDialog(QWidget *parent);
    // False at once, without a dialog, for a device without parameters; else true on OK with the choice in out.
    static bool selectParameter(QWidget *parent, EipDeviceItem *device, EipParamSelection &out);
    void setDevice(EipDeviceItem *device);
    void showParameterAt(int row);
    // The result of the current row and fields.
    EipParamSelection selection() const;

    QTableWidget *table = nullptr;
    QGroupBox *settings = nullptr;
    QLineEdit *nameEdit = nullptr;
    QComboBox *typeBox = nullptr;
    QSpinBox *classBox = nullptr;
    QSpinBox *instanceBox = nullptr;
    QSpinBox *attributeBox = nullptr;
    QSpinBox *bitLengthBox = nullptr;
    QLineEdit *valueEdit = nullptr;

private:
    void refillTypes();
    EipDeviceItem *m_device = nullptr;
    QStringList m_keys;
};
