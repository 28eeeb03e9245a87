#pragma once

#include <plcmodel/TypeTable.h>
#include <project/UserTypeRegistration.h>

#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

// User structure types of (member name, type text) rows, registered in the type table while they
// live, as the project's type tab registers them (one may hold another); none without members.
class UserStructureType
{
public:
    using Members = std::vector<std::pair<QString, QString>>;

    UserStructureType(const QString &name, const Members &members) : UserStructureType({{name, members}}) {}
    explicit UserStructureType(const std::vector<std::pair<QString, Members>> &structures)
    {
        TypeDefinitionMap types;
        for (const auto &[name, members] : structures) {
            if (members.empty())
                continue;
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
        }
        if (!types.empty()) {
            EXPECT_TRUE(registerTypeDefinitions(types).isEmpty()) << types.begin()->first.toStdString();
        }
    }
    ~UserStructureType() { removeUserTypes(); }
    UserStructureType(const UserStructureType &) = delete;
    UserStructureType &operator=(const UserStructureType &) = delete;
};
