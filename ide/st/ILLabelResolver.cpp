#include "ILLabelResolver.h"

#include "ConstantSyntax.h"
#include "IL_compiled.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace {

// The assembler files a comment line that names "Network_..." as a place in its step map.
QString placeMarker(const QString &name)
{
    return QStringLiteral("/*Network_%1*/").arg(name);
}

bool isLabelLine(const QString &line)
{
    return line.size() > 1 && line.endsWith(QLatin1Char(':')) && !line.contains(QLatin1Char(' '));
}

struct Jump
{
    int line;        // index in the output lines
    QString label;
    QString prefix;  // mnemonic and condition
};

} // namespace

bool ILLabelResolver::resolve(PLC *plc, const QString &il, QString *resolved, QString *error)
{
    QStringList marked;
    QStringList output;
    QHash<QString, int> labels;  // label -> its marker number
    std::vector<Jump> jumps;
    const QStringList lines = il.split(QLatin1Char('\r'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (isLabelLine(line)) {
            const QString label = line.left(line.size() - 1);
            if (labels.contains(label)) {
                *error = tr("Label %1 is placed twice").arg(label);
                return false;
            }
            labels.insert(label, labels.size());
            marked << placeMarker(QStringLiteral("label%1").arg(labels.size() - 1));
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 3 && (parts[0] == QLatin1String("JMP") || parts[0] == QLatin1String("JMPN"))
            && !isDecimalConstant(parts[2])) {
            jumps.push_back({int(output.size()), parts[2], parts[0] + QLatin1Char(' ') + parts[1]});
            marked << jumps.back().prefix + QStringLiteral(" K0")
                   << placeMarker(QStringLiteral("jump%1").arg(jumps.size() - 1));
            output << QString();
            continue;
        }
        marked << raw;
        output << raw;
    }

    QByteArray code;
    const IL_compiled measure(plc, marked.join(QLatin1Char('\r')), code, false);
    if (!measure.succeeded()) {
        *error = measure.errorText();
        return false;
    }
    QHash<QString, int> places;
    for (const auto &block : measure.getStepMap()) {
        for (const auto &network : block.second.networks)
            places.insert(network.first, block.second.start + network.second.start);
    }
    for (size_t i = 0; i < jumps.size(); ++i) {
        const Jump &jump = jumps[i];
        const auto label = labels.constFind(jump.label);
        if (label == labels.constEnd()) {
            *error = tr("Jump to label %1, which is not placed").arg(jump.label);
            return false;
        }
        const int distance = places.value(QStringLiteral("Network_label%1").arg(label.value()))
                             - places.value(QStringLiteral("Network_jump%1").arg(i));
        if (distance < -32768 || distance > 32767) {
            *error = tr("Jump to label %1 is too far").arg(jump.label);
            return false;
        }
        output[jump.line] = jump.prefix + QStringLiteral(" K%1").arg(distance);
    }
    *resolved = output.join(QLatin1Char('\r'));
    return true;
}
