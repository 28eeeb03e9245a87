#pragma once

#include "PLC_DataType.h"

#include <QHash>
#include <QMap>
#include <QVector>
#include <QReadWriteLock>
#include <QStringList>

#include <functional>

// The process-wide table of named types: built-in ids up to 0x7fff, the open
// project's user types from 0x8001. The GUI thread edits the user part while
// the monitor thread may look ids up, so access goes through a lock.
class TypeTable
{
public:
    static constexpr qint32 FirstUserId = 0x8001;
    static constexpr qint32 LastBuiltInId = 0x7fff;

    static TypeTable &instance();

    // A consistent copy for iteration in id order.
    QMap<qint32, PLC_DataType> entries() const;
    int size() const;
    PLC_DataType entry(qint32 id) const;

    PLC_DataType findTypeByName(const QString &text) const;
    PLC_DataType typeForKind(qint32 kind) const;
    qint32 typeIdOf(const PLC_DataType &type) const;
    // First entry, in id order, for which the predicate holds; id 0 when none.
    PLC_DataType findFirst(const std::function<bool(const PLC_DataType &)> &predicate) const;

    bool registerUserType(const PLC_DataType &type);
    void removeUserTypes();

private:
    TypeTable();
    void keepTypeText(qint32 id, const PLC_DataType &type);

    mutable QReadWriteLock m_lock;
    QMap<qint32, PLC_DataType> m_types;
    // Each entry's text beside it, in id order: a look-up by name compares texts instead of
    // making every entry's text anew.
    struct TypeText
    {
        qint32 id;
        QString text;
        PLC_DataType type;
    };
    QVector<TypeText> m_texts;
    // The first built-in type of each kind. Built-in entries never change after construction, so
    // this is read without the lock; kinds without one are looked for among the user types.
    QHash<qint32, PLC_DataType> m_builtInByKind;
};

TypeTable &typeTable();

// The free lookups that the IDE and the compiler use; both answer with the
// invalid type (id 0) when nothing matches.
PLC_DataType findTypeByName(const QString &text);
PLC_DataType typeForKind(qint32 kind);
qint32 typeIdOf(const PLC_DataType &type);
void removeUserTypes();

QList<PLC_DataType> systemCounterTypes();
QList<PLC_DataType> systemTimerTypes();
PLC_EnumValueList enumeratedNames(const QString &prefix, int count);

const QStringList &iecTypeKeywords();
const QStringList &basicTypeChoices();
