#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The user variable entries of a proposal: placeholders before any binding
// exists, the confirm arguments of an accepted review, and the variables of
// the confirm mode tied to the addresses their channels now have.
QJsonObject userVariableEntry(const QString &name, const QString &address, const QString &type, bool placeholder,
                              const QString &comment);
QJsonArray requirementUserVariables(const QJsonObject &arguments);
QJsonArray confirmUserVariables(const QJsonArray &channelRows, const QJsonObject &arguments);
QJsonArray mappedUserVariables(const QJsonArray &channelRows, const QJsonArray &bindings, const QJsonArray &userVariables);
QJsonArray variablesFromBindings(const QJsonArray &bindings, const QJsonArray &dialogUserVariables,
                                 const QJsonObject &arguments);
// Appends the source entries whose names (any letter case) the destination does not hold yet.
void appendNewNames(QJsonArray *destination, const QJsonArray &source);
