#pragma once

#include "FieldbusMapType.h"
#include "PLC_TypeKind.h"

#include <QList>
#include <QMetaType>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QDomDocument;
class QDomNode;
class PLC_DataType;
struct PLC_TypeMember;
struct MemberLayoutRules;

// Name and standard bit size of every kind code that has one.
const QMap<qint32, QString> &kindNameTable();
const QMap<qint32, qint32> &kindSizeTable();
QString kindName(qint32 kind);
qint32 kindStandardBits(qint32 kind);

using PLC_EnumValueList = QList<QPair<QString, qint32>>;
using PLC_NamedTypeList = QList<QPair<QString, PLC_DataType>>;

class PLC_DataType
{
public:
    PLC_DataType();
    explicit PLC_DataType(qint32 kind);
    PLC_DataType(qint32 kind, const PLC_DataType &baseType);
    PLC_DataType(const QString &name, const PLC_EnumValueList &values);
    PLC_DataType(const QString &name, const PLC_NamedTypeList &members, qint32 kind, bool packBools);
    explicit PLC_DataType(const QDomNode &domNode);
    PLC_DataType(const PLC_DataType &other);
    PLC_DataType(PLC_DataType &&other) noexcept;
    PLC_DataType &operator=(const PLC_DataType &other);
    PLC_DataType &operator=(PLC_DataType &&other) noexcept;
    virtual ~PLC_DataType();

    static PLC_DataType invalid() { return PLC_DataType(PLC_TypeKind::Invalid); }
    // An ARRAY whose elements ARRAY<lower>..ARRAY<upper> all share one copy
    // of the element type.
    static PLC_DataType arrayOf(const PLC_DataType &elementType, qint64 lower, qint64 upper);

    // Deeper nesting of element and base types than any real declaration
    // uses; texts and files that nest deeper give the invalid type.
    static constexpr int MaxNesting = 64;

    qint32 kind() const { return m_kind; }
    void setKind(qint32 kind) { m_kind = kind; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString comment() const { return m_comment; }
    void setComment(const QString &comment) { m_comment = comment; }
    bool packBools() const { return m_packBools; }
    const QList<PLC_TypeMember> &members() const { return m_members; }
    void setMembers(const QList<PLC_TypeMember> &members);
    bool isValid() const { return m_kind != PLC_TypeKind::Invalid; }

    virtual qint32 bitSize() const;
    qint32 byteSize() const { return (bitSize() + 7) / 8; }
    qint32 wordCount() const { return (bitSize() + 15) / 16; }
    void setByteSize(qint32 bytes) { m_bitSize = bytes * 8; }

    // Region and length of a fieldbus address that holds a value of this type.
    FieldbusMapTypeSpec fieldbusMapType() const;

    bool equals(const PLC_DataType &other) const;
    bool differs(const PLC_DataType &other) const { return !equals(other); }
    bool operator<(const PLC_DataType &other) const;

    QString toText() const;

    qint32 elementIndexAt(int position) const;
    qint32 arrayLowerBound() const;
    qint32 arrayUpperBound() const;

    qint32 enumValue(const QString &literal, bool *ok = nullptr) const;
    QString enumValueText(const QString &memberName) const;
    QString enumLiteral(qint32 value) const;
    bool isEnumLiteral(const QString &text) const;

    static void writeXml(QDomDocument &document, QDomNode &parentNode, const PLC_DataType &type);

    // Registers a project type in the process-wide type table; false for the
    // invalid type and for a text already present.
    static bool registerInTypeTable(const PLC_DataType &type);

    // Types from text (declarations, catalogue, pickers).
    static PLC_DataType fromDeclarationText(const QString &text, QString *error = nullptr);
    static PLC_DataType fromTableText(const QString &text);
    static PLC_DataType innermostElementType(const PLC_DataType &type, bool keepStringSize);
    static PLC_DataType selectByAccessText(const QString &accessText, const PLC_DataType &type);
    static PLC_DataType selectByMemberPath(const QStringList &path, const PLC_DataType &type);

    // Whether a text is a valid value of this type; the type's message otherwise.
    bool validateValueText(const QString &text, QString *message = nullptr) const;

    // Member lookup with its bit offset inside this type.
    const PLC_TypeMember *findMember(const QString &memberName, qint64 *bitOffset,
                                     const MemberLayoutRules &rules) const;
    qint64 elementBitSize(const MemberLayoutRules &rules) const;
    PLC_DataType referencedType() const;
    bool isPointerToArray() const;

private:
    static PLC_DataType readXml(const QDomNode &domNode, int depth);
    void computeCompoundSize();
    static PLC_DataType parseDeclaration(const QString &text, QString *error, int depth);

    QList<PLC_TypeMember> m_members;
    QString m_comment;
    qint32 m_kind = PLC_TypeKind::Bool;
    qint32 m_bitSize = 1;
    QString m_name;
    bool m_packBools = true;
};

// One member: an enumeration value, a named member (STRUCT member or ARRAY
// element) or the base type of a pointer. Member types are immutable once
// built and shared between copies, so large arrays copy cheaply.
struct PLC_TypeMember
{
    enum Alternative : int { EnumValue = 0, Named = 1, Base = 2 };

    static PLC_TypeMember enumValue(const QString &name, qint32 value);
    static PLC_TypeMember named(const QString &name, const PLC_DataType &type);
    static PLC_TypeMember named(const QString &name, std::shared_ptr<const PLC_DataType> type);
    static PLC_TypeMember base(const PLC_DataType &type);

    int alternative() const { return m_alternative; }
    bool isNamed() const { return m_alternative == Named; }
    QString name() const { return m_name; }
    qint32 value() const { return m_value; }
    // The member type; the invalid type for enumeration values.
    const PLC_DataType &type() const;

private:
    int m_alternative = EnumValue;
    QString m_name;
    qint32 m_value = 0;
    std::shared_ptr<const PLC_DataType> m_type;
};

PLC_DataType elementTypeOf(const PLC_DataType &type);
QMap<QString, PLC_DataType> collectMemberPaths(const PLC_DataType &type);
QList<PLC_DataType> collectLeafTypes(const PLC_DataType &type);

Q_DECLARE_METATYPE(PLC_DataType)
