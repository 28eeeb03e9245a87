#pragma once

#include <frames/AiFrameAccess.h>

#include <QJsonArray>
#include <QJsonObject>

class Hardwareconfig;
class PLC_Project;

// The assistant's Write on a PLC's hardware path: a demand is proposed and
// confirmed in one call, a confirm applies only what the user accepted in the
// review, and the I/O variables of an applied configuration land in a tab.
AiFrameWriteResult hardwareAiWrite(Hardwareconfig *frame, const QString &content);
// Registers the Write with the hardware frames; the second removes it again.
void registerHardwareAiWriter();
void unregisterHardwareAiWriter();

bool isProposeRound(const QJsonObject &arguments);
QString hardwareErrorHint(const QString &code, const QString &hint);

// The variables of an applied configuration: I/O rows written into their tab,
// every row with its final address under "user_var_manifest", soft rows under
// "pending_soft_vars".
void appendUserVarManifest(QJsonObject *details, PLC_Project *plc, const QJsonObject &arguments);
void compactHardwareWriteMetadata(QJsonObject *details);
QJsonObject writeIoMappingTab(PLC_Project *plc, const QJsonArray &rows, const QString &tab);
QJsonArray mergeResolvedIoRows(const QJsonArray &requested, const QJsonArray &written);
bool isAxisOrHscRefType(const QString &type);
bool isBoundIoRow(const QJsonObject &row);
// Rows as objects with a trimmed, non-empty name; the manifest form keeps
// name, type, at, comment and init when they hold something.
QJsonArray normalizeUserVarRows(const QJsonArray &rows);
QJsonArray compactUserVarManifest(const QJsonArray &rows);
