#pragma once

#include <QJsonArray>

// Rows of the proposal review's two variable tables: the variables bound to a
// channel kind, and the plain variables the assistant asked for.
QJsonArray hardwareVariableRows(const QJsonArray &bindings);
QJsonArray userVariableRows(const QJsonArray &userVariables, const QJsonArray &bindings);
