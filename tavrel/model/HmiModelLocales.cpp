// The locale tables and their write checks.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace HmiModelJson;

// Reads, normalizes, writes and checks the language list, the default language and the table of
// texts by key and language. Reading is lenient: fromJson drops entries it can't use and ends in
// hmiNormalizeLocales, which takes its list from hmiEffectiveLocaleLanguages and then settles the
// default on one of its members. hmiLocalesWriteErrors looks at the raw JSON instead of the
// record, so it can report what reading would drop without a word. hmiLookupLocale answers from
// the finished record and depends on defaultLang being set.
HmiLocales HmiLocales::fromJson(const QJsonObject &object)
{
    HmiLocales l;
    l.defaultLang = keyText(object, "defaultLang", QStringLiteral("en"));
    const QJsonArray languages = keyArray(object, "languages");
    // An item that is no string becomes an empty code and is skipped like a blank one. Duplicates
    // stay in the list for now; the normalizing at the end removes them.
    for (const QJsonValue &v : languages) {
        const QString code = v.isString() ? v.toString().trimmed() : QString();
        if (!code.isEmpty())
            l.languages.append(code);
    }
    const QJsonObject strings = keyObject(object, "strings");
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        if (it.key().isEmpty() || !it.value().isObject())
            continue;
        const QJsonObject texts = it.value().toObject();
        HmiLocaleRow row;
        for (auto t = texts.constBegin(); t != texts.constEnd(); ++t) {
            if (t.value().isString())
                row.insert(t.key(), t.value().toString());
        }
        // A row left without any text is still stored, so its key survives a load followed by a
        // save.
        l.strings.insert(it.key(), row);
    }
    // This has to come after the strings are filled, because languages used only in texts are
    // collected from them.
    hmiNormalizeLocales(&l);
    return l;
}

// Writes the record as it is held, without normalizing it. An empty default or an empty list is
// replaced by the values reading falls back to, so a record that never went through
// hmiNormalizeLocales still names a language.
QJsonObject HmiLocales::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("defaultLang"), defaultLang.isEmpty() ? QStringLiteral("en") : defaultLang);
    const QStringList written = languages.isEmpty() ? QStringList{QStringLiteral("en"), QStringLiteral("zh")}
                                                    : languages;
    o.insert(QLatin1String("languages"), QJsonArray::fromStringList(written));
    QJsonObject texts;
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        QJsonObject row;
        for (auto t = it.value().constBegin(); t != it.value().constEnd(); ++t)
            row.insert(t.key(), t.value());
        texts.insert(it.key(), row);
    }
    o.insert(QLatin1String("strings"), texts);
    return o;
}

// Takes either the table itself or an object that holds it under "locales". A "locales" that is no
// object turns into an empty object and is read as an empty table, with the languages en and zh;
// hmiLocalesWriteErrors reports that case instead.
HmiLocales hmiLocalesFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return HmiLocales();
    const QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("locales")))
        return HmiLocales::fromJson(object.value(QLatin1String("locales")).toObject());
    return HmiLocales::fromJson(object);
}

QJsonObject hmiLocalesToJson(const HmiLocales &locales)
{
    return locales.toJson();
}

// Lists the declared languages in their own order, then those found only in texts. Codes that
// differ just in case count as one, and the first spelling wins: declared zh, EN with texts in en
// and de gives zh, EN, de.
QStringList hmiEffectiveLocaleLanguages(const HmiLocales &locales)
{
    QStringList out;
    QSet<QString> taken;
    // Compares in lower case but appends the code as it was spelled.
    auto take = [&](const QString &code) {
        const QString lowered = code.toLower();
        if (code.isEmpty() || taken.contains(lowered))
            return;
        taken.insert(lowered);
        out.append(code);
    };
    for (const QString &language : locales.languages)
        take(language.trimmed());
    // Languages used only in texts join in a stable (sorted) order.
    QStringList fromTexts;
    for (auto it = locales.strings.constBegin(); it != locales.strings.constEnd(); ++it) {
        for (auto t = it.value().constBegin(); t != it.value().constEnd(); ++t) {
            // Text keys must pass as language codes, so a malformed key adds no language. The
            // declared languages above don't go through this check.
            if (hmiIsLocaleLangCode(t.key()))
                fromTexts.append(t.key().trimmed());
        }
    }
    // The order is by character code, capitals first, so of the text keys "DE" and "de" the
    // spelling "DE" is kept.
    std::sort(fromTexts.begin(), fromTexts.end());
    for (const QString &language : fromTexts)
        take(language);
    // The result is never empty; hmiNormalizeLocales takes its first item without asking.
    if (out.isEmpty())
        out = QStringList{QStringLiteral("en"), QStringLiteral("zh")};
    return out;
}

// Replaces the list by the effective one and then makes defaultLang one of its members, in the
// spelling the list uses. A default that matches no language gives way to the first: "fr" with the
// list zh, en becomes zh. A null pointer is ignored.
void hmiNormalizeLocales(HmiLocales *locales)
{
    if (!locales)
        return;
    locales->languages = hmiEffectiveLocaleLanguages(*locales);
    const QString wanted = locales->defaultLang.trimmed();
    for (const QString &language : locales->languages) {
        if (sameText(language, wanted)) {
            locales->defaultLang = language;
            return;
        }
    }
    locales->defaultLang = locales->languages.first();
}

