#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// The keys of the "ld_ai_json" document.
namespace LdAiKey {
inline const QString network = QStringLiteral("network");
inline const QString logic = QStringLiteral("logic_st");
inline const QString note = QStringLiteral("note");
inline const QString networks = QStringLiteral("networks");
inline const QString variables = QStringLiteral("variables_st");
} // namespace LdAiKey

class Element;
class ldeditsForm;

// Network names towards the AI assistant: "Network_N" with N from 1.
bool parseNetworkNumber(const QString &name, int *number);
QString canonicalNetworkName(const QString &name);
// Network_N names first in numeric order, then every other name in text order.
bool networkNameLess(const QString &a, const QString &b);
// Appends empty networks up to the named one (at most 300); the error word on failure.
bool ensureNetworkExists(ldeditsForm *editor, const QString &name, QString *error);
// What ensureNetworkExists would answer, without creating anything.
bool canEnsureNetwork(const ldeditsForm *editor, const QString &name, QString *error);

// One cell of a partial read's layout; empty for wiring and branch cells.
QJsonObject elementLayoutJson(const Element *cell);
QString annotateNetworkFlags(const ldeditsForm *editor, const QString &text);
QString stripNetworkAiJson(const QString &text);
QJsonObject stripNetworkObject(const QJsonObject &object);

// The AI write's pieces: the documents' logic and note maps by network name,
// the safe precheck of changed logic, the clean-up of empty output bindings.
QMap<QString, QString> networkLogicMap(const QJsonObject &document);
QMap<QString, QString> networkNoteMap(const QJsonObject &document);
bool isNetworkValueChanged(const QMap<QString, QString> &old, const QString &canonicalName, const QString &text);
QString networkReadOnlyMessage(const QString &name);
QString precheckChangedNetworks(const QMap<QString, QString> &newLogic, const QMap<QString, QString> &oldLogic);
int cleanNetworkLogicTexts(QJsonObject &document);
QString cleanEmptyOutputBindings(const QString &text, int *count);

// "variables_st": the texts of a document, its VAR blocks, joined with CR LF.
QStringList collectVariablesSt(const QJsonObject &document);
QStringList splitVarBlocks(const QString &text);
QString joinVarBlocks(const QStringList &texts);
