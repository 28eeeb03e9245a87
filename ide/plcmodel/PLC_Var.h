#pragma once

#include "PLC_DataType.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class PLC;
class QXmlStreamWriter;

namespace PLC_VarKind {
enum : qint32 {
    Input = 0,
    Output = 1,
    InOut = 2,
    Static = 3,
    Temp = 4,
    Constant = 6,
    ReturnValue = 7,
    FbInstance = 8,
    Unknown = 255,
};
}

using PLC_VarReference = QPair<QString, QString>;  // (location, position)

// One variable of a PLC program. Declaration fields belong to the GUI thread;
// the value bytes and the type are guarded by the variable's own mutex,
// because the online monitor writes values while the GUI reads them.
class PLC_Var : public QObject
{
    Q_OBJECT

public:
    PLC_Var(PLC *owner, const QString &name, const PLC_DataType &type);
    PLC_Var(PLC *owner, const QString &name, qint32 typeKind);
    explicit PLC_Var(const QString &name);
    PLC_Var(const QString &name, qint32 varKind);
    // The same as made by name and kind and then given the type, in one step.
    PLC_Var(const QString &name, qint32 varKind, const PLC_DataType &type);
    PLC_Var(const PLC_Var &other);
    ~PLC_Var() override;

    PLC_Var &operator=(const PLC_Var &other);
    bool operator==(const PLC_Var &other) const;
    bool operator!=(const PLC_Var &other) const { return !(*this == other); }

    void init(const QString &name, const PLC_DataType &type);

    QString name() const { return m_name; }
    void setName(const QString &name);
    // Counts the renames of all variables: indexes by name see from it that they are out of date.
    static quint64 nameRevision();
    QString comment() const { return m_comment; }
    void setComment(const QString &comment) { m_comment = comment; }
    virtual qint32 kind() const { return m_kind; }
    void setKind(qint32 kind) { m_kind = kind; }
    qint32 id() const { return m_id; }
    void setId(qint32 id) { m_id = id; }
    bool nvm() const { return m_nvm; }
    void setNvm(bool on) { m_nvm = on; }
    bool externalAccess() const { return m_externalAccess; }
    void setExternalAccess(bool on) { m_externalAccess = on; }
    bool isPeer() const { return m_isPeer; }
    void setPeer(bool on) { m_isPeer = on; }
    // Set while the variable is a row of its PLC's remote variable list;
    // holders of a removed or replaced row see it cleared.
    bool isValid() const { return m_valid; }
    void setValid(bool on) { m_valid = on; }
    qint32 period() const { return m_period; }
    void setPeriod(qint32 period) { m_period = period; }
    qint32 timeout() const { return m_timeout; }
    void setTimeout(qint32 timeout) { m_timeout = timeout; }
    qint32 commTimeout() const { return m_commTimeout; }
    void setCommTimeout(qint32 timeout) { m_commTimeout = timeout; }
    PLC *owner() const { return m_owner; }
    void setOwner(PLC *owner) { m_owner = owner; }
    QString ownerName() const { return m_ownerName; }

    QString address() const { return m_address; }
    QString areaLetters() const { return m_areaLetters; }
    qint32 addressNumber() const { return m_addressNumber; }
    void setAddressNumber(qint32 number) { m_addressNumber = number; }
    void setAddress(const QString &text);
    // An address its maker put together from an area and a number ("SD" and 12 for "SD12"):
    // the parts need no reading.
    void setAddress(const QString &text, const QString &area, qint32 number);

    PLC_DataType dataType() const;
    qint32 typeKind() const;
    void setDataType(const PLC_DataType &type);
    void setTypeKind(qint32 kind);

    const std::set<PLC_VarReference> &references() const { return m_references; }
    void addReference(const QString &location, const QString &position);
    void removeReference(const QString &location, const QString &position);

    // Current value; every call takes the lock for its whole duration.
    QByteArray valueBytes() const;
    int valueSize() const;
    void setValueBytes(const QByteArray &bytes);
    void setValueBytesIfFits(const QByteArray &bytes);
    void setFirstValueByte(char byte);
    // A monitored value, under one lock: taken only when the variable's type
    // kind, cut to the 16 bits the link carries, and its value size are the
    // entry's. False when they are not.
    bool setValueBytesOfKind(quint16 kind, const char *bytes, int length);
    void setValueBit(int bit, int number);
    // Set by the online monitor while the PLC link cannot carry the variable: its value text is
    // then "not monitored" instead of a value that no longer changes.
    void setNotMonitored(bool on);
    bool isNotMonitored() const;
    // True while a write record emitted by modfiyvalue has somewhere to go
    // (the online link, an instance monitor).
    bool hasWriteReceiver() const;
    QString valueText(qint32 format) const;
    QString valueHtml() const;
    QByteArray idValueRecord() const;

    // Initial value; GUI thread only.
    QByteArray initialValueBytes() const { return m_initialValue; }
    QList<qint32> initialValueFormats() const { return m_initialFormats; }
    void setInitialValue(const QByteArray &bytes, const QList<qint32> &formats);
    QString initialValueText() const;
    bool setInitialValueText(const QString &text);
    bool replaceInitialValueText(const QString &text);
    bool setInitialValueList(const QString &text);

    void writeXml(QXmlStreamWriter &writer) const;

signals:
    void modfiyvalue(QVariant var, int varNum = 1);

private:
    void setDefaults();
    bool parseInitialText(const QString &text);

    QString m_name;
    QString m_areaLetters;
    qint32 m_addressNumber = 0;
    QString m_comment;
    QString m_address;
    bool m_nvm = false;
    bool m_externalAccess = false;
    bool m_isPeer = false;
    bool m_valid = false;
    qint32 m_period = 10;
    qint32 m_timeout = 0;
    qint32 m_commTimeout = 500;
    qint32 m_kind = PLC_VarKind::Unknown;
    qint32 m_id = -1;
    std::set<PLC_VarReference> m_references;
    PLC *m_owner = nullptr;
    QString m_ownerName;
    PLC_DataType m_type;
    // The kind of m_type, stored with it under the lock and read without it: the compiler asks
    // for it at every operand, and one kind is always whole.
    std::atomic<qint32> m_typeKind{PLC_TypeKind::Bool};
    QByteArray m_value;
    bool m_notMonitored = false;
    mutable std::mutex m_lock;
    QByteArray m_initialValue;
    QList<qint32> m_initialFormats;
};

using PLC_VAR_PTR = std::shared_ptr<PLC_Var>;

Q_DECLARE_METATYPE(PLC_VAR_PTR)
Q_DECLARE_METATYPE(std::vector<PLC_VAR_PTR>)

qint32 varKindFromName(const QString &text);
qint32 varKindFromSectionName(const QString &text);
QString varKindText(qint32 kind);
QStringList varKindNames();
// A function's RETURN variable, named after the function, put after its declared variables.
void appendReturnVariable(std::vector<PLC_VAR_PTR> &variables, const QString &functionName, qint32 typeKind);

// Write records for the PLC link and the big-endian helpers they use.
void appendWriteRequest(const PLC_VAR_PTR &variable, QByteArray &bytes);
void appendBE16(QByteArray &bytes, quint32 value);
void appendBE32(QByteArray &bytes, quint32 value);
quint16 readBE16(const QByteArray &bytes, bool *ok = nullptr);

bool instanceOutState(const PLC_VAR_PTR &variable);
qint32 detectLiteralFormat(const QString &text);
QString displayFormatLabel(qint32 format);
