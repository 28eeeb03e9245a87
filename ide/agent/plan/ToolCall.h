#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <utility>

namespace AgentV2 {

// Keys in lower case; a key written in lower case wins over its other spellings.
inline QJsonObject lowerCaseToolArgumentKeys(const QJsonObject &object)
{
    QJsonObject lowered;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString lower = it.key().toLower();
        if (!lowered.contains(lower) || it.key() == lower)
            lowered.insert(lower, it.value());
    }
    return lowered;
}

// The object a JSON text holds, white space around it ignored; false when it holds none.
inline bool parseJsonObjectText(const QString &text, QJsonObject *out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    if (out)
        *out = document.object();
    return true;
}

// The object a call's argument text holds, keys in lower case; false when the
// text holds no JSON object.
inline bool parseToolArguments(const QString &text, QJsonObject *out)
{
    if (!parseJsonObjectText(text, out))
        return false;
    if (out)
        *out = lowerCaseToolArgumentKeys(*out);
    return true;
}

// A text's object parsed once for all its readers: a call's arguments (keys in
// lower case) or a tool's result (keys as written). The parse belongs to one
// text: a reader given another text (a hook rewrote it) parses that one, once.
template <bool LowerCaseKeys>
class ParsedJsonText
{
public:
    const QJsonObject &object(const QString &text) const
    {
        refresh(text);
        return m_object;
    }
    bool isObject(const QString &text) const
    {
        refresh(text);
        return m_isObject;
    }

private:
    void refresh(const QString &text) const
    {
        if (m_filled && m_text.isSharedWith(text))
            return;
        m_text = text;
        m_object = QJsonObject();
        m_isObject = LowerCaseKeys ? parseToolArguments(text, &m_object) : parseJsonObjectText(text, &m_object);
        m_filled = true;
    }

    mutable QString m_text;
    mutable QJsonObject m_object;
    mutable bool m_isObject = false;
    mutable bool m_filled = false;
};

using ParsedToolArguments = ParsedJsonText<true>;
using ParsedToolResult = ParsedJsonText<false>;

// A tool call as the model asked for it: the argument text as the model wrote
// it (what the session, the logs and the model see again) and the object it
// holds, parsed once.
struct ToolCall
{
    ToolCall() = default;
    ToolCall(QString id, QString name, QString arguments = QString())
        : id(std::move(id)), name(std::move(name)), arguments(std::move(arguments))
    {
    }

    QString id;
    QString name;
    QString arguments;  // the argument JSON text
    ParsedToolArguments parsed;

    // The arguments' object, keys in lower case; empty when the text holds none.
    const QJsonObject &argumentsObject() const { return parsed.object(arguments); }
    bool argumentsAreObject() const { return parsed.isObject(arguments); }
};

} // namespace AgentV2
