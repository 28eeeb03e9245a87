#pragma once

#include "PLC_DataType.h"
#include "PLC_Var.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class userfunbase;
struct userFunInfo;

// One function-block instance that a ladder program can reach. The block's
// interface variables and the instance's numeric id are copied in when the
// call is collected, so the checks need neither the block nor the record.
struct BlockCall
{
    QString instanceName;
    userfunbase *block = nullptr;         // not owned; null when the block is unknown
    std::shared_ptr<userFunInfo> info;    // null when unknown
    std::vector<PLC_VAR_PTR> members;     // the block's interface variables
    qint32 instanceId = 0;                // the first field of info; 0 without one
    // The records of further call boxes of the same instance: the build gives them its numbers.
    std::vector<std::shared_ptr<userFunInfo>> sharedSites;
};

bool splitMemberPath(const QString &text, QString *member, QString *rest);
int resolveFbMemberAccess(const QString &operand, const QList<BlockCall> &calls, QStringList &messages,
                          PLC_DataType &type);
int resolveFbMemberAddress(const QString &operand, const QList<BlockCall> &calls, PLC_DataType &type,
                           QString &address, QStringList *messages);
int resolveVariableOperand(const QString &operand, const std::vector<PLC_VAR_PTR> &variables,
                           QStringList &messages, PLC_DataType &type);
bool checkOutInstruction(const QStringList &tokens, QStringList &messages,
                         const std::vector<PLC_VAR_PTR> &variables, const QList<BlockCall> &calls);
bool checkInstructionText(const QString &line, QStringList &messages, const QStringList &plcNames,
                          const std::vector<PLC_VAR_PTR> &variables, const QList<BlockCall> &calls);
