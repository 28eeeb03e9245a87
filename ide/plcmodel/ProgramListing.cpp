/*
 * Names program types by number and cuts an instruction listing into sections by its marker lines.
 * The two split functions work independently, each in one pass over the lines.
 */
#include "ProgramListing.h"

#include "OperandSyntax.h"

namespace {

bool isSubroutineLabel(const QString &line)
{
    // Skips the leading letter and reads the number: P127 counts, P128 does not.
    return isLabelOperand(line) && line.midRef(1).toInt() < 128;
}

} // namespace

QString programTypeName(int programType)
{
    switch (programType) {
    case 2: return QStringLiteral("SUB");
    case 3: return QStringLiteral("FB");
    case 4: return QStringLiteral("FC");
    case 5: return QStringLiteral("IRQC");
    case 6: return QStringLiteral("IRQC_SHANDOW");
    default: return QString();
    }
}

QList<QStringList> splitMainAndTail(const QStringList &lines)
{
    QList<QStringList> parts = {QStringList(), QStringList()};
    int filling = 0;
    for (const QString &line : lines) {
        if (line == QLatin1String("FEND")) {
            filling = 1;
            continue;
        }
        // The label itself belongs to the tail and opens it even without a FEND before it. Nothing
        // switches back to the main part.
        if (isLabelOperand(line) || isInterruptOperand(line)) {
            parts[1].append(line);
            filling = 1;
            continue;
        }
        parts[filling].append(line);
    }
    return parts;
}

std::map<int, QStringList> splitSubroutineBlocks(const QStringList &lines)
{
    std::map<int, QStringList> blocks;
    QString label;
    QStringList collected;
    auto store = [&]() {
        // A label that occurs twice keeps the later block.
        blocks[label.midRef(1).toInt()] = collected;
        collected.clear();
    };
    for (const QString &line : lines) {
        if (isSubroutineLabel(line)) {
            if (!label.isEmpty())
                store();
            label = line;
        } else if (line == QLatin1String("SRET") && !label.isEmpty()) {
            store();
            label.clear();
        } else if (!line.isEmpty()) {
            collected.append(line);
        }
    }
    // Stores a last block that no SRET has closed.
    if (!label.isEmpty())
        store();
    return blocks;
}
