#pragma once

#include "LadderAiJson.h"

#include <QJsonObject>
#include <QString>

class Element;
class ldeditsForm;

// Appends empty networks up to the named one (at most 300); the error word on failure.
bool ensureNetworkExists(ldeditsForm *editor, const QString &name, QString *error);

// One cell of a partial read's layout; empty for wiring and branch cells.
QJsonObject elementLayoutJson(const Element *cell);
QString annotateNetworkFlags(const ldeditsForm *editor, const QString &text);
QString stripNetworkAiJson(const QString &text);
QJsonObject stripNetworkObject(const QJsonObject &object);

