/*
 * Checks how locale tables and runtime settings are read from JSON, looked up and written back.
 * Reading is lenient: entries of the wrong kind are dropped or replaced by defaults without an
 * error. The separate write check works on the raw JSON instead and lists each problem as text.
 * For runtime settings the tests also pin that values outside the usual range, and keys the record
 * does not know, survive a round trip.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

TEST(Locales, ReadingNormalisesLanguages)
{
    // Codes are trimmed, repeats are dropped ignoring case with the first spelling kept, and the
    // number is skipped. The default language takes the spelling of the list, so "ZH" becomes
    // "zh".
    const HmiLocales a = HmiLocales::fromJson(jsonObject(R"({"languages":["en","EN"," zh ",3],"defaultLang":"ZH"})"));
    EXPECT_EQ(a.languages, (QStringList{"en", "zh"}));
    EXPECT_EQ(a.defaultLang, "zh");

    // Without a language list the languages come from the string rows, and the default follows
    // them.
    const HmiLocales b = HmiLocales::fromJson(jsonObject(R"({"strings":{"k":{"de":"Hallo"}}})"));
    EXPECT_EQ(b.languages, QStringList{"de"});
    EXPECT_EQ(b.defaultLang, "de");

    const HmiLocales c = HmiLocales::fromJson(QJsonObject());
    EXPECT_EQ(c.languages, (QStringList{"en", "zh"}));
    EXPECT_EQ(c.defaultLang, "en");

    // Codes found in the rows extend the list, but only valid ones with a text value. "zh_CN"
    // joins "en"; "Startup", "1x" and the code of 17 letters are refused, and "fr" falls away
    // because its value is a number. Rows with an empty key, or that are no object, are dropped.
    const HmiLocales d = HmiLocales::fromJson(jsonObject(
        R"({"languages":["en"],"strings":{"k":{"Startup":"x","1x":"y","abcdefghijklmnopq":"z","zh_CN":"w","fr":5},"":{"en":"e"},"s":"str"}})"));
    EXPECT_EQ(d.languages, (QStringList{"en", "zh_CN"}));
    EXPECT_FALSE(d.strings.value("k").contains("fr"));
    EXPECT_FALSE(d.strings.contains(""));
    EXPECT_FALSE(d.strings.contains("s"));

    EXPECT_EQ(hmiLocalesFromJson(jsonValue(R"({"locales":{"languages":["fr"]}})")).languages, QStringList{"fr"});
    // An array leaves the record unread, with no languages at all, unlike the empty object above,
    // which gets "en" and "zh". Writing fills in those defaults, so the output is complete either
    // way.
    const HmiLocales bare = hmiLocalesFromJson(jsonValue("[]"));
    EXPECT_TRUE(bare.languages.isEmpty());
    EXPECT_EQ(compact(bare.toJson()), R"({"defaultLang":"en","languages":["en","zh"],"strings":{}})");

    // A code is trimmed, must start with a letter and may have up to 16 characters; the last one
    // here has exactly 16.
    for (const char *code : {" en ", "zh_CN", "a-b", "abcdefghijklmnop"})
        EXPECT_TRUE(hmiIsLocaleLangCode(QString::fromUtf8(code))) << code;
    // "Startup" is refused although its letters and length would fit.
    for (const char *code : {"Startup", "", "1en", "_en", "abcdefghijklmnopq", "e n"})
        EXPECT_FALSE(hmiIsLocaleLangCode(QString::fromUtf8(code))) << code;
}

TEST(Locales, LookupFallbacks)
{
    const HmiLocales l = HmiLocales::fromJson(jsonObject(R"({"languages":["en","zh","de"],"strings":{
        "both":{"en":"Hello","zh":"你好"},"onlyDe":{"de":"Hallo"},"emptyZh":{"en":"E","zh":""},"none":{}}})"));
    struct Case
    {
        const char *key, *language, *expected;
    };
    // The language is matched with case, so "ZH" misses the "zh" text and falls back to the
    // English one. A row with neither the asked language nor English gives the text it has, and
    // the caller's fallback is used only when the row is empty or absent. A text that is present
    // but empty counts as found, so "emptyZh" returns "" and not "E".
    const Case cases[] = {
        {"both", "startup", "Hello"}, {"both", "", "Hello"},       {"both", "zh", "你好"},
        {"both", "ZH", "Hello"},      {"both", "fr", "Hello"},     {"onlyDe", "zh", "Hallo"},
        {"none", "en", "fb"},         {"missing", "en", "fb"},     {"", "en", "fb"},
        {"emptyZh", "zh", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hmiLookupLocale(l, QString::fromUtf8(c.key), QString::fromUtf8(c.language), QStringLiteral("fb")),
                  QString::fromUtf8(c.expected))
            << c.key << "/" << c.language;
    }
    EXPECT_TRUE(hmiLocaleRowHasText(l.strings.value("both")));
    // A text made only of spaces does not count as text.
    EXPECT_FALSE(hmiLocaleRowHasText(HmiLocaleRow{{QStringLiteral("en"), QStringLiteral("  ")}}));
}

TEST(Locales, WriteErrorsInOrder)
{
    EXPECT_EQ(hmiLocalesWriteErrors(jsonValue("[]")), QStringList{"locales must be a JSON object."});
    // A bad wrapper ends the check: the wrong "languages" beside it is not reported.
    EXPECT_EQ(hmiLocalesWriteErrors(jsonValue(R"({"locales":3,"languages":4})")),
              QStringList{"locales must be a JSON object with defaultLang, languages, and strings."});
    // Errors follow the order of the array, with the default language last. " EN " is reported
    // trimmed and counts as a repeat of "en".
    EXPECT_EQ(hmiLocalesWriteErrors(jsonValue(R"({"languages":[3,"en"," EN ",""],"defaultLang":"1x"})")),
              (QStringList{"Each languages[] item must be a string language code.", "Duplicate language code EN.",
                           "Invalid language code (empty).", "Invalid language code 1x."}));
    // Here the members are checked independently, so three wrong kinds give three messages.
    EXPECT_EQ(hmiLocalesWriteErrors(jsonValue(R"({"languages":"en","defaultLang":5,"strings":[]})")),
              (QStringList{"languages must be a JSON array of language codes.",
                           "defaultLang must be a language code string.",
                           "strings must be a JSON object mapping keys to {lang:text} objects."}));
    // Messages come in the sorted key order of QJsonObject, not in the order of the text: " k "
    // starts with a space and comes first, then arr, bad, blank and num. The valid "en" text of
    // "num" does not hide its wrong "zh".
    EXPECT_EQ(hmiLocalesWriteErrors(jsonValue(
                  R"({"locales":{"strings":{" k ":"text","blank":{"en":" "},"num":{"en":"x","zh":5},"bad":{"1x":"y"},"arr":[]}}})")),
              (QStringList{"Locale key k must be an object {\"en\":\"...\",\"zh\":\"...\"} (add more language codes as "
                           "needed), not a string.",
                           "Locale key arr must be an object keyed by language code.",
                           "Locale key bad has invalid language code 1x.",
                           "Locale key blank has no text for any language.",
                           "Locale key num language zh must be a string."}));
    EXPECT_TRUE(hmiLocalesWriteErrors(jsonValue(R"({"languages":["en"],"strings":{"k":{"en":"x"}}})")).isEmpty());
}

TEST(RuntimeSettings, ClampsDefaultsAndWrittenForm)
{
    // A file that names no size means the panel's.
    EXPECT_EQ(compact(HmiRuntimeSettings::fromJson(QJsonObject()).toJson()), R"({"deviceHeight":800,"deviceWidth":1280})");
    struct Case
    {
        const char *input;
        // A pointer to member lets a single loop read whichever integer field the row names.
        int HmiRuntimeSettings::*member;
        int expected;
    };
    // Whole numbers are kept however odd they are, including -5 and 70000. Only a value of the
    // wrong kind falls back: the text "1024" gives 1280, or the nested device width 640 when there
    // is one, and 480.5 is refused because it is not whole.
    const Case cases[] = {
        {R"({"deviceWidth":100})", &HmiRuntimeSettings::deviceWidth, 100},
        {R"({"deviceWidth":10000})", &HmiRuntimeSettings::deviceWidth, 10000},
        {R"({"deviceWidth":-5})", &HmiRuntimeSettings::deviceWidth, -5},
        {R"({"deviceWidth":"1024"})", &HmiRuntimeSettings::deviceWidth, 1280},
        {R"({"deviceWidth":"1024","device":{"width":640}})", &HmiRuntimeSettings::deviceWidth, 640},
        {R"({"deviceHeight":5000})", &HmiRuntimeSettings::deviceHeight, 5000},
        {R"({"deviceHeight":1})", &HmiRuntimeSettings::deviceHeight, 1},
        {R"({"deviceHeight":480.5})", &HmiRuntimeSettings::deviceHeight, Hmi::kUnnamedDeviceHeight},
        {R"({"alarmHistoryMax":1})", &HmiRuntimeSettings::alarmHistoryMax, 1},
        {R"({"alarmHistoryMax":6000})", &HmiRuntimeSettings::alarmHistoryMax, 6000},
        {R"({"alarmHistoryMax":"50"})", &HmiRuntimeSettings::alarmHistoryMax, 200},
        {R"({"logIntervalMs":20})", &HmiRuntimeSettings::logIntervalMs, 20},
        {R"({"logIntervalMs":600000})", &HmiRuntimeSettings::logIntervalMs, 600000},
        {R"({"logCapacity":8})", &HmiRuntimeSettings::logCapacity, 8},
        {R"({"logCapacity":200000})", &HmiRuntimeSettings::logCapacity, 200000},
        {R"({"runtimeHttpPort":0})", &HmiRuntimeSettings::runtimeHttpPort, 0},
        {R"({"runtimeHttpPort":70000})", &HmiRuntimeSettings::runtimeHttpPort, 70000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HmiRuntimeSettings::fromJson(jsonObject(c.input)).*c.member, c.expected) << c.input;

    // The number 1 is not a JSON boolean, so it does not switch the option on.
    EXPECT_FALSE(HmiRuntimeSettings::fromJson(jsonObject(R"({"persistLogs":1})")).persistLogs);
    // A key the record does not model (the panel's own, or the machine's transfer port, which nothing reads from a
    // pack) is written back as the file holds it, through an edit as well; the record's own keys in their form.
    HmiRuntimeSettings edited = HmiRuntimeSettings::fromJson(jsonObject(
        R"({"transferPort":1,"display":{"network":{"httpPort":9090}},"startupLanguage":"EN","runtimeHttpPort":8080,)"
        R"("historyLocale":"","keyboard":"full"})"));
    // As long as no field has changed, the output equals what was read, including the empty
    // historyLocale.
    EXPECT_EQ(compact(edited.toJson()), compact(edited.read));
    // One changed field has the record's own keys written anew: both sizes appear, while the empty
    // historyLocale and port 8080 drop out.
    edited.keyboard = QStringLiteral("alphanumeric");
    EXPECT_EQ(compact(hmiRuntimeToJson(edited)),
              R"({"deviceHeight":800,"deviceWidth":1280,"display":{"network":{"httpPort":9090}},)"
              R"("keyboard":"alphanumeric","startupLanguage":"EN","transferPort":1})");
    EXPECT_EQ(hmiRuntimeFromJson(jsonValue(R"({"runtime":{"deviceWidth":1024}})")).deviceWidth, 1024);
    // An array is not read as settings, so the width is that of an unread record, 800, and not the
    // 1280 given to an object that names no width.
    EXPECT_EQ(hmiRuntimeFromJson(jsonValue(R"([{"deviceWidth":1024}])")).deviceWidth, 800);
    // What the file holds is written back as it holds it; a screen the designer makes takes a size it can show.
    const HmiRuntimeSettings odd = HmiRuntimeSettings::fromJson(
        jsonObject(R"({"deviceWidth":100,"deviceHeight":5000,"logIntervalMs":20,"runtimeHttpPort":0})"));
    EXPECT_EQ(compact(odd.toJson()),
              R"({"deviceHeight":5000,"deviceWidth":100,"logIntervalMs":20,"runtimeHttpPort":0})");
    // Only the size used for a screen is clamped: 100 is raised to 160 and 5000 lowered to 4320,
    // while the written values above stay as they were.
    EXPECT_EQ(odd.screenSize(), QSize(160, 4320));
}
