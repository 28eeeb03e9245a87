/*
 * Rebuilds the user types in the shared TypeTable from the rows of the type tabs.
 * registerTypeDefinitions filters the entries and hands the usable ones to registerUserTypes,
 * which starts over after each success, because a structure may name a type that comes later in
 * the list. Entries still in the list at the end are reported as failed.
 */
#include "UserTypeRegistration.h"

#include <plcmodel/TypeTable.h>

#include <QRegularExpression>
#include <QSet>

namespace {

bool isBuiltInName(const QString &key)
{
    const PLC_DataType type = findTypeByName(key);
    // An id of 0, or one from 0x8000 up, does not count as built in.
    return type.isValid() && typeIdOf(type) < 0x8000 && typeIdOf(type) != 0;
}

// A type of the text when its innermost element type is known to the table.
PLC_DataType resolveMemberType(const QString &text)
{
    QString error;
    return PLC_DataType::fromDeclarationText(text, &error);
}

bool registerCandidate(TypeDefinitionEntry &entry)
{
    QList<TypeMemberRow> &rows = entry.rowLists.first();
    if (entry.enumeration) {
        PLC_EnumValueList values;
        QSet<qint32> seen;
        qint32 previous = -1;
        for (const TypeMemberRow &row : rows) {
            // An empty value continues from the row before: empty, 5, empty gives 0, 5, 6. A
            // repeated number fails the whole type.
            qint32 value = previous + 1;
            if (!row.initialValue.trimmed().isEmpty() && !parseEnumValue(row.initialValue.trimmed(), value))
                return false;
            if (seen.contains(value))
                return false;
            seen.insert(value);
            values.append({row.name, value});
            previous = value;
        }
        return TypeTable::instance().registerUserType(PLC_DataType(entry.name, values));
    }
    PLC_NamedTypeList members;
    for (TypeMemberRow &row : rows) {
        // A type resolved in an earlier pass stays in the row, so a retry looks up just the
        // members still unknown.
        if (!row.resolvedType.isValid())
            row.resolvedType = resolveMemberType(row.typeText);
        if (!row.resolvedType.isValid())
            return false;
        PLC_DataType member = row.resolvedType;
        member.setComment(row.comment);
        members.append({row.name, member});
    }
    return TypeTable::instance().registerUserType(PLC_DataType(entry.name, members, PLC_TypeKind::Struct, false));
}

} // namespace

bool parseEnumValue(const QString &text, qint32 &value)
{
    bool ok = false;
    if (text.startsWith(QLatin1Char('H'), Qt::CaseInsensitive)) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
        const QString digits = text.mid(1);
        if (!hex.match(digits).hasMatch())
            return false;
        // Read as 32 unsigned bits, so HFFFFFFFF becomes -1, while H100000000 does not fit and
        // fails.
        value = qint32(digits.toUInt(&ok, 16));
        return ok;
    }
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return false;
    value = text.toInt(&ok);
    return ok;
}

void registerUserTypes(std::vector<TypeDefinitionEntry *> &candidates)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{1,19}"));
    removeUserTypes();
    size_t i = 0;
    while (i < candidates.size()) {
        TypeDefinitionEntry *entry = candidates[i];
        const QString key = entry->name.toLower().simplified();
        if (entry->rowLists.isEmpty() || entry->rowLists.first().isEmpty() || key.isEmpty()
            || !pattern.match(key).hasMatch() || isBuiltInName(key)) {
            candidates.erase(candidates.begin() + long(i));
            continue;
        }
        if (registerCandidate(*entry)) {
            candidates.erase(candidates.begin() + long(i));
            // An earlier candidate may have waited for this type: with A using B, A fails, B
            // registers, then A is tried again. Each restart follows a removal, so the loop ends
            // even when types name each other.
            i = 0;
        } else {
            ++i;
        }
    }
}

QStringList registerTypeDefinitions(TypeDefinitionMap &entries)
{
    // Pointers into the map stay valid, as nothing is inserted or erased while they are used.
    std::vector<TypeDefinitionEntry *> candidates;
    QStringList failedEarly;
    for (auto &item : entries) {
        TypeDefinitionEntry &entry = item.second;
        // Types resolved by an earlier refresh point to entries that are gone now.
        for (QList<TypeMemberRow> &rows : entry.rowLists) {
            for (TypeMemberRow &row : rows)
                row.resolvedType = PLC_DataType::invalid();
        }
        // Two tabs with the same name give two row lists, and neither is registered.
        bool allValid = entry.rowLists.size() == 1;
        if (allValid) {
            for (const TypeMemberRow &row : entry.rowLists.first())
                allValid = allValid && row.valid;
        }
        if (allValid)
            candidates.push_back(&entry);
        else
            failedEarly.append(entry.name);
    }
    registerUserTypes(candidates);
    QStringList failed;
    for (TypeDefinitionEntry *entry : candidates)
        failed.append(entry->name);
    return failed + failedEarly;
}
