/*
 * Writes a variant tree as compact JSON by appending to one byte array the caller owns.
 * appendJsonText picks a branch by the variant's exact type and calls itself for the items of
 * lists and maps, while strings and doubles go to their own writers. Types without a branch take a
 * detour through Qt's JSON classes. Nothing clears the output, so text already in it stays in
 * front.
 */
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace Hmi {

namespace {

void appendFallback(QByteArray &out, const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject()) {
        out += QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    } else if (json.isArray()) {
        out += QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // A scalar is written inside a one-element array and taken out of it.
        const QByteArray text = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
        // The cut takes off the brackets: [true] becomes true.
        out += text.mid(1, text.size() - 2);
    }
}

char hexDigit(uint u)
{
    // Expects 0 to 15; 11 gives 'a' + 11 - 10, which is 'b'.
    return char(u < 10 ? '0' + u : 'a' + u - 10);
}

} // namespace

void appendJsonNumber(QByteArray &out, double d)
{
    // JSON has no notation for NaN or infinity, so both become null.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // QJsonValue keeps integral doubles that need no more precision as integers.
    if (d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0) {
        // Within 2^53 either way the cast to qint64 is exact; 10.0 gives 10, and -0.0 loses its
        // sign and gives 0.
        out += QByteArray::number(qint64(d));
        return;
    }
    // The shortest form that reads back as the same double is used, so 0.1 stays 0.1 without a
    // tail of digits.
    out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// Scans the text once and appends it in runs, with escapes between them. A null or empty string
// yields just the two quotes.
void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    for (const QChar *c = begin; c != end;) {
        // A run of printable ASCII without quotes or backslashes is copied in one go.
        const QChar *plain = c;
        while (c != end && c->unicode() >= 0x20 && c->unicode() < 0x80 && c->unicode() != '"' && c->unicode() != '\\')
            ++c;
        if (c != plain) {
            const int at = out.size();
            // The array grows once for the whole run, and the pointer is taken after the resize
            // because resizing may move the data.
            out.resize(at + int(c - plain));
            char *to = out.data() + at;
            for (const QChar *q = plain; q != c; ++q)
                *to++ = char(q->unicode());
            continue;
        }
        const ushort u = c->unicode();
        if (u >= 0x80) {
            // A run of non-ASCII characters is written as UTF-8.
            const QChar *run = c;
            while (c != end && c->unicode() >= 0x80)
                ++c;
            // Both halves of a surrogate pair are at or above 0x80, so they fall in the same run
            // and are converted together; split, neither half would be valid.
            out += QStringView(run, c - run).toUtf8();
            continue;
        }
        ++c;
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hexDigit(u >> 4);
                out += hexDigit(u & 0xf);
            } else {
                out += char(u);
            }
        }
    }
    out += '"';
}

void appendJsonText(QByteArray &out, const QVariant &value)
{
    // The unsigned 64-bit type has no case and goes to the fallback, as its upper half would not
    // fit toLongLong.
    switch (int(value.userType())) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += "null";
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        appendJsonNumber(out, value.toDouble());
        return;
    case QMetaType::QString:
        appendJsonString(out, value.toString());
        return;
    case QMetaType::QStringList: {
        out += '[';
        bool first = true;
        for (const QString &item : value.toStringList()) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, item);
        }
        out += ']';
        return;
    }
    case QMetaType::QVariantList: {
        out += '[';
        bool first = true;
        // The case label proves the stored type, so the list can be read in place, without a copy.
        for (const QVariant &item : *static_cast<const QVariantList *>(value.constData())) {
            if (!first)
                out += ',';
            first = false;
            appendJsonText(out, item);
        }
        out += ']';
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap &map = *static_cast<const QVariantMap *>(value.constData());
        out += '{';
        // QMap iterates in ascending key order, which is what sorts the members.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it != map.cbegin())
                out += ',';
            appendJsonString(out, it.key());
            out += ':';
            appendJsonText(out, it.value());
        }
        out += '}';
        return;
    }
    default:
        appendFallback(out, value);
    }
}

} // namespace Hmi
