#include "MemberLayout.h"

#include "PLC_DataType.h"

qint64 alignUp(qint64 value, qint64 alignment)
{
    if (alignment <= 1 || value % alignment == 0)
        return value;
    return (value / alignment + 1) * alignment;
}

static bool isSmallMember(qint32 kind)
{
    return kind == PLC_TypeKind::Byte || kind == PLC_TypeKind::Sint || kind == PLC_TypeKind::Usint;
}

MemberLayout memberLayout(const QList<PLC_DataType> &memberTypes, bool packBools,
                          const MemberLayoutRules &rules)
{
    MemberLayout layout;
    qint64 position = 0;
    for (const PLC_DataType &type : memberTypes) {
        if (type.kind() == PLC_TypeKind::Bool) {
            layout.offsets.append(position);
            position += packBools ? 1 : 8;
            continue;
        }
        const qint64 alignment = rules.byteAlignSmallMembers && isSmallMember(type.kind())
                                     ? 8 : rules.memberAlignment;
        position = alignUp(position, alignment);
        layout.offsets.append(position);
        position += type.bitSize();
    }
    layout.totalBits = alignUp(position, rules.totalAlignment);
    return layout;
}

static qint64 elementBits(const PLC_TypeMember &first, bool packBools)
{
    if (!first.isNamed())
        return 0;
    if (first.type().kind() == PLC_TypeKind::Bool)
        return packBools ? 1 : 8;
    return first.type().bitSize();
}

qint64 arrayBitSize(const QList<PLC_TypeMember> &elements, bool packBools, const MemberLayoutRules &)
{
    if (elements.isEmpty())
        return 0;
    return elementBits(elements.first(), packBools) * elements.size();
}

QList<QPair<QString, PLC_DataType>> namedMembers(const PLC_DataType &type)
{
    QList<QPair<QString, PLC_DataType>> result;
    for (const PLC_TypeMember &member : type.members()) {
        if (member.isNamed())
            result.append({member.name(), member.type()});
    }
    return result;
}

qint64 PLC_DataType::elementBitSize(const MemberLayoutRules &) const
{
    if (m_members.isEmpty())
        return 0;
    return elementBits(m_members.first(), m_packBools);
}

PLC_DataType PLC_DataType::referencedType() const
{
    if (m_kind == PLC_TypeKind::Reference && !m_members.isEmpty()
        && m_members.first().alternative() == PLC_TypeMember::Base)
        return m_members.first().type();
    return *this;
}

const PLC_TypeMember *PLC_DataType::findMember(const QString &memberName, qint64 *bitOffset,
                                               const MemberLayoutRules &rules) const
{
    if (bitOffset)
        *bitOffset = 0;
    if (m_kind == PLC_TypeKind::Array) {
        for (const PLC_TypeMember &member : m_members) {
            if (!member.isNamed() || member.name().compare(memberName, Qt::CaseInsensitive) != 0)
                continue;
            const QString source = memberName.startsWith(QLatin1String("ARRAY"), Qt::CaseInsensitive)
                                       ? memberName : member.name();
            bool ok = false;
            const qint64 number = source.mid(5).toLongLong(&ok);
            if (ok && bitOffset)
                *bitOffset = elementBitSize(rules) * (number - arrayLowerBound());
            return &member;
        }
        return nullptr;
    }
    if (m_kind != PLC_TypeKind::Struct)
        return nullptr;
    QList<PLC_DataType> types;
    QList<const PLC_TypeMember *> named;
    for (const PLC_TypeMember &member : m_members) {
        if (member.isNamed()) {
            types.append(member.type());
            named.append(&member);
        }
    }
    for (int k = 0; k < named.size(); ++k) {
        if (named[k]->name().compare(memberName, Qt::CaseInsensitive) == 0) {
            if (bitOffset)
                *bitOffset = memberLayout(types, m_packBools, rules).offsets.at(k);
            return named[k];
        }
    }
    return nullptr;
}