// Tries the asked language, then the default language, then the row's smallest language key, and
// gives the fallback only for an empty or unknown key or a row without entries. For a row with de
// and zh, asking for fr with the default en returns the de text.
QString hmiLookupLocale(const HmiLocales &locales, const QString &key, const QString &language,
                        const QString &fallback)
{
    if (key.isEmpty())
        return fallback;
    const auto it = locales.strings.constFind(key);
    if (it == locales.strings.constEnd())
        return fallback;
    const HmiLocaleRow &row = it.value();
    // An empty language and the word "startup" both stand for the default language.
    const QString lang = (language.isEmpty() || language == QLatin1String("startup")) ? locales.defaultLang
                                                                                      : language;
    auto text = row.constFind(lang);
    // An entry that exists but holds an empty text is an answer too; the search does not go on to
    // the default language.
    if (text != row.constEnd())
        return text.value();
    text = row.constFind(locales.defaultLang);
    if (text != row.constEnd())
        return text.value();
    if (!row.isEmpty()) {
        // Any text of the row; the smallest language key keeps the answer stable.
        QStringList keys = row.keys();
        std::sort(keys.begin(), keys.end());
        return row.value(keys.first());
    }
    return fallback;
}

// Accepts 1 to 16 characters after trimming: a letter first, then letters, digits, underscores or
// hyphens. "zh-CN" passes and "1en" does not. "startup" is refused because hmiLookupLocale reads
// it as the default language, so a language of that name could not be asked for.
bool hmiIsLocaleLangCode(const QString &text)
{
    // Static, so the pattern is built once and not for each code checked.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]{0,15}$"));
    const QString code = text.trimmed();
    if (code.isEmpty() || sameText(code, QStringLiteral("startup")))
        return false;
    return pattern.match(code).hasMatch();
}

// Text made of white space alone does not count, and a row without entries has no text.
bool hmiLocaleRowHasText(const HmiLocaleRow &row)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (!it.value().trimmed().isEmpty())
            return true;
    }
    return false;
}

// Collects the problems it finds instead of stopping at the first; an empty list means none was
// found. It returns early only where the shape is so wrong that nothing is left to look into.
// Missing languages, defaultLang or strings are no error, since reading fills in for them.
QStringList hmiLocalesWriteErrors(const QJsonValue &value)
{
    QStringList errors;
    if (!value.isObject())
        return {tr("locales must be a JSON object.")};
    QJsonObject object = value.toObject();
    if (object.contains(QLatin1String("locales"))) {
        const QJsonValue inner = object.value(QLatin1String("locales"));
        if (!inner.isObject())
            return {tr("locales must be a JSON object with defaultLang, languages, and strings.")};
        object = inner.toObject();
    }
    if (object.contains(QLatin1String("languages"))) {
        const QJsonValue languages = object.value(QLatin1String("languages"));
        if (!languages.isArray()) {
            errors << tr("languages must be a JSON array of language codes.");
        } else {
            // Duplicates are judged in lower case, as in hmiEffectiveLocaleLanguages: "en"
            // followed by "EN" reports EN.
            QSet<QString> seen;
            const QJsonArray array = languages.toArray();
            for (const QJsonValue &item : array) {
                if (!item.isString()) {
                    errors << tr("Each languages[] item must be a string language code.");
                    continue;
                }
                const QString code = item.toString().trimmed();
                if (!hmiIsLocaleLangCode(code)) {
                    errors << tr("Invalid language code %1.").arg(code.isEmpty() ? QStringLiteral("(empty)") : code);
                } else if (seen.contains(code.toLower())) {
                    errors << tr("Duplicate language code %1.").arg(code);
                } else {
                    seen.insert(code.toLower());
                }
            }
        }
    }
    if (object.contains(QLatin1String("defaultLang"))) {
        const QJsonValue defaultLang = object.value(QLatin1String("defaultLang"));
        if (!defaultLang.isString()) {
            errors << tr("defaultLang must be a language code string.");
        } else {
            const QString code = defaultLang.toString().trimmed();
            // A blank default is accepted, and a valid code is not compared with the languages
            // list; hmiNormalizeLocales settles both cases on reading.
            if (!code.isEmpty() && !hmiIsLocaleLangCode(code))
                errors << tr("Invalid language code %1.").arg(code);
        }
    }
    // A missing key gives an undefined value, which is no object either, so contains() is needed
    // to tell "no strings" from strings of the wrong kind. With none, the loop below has nothing
    // to visit.
    const QJsonValue stringsValue = object.value(QLatin1String("strings"));
    if (object.contains(QLatin1String("strings")) && !stringsValue.isObject()) {
        errors << tr("strings must be a JSON object mapping keys to {lang:text} objects.");
        return errors;
    }
    const QJsonObject strings = stringsValue.toObject();
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        const QString key = it.key().trimmed();
        // The checks go on after a blank key, so one entry can add several messages.
        if (key.isEmpty())
            errors << tr("locale key must not be empty.");
        const QJsonValue v = it.value();
        if (v.isString()) {
            errors << tr("Locale key %1 must be an object {\"en\":\"...\",\"zh\":\"...\"} "
                         "(add more language codes as needed), not a string.")
                          .arg(key);
        } else if (v.isObject()) {
            const QJsonObject texts = v.toObject();
            bool anyText = false;
            for (auto t = texts.constBegin(); t != texts.constEnd(); ++t) {
                if (t.value().isString()) {
                    const QString language = t.key().trimmed();
                    if (!language.isEmpty() && !hmiIsLocaleLangCode(language))
                        errors << tr("Locale key %1 has invalid language code %2.").arg(key, language);
                    if (!t.value().toString().trimmed().isEmpty())
                        anyText = true;
                } else {
                    errors << tr("Locale key %1 language %2 must be a string.").arg(key, t.key());
                }
            }
            // A text that is no string does not count as text, so {"en": 5} gets two messages: the
            // wrong kind and the missing text.
            if (!anyText)
                errors << tr("Locale key %1 has no text for any language.").arg(key);
        } else {
            errors << tr("Locale key %1 must be an object keyed by language code.").arg(key);
        }
    }
    return errors;
}
