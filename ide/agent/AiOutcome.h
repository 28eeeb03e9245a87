#pragma once

#include <QJsonObject>
#include <QString>

#include <utility>

namespace AiOutcomeFields {

// The records name the outcome's fields in two spellings each, and some have
// no ok flag or no hint. The first overload wins where both would fit.
template <class Record>
auto code(Record &record, int) -> decltype((record.errorCode))
{
    return record.errorCode;
}
template <class Record>
auto code(Record &record, long) -> decltype((record.error))
{
    return record.error;
}

template <class Record>
auto text(Record &record, int) -> decltype((record.errorMessage))
{
    return record.errorMessage;
}
template <class Record>
auto text(Record &record, long) -> decltype((record.message))
{
    return record.message;
}

template <class Record>
constexpr auto hasHint(int) -> decltype(void(std::declval<Record &>().hint), true)
{
    return true;
}
template <class Record>
constexpr bool hasHint(long)
{
    return false;
}

template <class Record>
constexpr auto hasOk(int) -> decltype(void(std::declval<Record &>().ok), true)
{
    return true;
}
template <class Record>
constexpr bool hasOk(long)
{
    return false;
}

} // namespace AiOutcomeFields

// How an operation the AI assistant asked for ended: ok, or an error code
// with a message and a hint for the model.
//
// The result records of the frames, the project and the fieldbus plug-ins
// carry these fields among their own, under the names their callers use
// (the plug-in records are a fixed binary interface, so their layout stays);
// of() and fill() are the one place that reads and writes them there.
struct AiOutcome
{
    bool ok = false;
    QString errorCode;
    QString message;
    QString hint;

    static AiOutcome success()
    {
        AiOutcome outcome;
        outcome.ok = true;
        return outcome;
    }

    static AiOutcome failure(const QString &errorCode, const QString &message, const QString &hint = QString())
    {
        AiOutcome outcome;
        outcome.errorCode = errorCode;
        outcome.message = message;
        outcome.hint = hint;
        return outcome;
    }

    // "ok"; a failure adds "error", and "message" and "hint" when they hold something.
    QJsonObject toJson() const
    {
        QJsonObject json{{QStringLiteral("ok"), ok}};
        if (ok)
            return json;
        json.insert(QStringLiteral("error"), errorCode);
        if (!message.isEmpty())
            json.insert(QStringLiteral("message"), message);
        if (!hint.isEmpty())
            json.insert(QStringLiteral("hint"), hint);
        return json;
    }

    template <class Record>
    static AiOutcome of(const Record &record)
    {
        AiOutcome outcome;
        outcome.ok = bool(record.ok);
        outcome.errorCode = AiOutcomeFields::code(record, 0);
        outcome.message = AiOutcomeFields::text(record, 0);
        if constexpr (AiOutcomeFields::hasHint<Record>(0))
            outcome.hint = record.hint;
        return outcome;
    }

    // Sets the record's outcome fields; a record without a hint field drops the hint.
    template <class Record>
    void fill(Record &record) const
    {
        if constexpr (AiOutcomeFields::hasOk<Record>(0))
            record.ok = ok;
        AiOutcomeFields::code(record, 0) = errorCode;
        AiOutcomeFields::text(record, 0) = message;
        if constexpr (AiOutcomeFields::hasHint<Record>(0))
            record.hint = hint;
    }

    // A fresh record holding this outcome.
    template <class Record>
    Record to() const
    {
        Record record;
        fill(record);
        return record;
    }
};
