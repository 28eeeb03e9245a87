#pragma once

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QComboBox;
class QWidget;

struct TAVREL_EXPORT HmiTagEditContext
{
    const QVector<HmiTag> *existingTags = nullptr;
    QVector<HmiConnection> *projectConnections = nullptr;
    QStringList bindableVars;
    QStringList projectPlcNames;
    std::function<HmiAddressSchema(const HmiConnection &)> addressSchemaFor;
    std::function<QString(const QString &base)> uniqueConnectionId;
    std::function<bool(QWidget *parent, HmiConnection *connection)> editConnection;
    bool *connectionsChanged = nullptr;
};

// The modal tag editor. The tag is written only when every check on OK
// passes; connections the dialog appends stay even when it is cancelled.
TAVREL_EXPORT bool hmiEditTagDialog(QWidget *parent, HmiTag *tag, HmiTagEditContext *context);

// One line naming a connection in the tag editor's connection list.
TAVREL_EXPORT QString hmiConnectionDisplayLabel(const HmiConnection &connection);
TAVREL_EXPORT QString hmiSelectedConnectionId(const QComboBox *list);
