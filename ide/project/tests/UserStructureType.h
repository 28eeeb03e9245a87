#pragma once

#include <plcmodel/TypeTable.h>
#include <project/UserTypeRegistration.h>

#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

// A user structure type of (member name, type text) rows, registered in the type table while it
// lives, as the project's type tab registers one; none for no members.
class UserStructureType
{
public:
    UserStructureType(const QString &name, const std::vector<std::pair<QString, QString>> &members)
    {
        if (members.empty())
            return;
        TypeDefinitionMap types;
        TypeDefinitionEntry &entry = types[name];
        entry.name = name;
        QList<TypeMemberRow> rows;
        for (const auto &[member, type] : members) {
            TypeMemberRow row;
            row.name = member;
            row.typeText = type;
            rows.append(row);
        }
        entry.rowLists.append(rows);
        EXPECT_TRUE(registerTypeDefinitions(types).isEmpty()) << name.toStdString();
    }
    ~UserStructureType() { removeUserTypes(); }
    UserStructureType(const UserStructureType &) = delete;
    UserStructureType &operator=(const UserStructureType &) = delete;
};
