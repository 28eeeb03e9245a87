#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <utility>

// The texts the assistant hands the model: compact JSON (keys in ascending order, no white space).
inline QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString compactJson(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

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

    // Which of a failure's fields the answer writes. The answers the model
    // knows differ here, and each keeps its own bytes.
    enum class Shape {
        // "ok"; a failure adds "error", and "message" and "hint" when they hold something.
        Plain,
        // As Plain, with "message" even when it is empty (the tool and action errors).
        WithMessage,
        // As Plain, with "error" only when there is a code (the frame tools' envelope).
        GivenFields,
        // A failure without "ok": the answer to missing arguments never carried one.
        WithoutOk,
    };

    // The one writer of the outcome fields; the answers add their own keys to it.
    [[nodiscard]] QJsonObject toJson(Shape shape = Shape::Plain) const
    {
        QJsonObject json;
        if (shape != Shape::WithoutOk || ok)
            json.insert(QStringLiteral("ok"), ok);
        if (ok)
            return json;
        if (shape != Shape::GivenFields || !errorCode.isEmpty())
            json.insert(QStringLiteral("error"), errorCode);
        if (shape == Shape::WithMessage || !message.isEmpty())
            json.insert(QStringLiteral("message"), message);
        if (!hint.isEmpty())
            json.insert(QStringLiteral("hint"), hint);
        return json;
    }

    [[nodiscard]] QString toText(Shape shape = Shape::Plain) const { return compactJson(toJson(shape)); }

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
