/*
 * Checks the Chinese edition against the English one by reducing both to the parts a translation
 * must leave alone. Small helpers read a resource by language and relative path and extract block
 * titles, headings, backticked words, JSON keys or keywords; the tests then compare these extracts
 * between "ENG" and "CH". A resource that cannot be read comes back as an empty text or object, so
 * the tests assert size or content before comparing, since two empty extracts would be equal. No
 * test here registers the resource tree, so it has to be registered before they run.
 */
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

// The Chinese edition of every text is a translation of the English one: what
// a reader or the model's parser depends on is the same in both.
namespace {

// Both arguments go into one arg() call, so a percent sign in the language could not be taken for
// a second placeholder.
QString text(const QString &language, const QString &relative)
{
    QFile file(QStringLiteral(":/AI/Agent/%1/%2").arg(language, relative));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Trimming makes indentation and a trailing carriage return irrelevant to the callers'
// comparisons. Blank lines stay in the list as empty strings, which keywords() has to drop itself.
QStringList lines(const QString &content)
{
    QStringList out;
    for (const QString &line : content.split(QLatin1Char('\n')))
        out.append(line.trimmed());
    return out;
}

// Collects the first capture group of each match, so every pattern passed in needs one. The result
// is a set: a translation may reorder or repeat the words, but may not add or lose one.
QSet<QString> matches(const QString &content, const QRegularExpression &pattern)
{
    QSet<QString> found;
    for (auto it = pattern.globalMatch(content); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

// Keys, tool names, error codes and paths are written in backticks.
QSet<QString> codeSpans(const QString &content)
{
    // The class also matches line breaks. In a fenced block the match starts at the last backtick
    // of the opening fence and runs to the next backtick, so a fence body without backticks is
    // compared as one span and must be identical in both editions.
    static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    return matches(content, span);
}

QSet<QString> jsonKeys(const QString &content)
{
    // Takes a quoted word of letters and underscores followed by a colon: "tool" : "Read" yields
    // tool, while Read, having no colon after it, is left out. A key with a digit or hyphen is not
    // collected.
    static const QRegularExpression key(QStringLiteral("\"([A-Za-z_]+)\"\\s*:"));
    return matches(content, key);
}

// Lines that hold only a bracketed block title.
int blockCount(const QString &content)
{
    // Anchored at both ends: "[Candidates]" counts, but "[Candidates] are listed" does not. Only
    // the number is compared, because the titles themselves may be translated.
    static const QRegularExpression title(QStringLiteral("^\\[[^\\]]+\\]$"));
    int count = 0;
    for (const QString &line : lines(content))
        count += title.match(line).hasMatch() ? 1 : 0;
    return count;
}

// Second-level headings in file order. "### Detail" is left out, because its third character is
// not a space. The comparison is verbatim, so these headings stay in English in the Chinese
// edition.
QStringList headings(const QString &content)
{
    QStringList out;
    for (const QString &line : lines(content)) {
        if (line.startsWith(QLatin1String("## ")))
            out.append(line);
    }
    return out;
}

// One keyword or phrase per line; lines that start with # are headings or notes and are not
// keywords.
QStringList keywords(const QString &content)
{
    QStringList out;
    for (const QString &line : lines(content)) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            out.append(line);
    }
    return out;
}

// Lists the English folder only. A file absent from the Chinese edition shows up as an empty text
// or object in the tests, but one that exists only there is not noticed here.
QStringList names(const QString &folder)
{
    return QDir(QStringLiteral(":/AI/Agent/ENG/") + folder).entryList(QDir::Files, QDir::Name);
}

// Text that does not parse, or whose root is not an object, gives an empty object, just like a
// file that cannot be read.
QJsonObject skill(const QString &language, const QString &file)
{
    return QJsonDocument::fromJson(text(language, QStringLiteral("skills/") + file).toUtf8()).object();
}

} // namespace

// Walks the English prompt list and compares the extracts of both editions file by file. A failed
// ASSERT ends the whole test, so later files go unchecked; a failed EXPECT lets the loop go on.
TEST(EditionStructure, EveryPromptKeepsBlocksKeysToolsAndMarkers)
{
    const QStringList markers = {"[Candidates]", "[History narrative]", "[Attached image]",
                                 "[Progress — authoritative]"};
    const QStringList files = names("prompts");
    // Without the fixed count an empty folder would skip the loop and pass. Adding a prompt means
    // raising this number.
    ASSERT_EQ(files.size(), 15);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString english = text("ENG", "prompts/" + file);
        const QString chinese = text("CH", "prompts/" + file);
        // Needed before the comparisons: two unreadable files have equal, empty extracts.
        ASSERT_FALSE(english.trimmed().isEmpty());
        ASSERT_FALSE(chinese.trimmed().isEmpty());
        EXPECT_EQ(blockCount(chinese), blockCount(english));
        EXPECT_EQ(headings(chinese), headings(english));
        EXPECT_EQ(codeSpans(chinese), codeSpans(english));
        EXPECT_EQ(jsonKeys(chinese), jsonKeys(english));
        // A marker need not occur in each prompt, but must be present in both editions or in
        // neither.
        for (const QString &marker : markers)
            EXPECT_EQ(chinese.contains(marker), english.contains(marker)) << marker.toStdString();
    }
}

// Pins literal texts, whereas the test above only requires the editions to agree and would accept
// the same change made to both.
TEST(EditionStructure, TheSectionsAndMarkersTheReadersCutAt)
{
    for (const char *language : {"ENG", "CH"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(headings(text(language, "prompts/intent-extract-routing.md")),
                  QStringList({"## system_prompt", "## clarify_prompt"}));
        EXPECT_EQ(headings(text(language, "prompts/situation-resolve.md")), QStringList{"## system_prompt"});
        EXPECT_TRUE(text(language, "prompts/intent-extract-routing.md").contains("[Candidates]"));
        EXPECT_TRUE(text(language, "prompts/turn-exit-pending-readlints.md").contains("[History narrative]"));
        EXPECT_TRUE(text(language, "prompts/agent-core.md").contains("[Attached image]"));
    }
    // Searches the list of lines, so the title must fill a whole line; the contains() calls on a
    // text accept the marker anywhere within it.
    EXPECT_TRUE(lines(text("ENG", "prompts/agent-core.md")).contains("[Reply language: English — highest priority]"));
    EXPECT_TRUE(lines(text("CH", "prompts/agent-core.md")).contains("[回复语言：简体中文 — 最高优先级]"));
    EXPECT_TRUE(text("CH", "prompts/agent-core.md").contains("[本回合匹配的 skills]"));
    EXPECT_EQ(text("CH", "prompts/agent-modify.md"), text("ENG", "prompts/agent-modify.md"));
    // List equality covers order as well as content, so moving a keyword fails too.
    EXPECT_EQ(keywords(text("ENG", "prompts/explore-intent-keywords.md")),
              QStringList({"glob", "grep", "list", "explore", "show all", "show me all", "what's in", "inventory",
                           "overview", "browse", "scan"}));
    EXPECT_EQ(keywords(text("CH", "prompts/explore-intent-keywords.md")),
              QStringList({"列出", "有哪些", "查找", "结构", "目录", "有多少", "浏览", "概览", "盘点", "看一下有哪些"}));
}

// Keys outside the translated set must have equal values in both editions, so a new key is treated
// as untranslatable until its name is added to the set.
TEST(EditionStructure, EverySkillDiffersOnlyInItsTexts)
{
    const QSet<QString> translated = {"name", "description", "when_to_use", "when_not_to_use",
                                      "sub_plan_rule", "sub_plan_completion", "playbook_markdown"};
    const QStringList files = names("skills");
    ASSERT_EQ(files.size(), 18);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QJsonObject english = skill("ENG", file);
        const QJsonObject chinese = skill("CH", file);
        ASSERT_FALSE(english.isEmpty());
        EXPECT_EQ(english.value("id").toString() + ".json", file);
        // QJsonObject returns its keys sorted, so the order in which a file writes them does not
        // matter.
        EXPECT_EQ(chinese.keys(), english.keys());
        for (const QString &key : english.keys()) {
            if (!translated.contains(key)) {
                EXPECT_EQ(chinese.value(key), english.value(key)) << key.toStdString();
            }
        }
        // The rule router's words: every skill a request can ask for has some; the two the plan injects have none.
        const bool injected = file == "fb-design.json" || file == "user-variables.json";
        // A missing "triggers" key also reads as an empty array, so this line alone does not prove
        // that the key exists.
        EXPECT_EQ(english.value("triggers").toArray().isEmpty(), injected);
        // Here the key must exist: a missing one gives an undefined value, which is not equal to
        // an empty array.
        EXPECT_EQ(english.value("scoring_rules"), QJsonValue(QJsonArray()));
        const QJsonArray englishBook = english.value("playbook_markdown").toArray();
        const QJsonArray chineseBook = chinese.value("playbook_markdown").toArray();
        // The sizes must agree before the loop below indexes both arrays with the same i.
        ASSERT_EQ(chineseBook.size(), englishBook.size());
        ASSERT_FALSE(englishBook.isEmpty());
        for (int i = 0; i < englishBook.size(); ++i)
            EXPECT_EQ(codeSpans(chineseBook.at(i).toString()), codeSpans(englishBook.at(i).toString())) << i;
        EXPECT_NE(chinese.value("name"), english.value("name"));
    }
    for (const char *id : {"project-optimize", "revise"})
        EXPECT_FALSE(skill("ENG", QString::fromLatin1(id) + ".json").contains("restrict_tools")) << id;
    for (const char *id : {"project-optimize", "revise", "general-qa"})
        EXPECT_EQ(skill("ENG", QString::fromLatin1(id) + ".json").value("preferred_tools"), QJsonValue(QJsonArray()))
            << id;
    const QJsonObject user = skill("ENG", "user-types.json");
    EXPECT_EQ(user.value("note"), QJsonValue(QString()));
    // Only the Chinese file is read, yet this holds for English as well: "preferred_tools" is not
    // in the translated set, so the loop already requires equal values.
    EXPECT_EQ(skill("CH", "hmi-preview.json").value("preferred_tools").toArray(),
              QJsonArray({"Command", "ask_user", "Read", "Glob", "ReadLints"}));
}
