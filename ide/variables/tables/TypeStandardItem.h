#pragma once

#include "VarStandardItem.h"

#include <app/Global.h>
#include <plcmodel/PLC_DataType.h>

#include <QObject>

// The Type cell: it listens to the application's broadcasts so that a type
// that no longer matches the project's definitions turns red.
class TypeStandardItem : public QObject, public VarStandardItem
{
    Q_OBJECT
public:
    explicit TypeStandardItem(const QString &columnTitle = QString());
    ~TypeStandardItem() override;
    QStandardItem *clone() const override;

public slots:
    void onTypeChanged(BroadcastMsg msg, QVariant value);
};

// Whether the innermost STRUCT or enumeration of a type is still one of the
// known types; other types always are.
bool isKnownType(const PLC_DataType &type);
