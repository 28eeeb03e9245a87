#pragma once

#include "UserTypeTreeModel.h"

#include <project/UserTypeRegistration.h>
#include <st/TypeMemberRecord.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <list>

class ProjectMag;
class QDomElement;

// The folder below the project that keeps the structures' or the enumerations' ".st" files.
QString userTypeFolder(const QString &projectFolder, bool enumeration);
// A user type's ".st" file below its folder, read as its page reads it; false with the reason in *refusal,
// left empty when there is no such file or the name names none.
bool readUserTypeFile(const QString &folder, const QString &name, QString *text, QString *refusal);
// The members a user type's text declares as its page lists them: an enumerator, or a member without a type
// text, is an INT.
QList<UserTypeMember> userTypeMembers(const std::list<TypeMemberRecord> &records, bool enumeration);
// The type entered in the map the project's type table is registered from; a type whose members could not
// be read stands there with one row that is not valid, so it fails.
void addTypeDefinition(TypeDefinitionMap &entries, const QString &name, bool enumeration,
                       const QList<UserTypeMember> &members, bool read);
// The user types the project file's "DefTypes" element names, read from their files and parsed as the type
// frames read them when the project opens, and registered in the type table in their place. False, with the
// file and the reason, for a type file that is there and cannot be read.
bool registerSavedUserTypes(const QDomElement &defTypes, const QString &projectFolder, ProjectMag *project,
                            QString *unreadFile, QString *refusal);
