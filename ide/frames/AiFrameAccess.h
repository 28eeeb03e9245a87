#pragma once

#include "AiFrameRecords.h"
#include "AiFrameRenameResult.h"

#include <plcmodel/PLC_Var.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

class PLC_DataType;
class PLC_Project;
class QWidget;

// What a frame is told when the AI assistant writes content into it.
struct AiFrameContext
{
    int mode = 1;
    QString target;  // section, tab or type name; empty for the whole frame
    QString comment;
    QString extra;
    bool upsert = false;      // merge by id or key, keep what the content omits
    QStringList ids;          // element ids a read asks for in detail
    bool fullContent = false; // the whole content instead of the default view
    bool includeCatalog = true;
};

// What a frame's AI write gives back.
struct AiFrameWriteResult
{
    bool ok = false;
    int writtenUnits = -1;
    QString errorCode;
    QString message;
    QString hint;
    QJsonObject data;
    QJsonObject suggestedCall;
};

// The AI operations of the User variables frame of a PLC; the project model
// reaches the frame class, which lives above it, only through this.
class UserVarTabAccess
{
public:
    virtual ~UserVarTabAccess() = default;
    // The container path, "/" and the tab text for every visible tab with a text.
    virtual QStringList listUserVarTabCanonicalPaths() const = 0;
    // Locks or unlocks the named tab as one undo step; false with a code and message when there is no such tab.
    virtual bool aiSetVarLocked(const QString &tabName, bool locked, QString *errorCode, QString *errorMessage)
    {
        Q_UNUSED(tabName);
        Q_UNUSED(locked);
        *errorCode = QStringLiteral("ai_not_supported");
        *errorMessage = QStringLiteral("This frame cannot lock variable tabs");
        return false;
    }
    // The tab of the trimmed name, added when missing; null for an empty name.
    virtual QWidget *ensureUserVarTab(const QString &tabName, bool *created) = 0;
    virtual AiFrameRenameResult aiRenameUserVarTab(const QString &tabName, const QString &newName) = 0;
    // Variables a main program declares become rows of the default tab, with
    // allocated addresses; names already declared with this type are skipped.
    virtual bool appendParsedUserVarsForMainProgram(const std::vector<PLC_VAR_PTR> &vars, QString *errorOut) = 0;
    // Takes back such appended rows: the rows of these names leave every tab
    // (no undo step) and the PLC forgets their variables.
    virtual void removeUserVarsByName(const QStringList &names) { Q_UNUSED(names); }
    // The address of the row of that name becomes `to` when it reads `from`
    // (trimmed, ignoring case); false when there is no such row.
    virtual bool replaceUserVarAddress(const QString &name, const QString &from, const QString &to)
    {
        Q_UNUSED(name);
        Q_UNUSED(from);
        Q_UNUSED(to);
        return false;
    }
    // 0: a new name; 1: declared with a compatible type; 2: declared with
    // another type (message set).
    virtual int checkParsedUserVarConflict(const QString &name, const PLC_DataType &type, QString *message) = 0;
    // Reports the table's name and address findings to the build output;
    // true when one of them is an error, which stops the build.
    virtual bool reportUserVarAuditToBuild(PLC_Project *plc) { Q_UNUSED(plc); return false; }
};

// The AI operations of a user data type form (structures or enumerations).
class UserTypeAccess
{
public:
    virtual ~UserTypeAccess() = default;
    virtual bool isEnumerationForm() const = 0;
    virtual QStringList visibleTypeNames() const = 0;
    // Locks or unlocks the named type as one undo step; false with a code and message when there is no such type.
    virtual bool aiSetTypeLocked(const QString &typeName, bool locked, QString *errorCode, QString *errorMessage)
    {
        Q_UNUSED(typeName);
        Q_UNUSED(locked);
        *errorCode = QStringLiteral("ai_not_supported");
        *errorMessage = QStringLiteral("This frame cannot lock types");
        return false;
    }
    // {"path", "kind", "name", "locked", "members" or "fields"} of the named type; empty when there is none.
    virtual QJsonObject typeSnapshotJson(const QString &typeName) const
    {
        Q_UNUSED(typeName);
        return QJsonObject();
    }
    // Locks or unlocks the editing of the named type's page at once, without an
    // undo step (the assistant's own writes do this); false when there is no such page.
    virtual bool setTypeNameLocked(const QString &typeName, bool locked)
    {
        Q_UNUSED(typeName);
        Q_UNUSED(locked);
        return false;
    }
    // The type tab of the trimmed name, created when missing; null for an empty name.
    virtual QWidget *ensureTypeTab(const QString &typeName, bool *created) = 0;
    virtual AiFrameRenameResult aiRenameType(const QString &typeName, const QString &newName) = 0;
    // The type files of the listed visible types into folder/"structType" or
    // folder/"enumType" (by the form's kind); false when one was not written.
    virtual bool exportTypeFiles(const QString &folder, const QStringList &names) = 0;
    // Adds the type from typeFolder/<name>.st, or reloads the existing one with overwrite.
    virtual void importTypeFile(const QString &typeFolder, const QString &name, bool overwrite) = 0;
    virtual bool removeType(const QString &name) = 0;
    virtual void notifyTypesChanged() = 0;
};

// The resource rename of an HMI project frame, which lives above the project model.
class HmiResourceAccess
{
public:
    virtual ~HmiResourceAccess() = default;
    virtual AiFrameRenameResult aiRenameResource(const QString &path, const QString &newName) = 0;
};
