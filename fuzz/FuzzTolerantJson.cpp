// Tool arguments as a model sends them, cut anywhere or malformed: the
// tolerant scanner on its own, and the salvage of a Write to a program or a
// screen built on it. A salvaged call must be one the tools can read: a path
// and a content, written back as JSON that parses again.
#include "FuzzSupport.h"

#include <agent/AgentV2Util.h>
#include <agent/util/TolerantJsonScanner.h>

#include <QJsonDocument>

namespace {

void checkSalvaged(const QJsonObject &salvaged)
{
    if (salvaged.value(QStringLiteral("path")).toString().trimmed().isEmpty())
        fuzzFail("a salvaged call has no path");
    if (!salvaged.contains(QStringLiteral("content")))
        fuzzFail("a salvaged call has no content");
    const QString text = QString::fromUtf8(QJsonDocument(salvaged).toJson(QJsonDocument::Compact));
    QJsonObject parsed;
    if (!AgentV2Util::parseToolArgs(text, &parsed) || !parsed.contains(QStringLiteral("content")))
        fuzzFail("a salvaged call does not read back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));

    TolerantJsonScanner scanner(text, 0);
    QJsonValue value;
    const bool read = scanner.parseValue(&value);
    if (scanner.position() < 0 || scanner.position() > text.size())
        fuzzFail("the scanner stands outside the text");
    if (read && scanner.position() == 0)
        fuzzFail("a value was read from no text");
    QJsonObject elements;
    TolerantJsonScanner(text, 0).parseObject(&elements, true);

    QJsonObject salvaged;
    if (AgentV2Util::salvageTruncatedToolArgs(text, &salvaged))
        checkSalvaged(salvaged);
    QJsonObject screen;
    if (AgentV2Util::salvageScreenArgs(text, QStringLiteral("HMI_1/screens/Home"), &screen))
        checkSalvaged(screen);
    return 0;
}
