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

// Network names towards the AI assistant: "Network_N" with N from 1.
bool parseNetworkNumber(const QString &name, int *number);
QString canonicalNetworkName(const QString &name);
// Network_N names first in numeric order, then every other name in text order.
bool networkNameLess(const QString &a, const QString &b);

// A write's pieces: the documents' logic and note maps by network name, the
// clean-up of empty output bindings.
QMap<QString, QString> networkLogicMap(const QJsonObject &document);
QMap<QString, QString> networkNoteMap(const QJsonObject &document);
bool isNetworkValueChanged(const QMap<QString, QString> &old, const QString &canonicalName, const QString &text);
QString networkReadOnlyMessage(const QString &name);
int cleanNetworkLogicTexts(QJsonObject &document);
QString cleanEmptyOutputBindings(const QString &text, int *count);

// "variables_st": the texts of a document, its VAR blocks, joined with CR LF.
QStringList collectVariablesSt(const QJsonObject &document);
QStringList splitVarBlocks(const QString &text);
QString joinVarBlocks(const QStringList &texts);
