#pragma once

#include <ladder/doc/LadderAiJson.h>

#include <QJsonObject>
#include <QString>

class Element;
class ldeditsForm;

// Appends empty networks up to the named one (at most 300); the error word on failure.
bool ensureNetworkExists(ldeditsForm *editor, const QString &name, QString *error);


