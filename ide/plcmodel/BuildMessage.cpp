/*
 * Classifies build messages by searching their text for known phrases, and routes each one to the
 * installed capture or to the build output. An error reported as plain text passes through setText
 * first and is then delivered like a ready message. The capture pointers and the output function
 * are shared by the whole process, so whatever is installed last receives the messages of every
 * reporter.
 */
#include "BuildMessage.h"

#include <QStringList>
#include <QStringMatcher>

#include <algorithm>

QStringList *BuildMessageCollector::texts = nullptr;
std::vector<BuildMessage> *BuildMessageCollector::messages = nullptr;

namespace {

// One row of the table: lowerPhrases runs parallel to phrases, index by index, and is filled when
// the table is built.
struct Classification {
    QStringList phrases;   // any of them matches
    QString alsoRequired;  // must be present as well, when not empty
    int code;
    int fixDisposition;
    // The same in lower case, for texts of ASCII alone: there a plain search of the lower-case
    // text finds what the case-insensitive one finds, and far faster. The matchers keep their
    // skip tables: every message is searched for each phrase.
    std::vector<QStringMatcher> lowerPhrases = {};
    QStringMatcher lowerAlsoRequired = {};
};

// Looked for in this order; the first row that matches decides. The Chinese phrases are the
// catalogue's wording of the same messages, so a build under Chinese classifies alike.
const std::vector<Classification> &classifications()
{
    // Row order matters where phrases overlap: "X is missing! Not synchronized" also contains "Not
    // synchronized", so with the first two rows swapped it would get code 1 and disposition 0
    // instead of 2 and 1.
    static const std::vector<Classification> rows = [] {
        std::vector<Classification> rows = {
            {{"is missing! Not synchronized"}, {}, 2, 1},
            {{"has been modified! Not synchronized", "Not synchronized"}, {}, 1, 0},
            {{"NO link", QString::fromUtf8("无链接")}, {}, 12, 1},
            {{"Parameter not defined"}, {}, 3, 0},
            {{"Parameter error"}, {}, 4, 0},
            {{"output parameter cannot be set as an input", "output cannot be bound to an input"}, {}, 5, 0},
            {{"output cannot be bound to a constant"}, {}, 18, 0},
            {{"reference parameters cannot be set as constants", "INOUT cannot be a constant"}, {}, 6, 0},
            {{"overload type"}, "not found", 7, 0},
            {{"overload matching failed"}, {}, 8, 0},
            {{"Function is not exist", "Function block not found", QString::fromUtf8("未找到功能块")}, {}, 9, 0},
            {{"Operands is empty", "Operand", QString::fromUtf8("操作数")}, {}, 10, 0},
            {{"subroutine cannot be called", "pointer P has reached", QString::fromUtf8("无法调用子程序")}, {}, 11, 1},
        };
        for (Classification &row : rows) {
            for (const QString &phrase : qAsConst(row.phrases))
                row.lowerPhrases.emplace_back(phrase.toLower());
            row.lowerAlsoRequired.setPattern(row.alsoRequired.toLower());
        }
        return rows;
    }();
    return rows;
}

// For codes that were set without a matching phrase: 13 gives 1, 18 gives 0. It has to agree with
// the dispositions in the table.
int dispositionOfCode(int code)
{
    return code == 2 || (code >= 11 && code <= 17) ? 1 : 0;
}

} // namespace

// A text that is empty after trimming leaves severity, code and disposition as they were.
void BuildMessage::setText(const QString &newText)
{
    text = newText.trimmed();
    if (text.isEmpty())
        return;

    const QString lower = text.toLower();
    const bool warning = lower.startsWith("warning") || lower.startsWith("warn")
                         || text.startsWith(QString::fromUtf8("警告"));
    severity = warning ? QStringLiteral("warning") : QStringLiteral("error");

    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    auto found = [&](const QString &phrase, const QStringMatcher &lowerPhrase) {
        return ascii ? lowerPhrase.indexIn(lower) >= 0 : text.contains(phrase, Qt::CaseInsensitive);
    };
    for (const Classification &row : classifications()) {
        bool matches = false;
        for (int i = 0; i < row.phrases.size() && !matches; ++i)
            matches = found(row.phrases.at(i), row.lowerPhrases[std::size_t(i)]);
        // A phrase hit without the second text does not end the search: "overload type" alone goes
        // on to the later rows.
        if (matches && !row.alsoRequired.isEmpty())
            matches = found(row.alsoRequired, row.lowerAlsoRequired);
        if (matches) {
            code = row.code;
            fixDisposition = row.fixDisposition;
            return;
        }
    }
    // No phrase matched, so a code the caller set beforehand stands and only its disposition is
    // derived from it.
    if (code != 0)
        fixDisposition = dispositionOfCode(code);
}

// The position in the list is the code, so a new name has to go at the index of its code.
QString buildMessageCodeName(int code)
{
    static const QStringList names = {
        QString(), "call_site_out_of_sync", "call_site_source_missing", "param_not_defined", "param_type_error",
        "param_output_to_input", "param_io_constant", "overload_not_found", "overload_match_failed",
        "function_not_found", "operand_error", "subroutine_call_limit", "link_error", "logic_loop",
        "missing_upstream", "output_at_power_rail", "for_next_unpaired", "output_without_input",
        "param_output_constant"};
    return code >= 0 && code < names.size() ? names.at(code) : QString();
}

// A null argument switches that half off for the lifetime of the capture, even if an outer capture
// had set it. The lists are not owned and must outlive the capture.
BuildMessageCapture::BuildMessageCapture(QStringList *texts, std::vector<BuildMessage> *messages)
    : m_savedTexts(BuildMessageCollector::texts), m_savedMessages(BuildMessageCollector::messages)
{
    BuildMessageCollector::texts = texts;
    BuildMessageCollector::messages = messages;
}

// Puts back what the constructor found, which is right only when nested captures end in reverse
// order.
BuildMessageCapture::~BuildMessageCapture()
{
    BuildMessageCollector::texts = m_savedTexts;
    BuildMessageCollector::messages = m_savedMessages;
}

namespace {
// A local static exists from its first use, so installing an output does not depend on the order
// in which globals are initialised.
BuildOutput &buildOutput()
{
    static BuildOutput output;
    return output;
}
} // namespace

void setBuildOutput(BuildOutput output)
{
    buildOutput() = std::move(output);
}

void reportBuildMessage(const QString &plcName, const QString &framePath, const BuildMessage &message)
{
    // The text list takes the place of the output. An empty output function is tested first,
    // because calling it would throw.
    if (BuildMessageCollector::texts)
        BuildMessageCollector::texts->append(message.userText());
    else if (buildOutput())
        buildOutput()(plcName, framePath, message.userText());
    // The vector gets the whole message, including code and position, and not just the user's
    // text.
    if (BuildMessageCollector::messages)
        BuildMessageCollector::messages->push_back(message);
}

void reportBuildError(const QString &plcName, const QString &framePath, const QString &text)
{
    BuildMessage message;
    message.setText(text);
    reportBuildMessage(plcName, framePath, message);
}
