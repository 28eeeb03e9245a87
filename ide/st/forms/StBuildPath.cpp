/*
 * Turns IL text into IL with numeric jump offsets and records code addresses by source line.
 * finish splits the text at carriage returns, drops jumps that only lead over labels, then has
 * resolveLabels measure the lines through the assembler, take out the labels and write the
 * offsets. The line map counts IL lines from 1 while the list counts from 0, and both shrink
 * together through removeIlLineFromMap. Errors are reported as they are met and the work goes on,
 * so one run can name several.
 */
#include "StBuildPath.h"

#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <st/BuildMessage.h>

#include <QHash>
#include <QRegularExpression>

namespace {

// The machine's jump skips a signed 16-bit number of code words.
constexpr int kFarthestForward = 32767;
constexpr int kFarthestBack = -32768;

// Expects text without leading blanks: "  JMP" would not count as a jump.
bool isJumpLine(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1String("JMP"), Qt::CaseInsensitive);
}

// A label the text places itself ("again:"), for its GOTO statements.
bool isUserLabelLine(const QString &trimmed)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*:$"));
    return label.match(trimmed).hasMatch();
}

// Labels are names of the text, which ignores case.
QString labelKey(const QString &name)
{
    // Placing and looking up a label must both go through this key: "Again:" and a jump to again
    // both give AGAIN.
    return name.toUpper();
}

} // namespace

StBuildPath::StBuildPath(PLC *plc, const QString &plcName, const QString &blockPath)
    : m_plc(plc), m_plcName(plcName), m_blockPath(blockPath), m_prefix(blockPath + QStringLiteral("_labels@"))
{
}

// Forgets one IL line and moves the later ones up. For lineIndex 2 the number in the map is 3, so
// {1, 3, 5} becomes {1, 4}. A source line left without IL lines loses its entry.
void StBuildPath::removeIlLineFromMap(StLineMap &map, int lineIndex)
{
    const int k = lineIndex + 1;
    for (auto it = map.begin(); it != map.end();) {
        std::vector<int> &lines = it->second;
        std::vector<int> kept;
        kept.reserve(lines.size());
        for (int v : lines) {
            if (v == k)
                continue;
            kept.push_back(v > k ? v - 1 : v);
        }
        lines.swap(kept);
        it = lines.empty() ? map.erase(it) : std::next(it);
    }
}

// A jump goes away when only blank lines and labels lie between it and its target: in "JMP x A",
// "B:", "A:" the jump is dropped, as the code falls through to A anyway. Any other line in between
// ends the look ahead.
void StBuildPath::removeJumpsToNextLabel(QStringList &lines, StLineMap &map)
{
    for (int j = 0; j < lines.size();) {
        const QString t = lines[j].trimmed();
        bool removed = false;
        if (t.startsWith(QLatin1String("JMP "))) {
            const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() >= 2) {
                const QString &target = parts.last();
                for (int k = j + 1; k < lines.size(); ++k) {
                    const QString u = lines[k].trimmed();
                    if (u.isEmpty())
                        continue;
                    if (!u.endsWith(QLatin1Char(':')))
                        break;
                    if (u.left(u.size() - 1) == target) {
                        lines.removeAt(j);
                        removeIlLineFromMap(map, j);
                        removed = true;
                        break;
                    }
                }
            }
        }
        // After a removal the next line has moved into j, so j stays.
        if (!removed)
            ++j;
    }
}

// Returns the length in 16-bit code words, half the number of bytes assembled. -1 means that the
// assembler refused the line, with its first message in *refusal.
int StBuildPath::measure(const QString &line, QString *refusal) const
{
    QString text = line;
    // A jump is measured with a number in place of its label: the offset takes the same words.
    if (isJumpLine(line)) {
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (parts.size() == 3)
            text = parts[0] + QLatin1Char(' ') + parts[1] + QStringLiteral(" 0");
    }
    QByteArray code;
    IL_compiled assembled(m_plc, text, code, false);
    if (!assembled.succeeded()) {
        *refusal = assembled.errors().first().text;
        return -1;
    }
    return code.size() / 2;
}

// The first pass gives lines their start and end and labels their position, so the second can
// resolve jumps to labels further down. The last pass runs backward, drops the blank lines and
// collects the addresses.
bool StBuildPath::resolveLabels(QStringList &lines, StLineMap &map)
{
    bool ok = true;
    const int count = lines.size();
    std::vector<int> start(size_t(count), 0), end(size_t(count), 0);
    QHash<QString, int> labels;
    // Source lines by IL line, so that a message and the backward pass find each line's source at once.
    std::vector<int> sourceOf(size_t(count) + 1, -1);
    // When several source lines list the same IL line, the first one in the map's order is kept.
    for (const auto &entry : map)
        for (int il : entry.second)
            if (il >= 1 && il <= count && sourceOf[size_t(il)] < 0)
                sourceOf[size_t(il)] = entry.first;
    auto atSource = [&sourceOf](int i) {
        const int source = sourceOf[size_t(i) + 1];
        return source >= 0 ? QStringLiteral(" Program Edit line:%1").arg(source) : QString();
    };
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(m_prefix, Qt::CaseInsensitive) || isUserLabelLine(t)) {
            QString name = t.section(QLatin1Char(' '), 0, 0);
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            if (labels.contains(labelKey(name))) {
                ok = false;
                reportBuildError(m_plcName, m_blockPath,
                                 tr("Error: Label %1 is placed more than once").arg(name) + atSource(i));
            }
            // A label takes no words, so it stands for the start of the next instruction. Its line
            // is emptied and not yet removed, which keeps the indexes into start, end and sourceOf
            // right.
            labels.insert(labelKey(name), sum);
            lines[i] = QString();
            continue;
        }
        QString refusal;
        const int words = measure(t, &refusal);
        if (words <= 0) {
            ok = false;
            // The assembler's own reason, which names the limit a line passes.
            reportBuildError(m_plcName, m_blockPath, tr("Error: %1: %2").arg(t, refusal));
            continue;
        }
        start[size_t(i)] = sum;
        sum += words;
        end[size_t(i)] = sum;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int firstFar = -1;  // the first jump past the machine's reach, and how far it would go
    int farOffset = 0;
    for (int i = 0; i < count; ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || !isJumpLine(t))
            continue;
        const QStringList parts = t.split(blanks, Qt::SkipEmptyParts);
        if (parts.size() != 3) {
            ok = false;
            reportBuildError(m_plcName, m_blockPath, tr("Error: Invalid JMP syntax: %1").arg(t));
            continue;
        }
        const auto label = labels.constFind(labelKey(parts[2]));
        if (label == labels.constEnd()) {
            ok = false;
            reportBuildError(m_plcName, m_blockPath, tr("Error: Jump label not found: %1").arg(parts[2]));
            continue;
        }
        // The offset counts from the end of the jump: for a jump from word 10 to word 12, a label
        // at 20 gives 8 and a label at 4 gives -8.
        const int offset = label.value() - end[size_t(i)];
        if (offset < kFarthestBack || offset > kFarthestForward) {
            ok = false;
            if (firstFar < 0) {
                firstFar = i;
                farOffset = offset;
            }
            continue;
        }
        lines[i] = QStringLiteral("%1 %2  %3").arg(parts[0], parts[1]).arg(offset);
    }
    m_addresses.clear();
    // One message for the statement: every jump of a long chain past the reach would give one.
    if (firstFar >= 0)
        reportBuildError(m_plcName, m_blockPath,
                         tr("Error: A jump of %1 code words is past the machine's reach (a jump reaches up to %2 code "
                            "words forward and %3 back): split the statement into smaller ones Program Edit line:%4")
                             .arg(farOffset)
                             .arg(kFarthestForward)
                             .arg(-kFarthestBack)
                             .arg(sourceOf[size_t(firstFar) + 1]));
    // Going from the end, a removal shifts only lines already handled, so q still fits sourceOf
    // and start.
    for (int q = count - 1; q >= 0; --q) {
        if (lines[q].trimmed().isEmpty()) {
            lines.removeAt(q);
            removeIlLineFromMap(map, q);
            continue;
        }
        const int source = sourceOf[size_t(q) + 1];
        if (source >= 0)
            m_addresses[source].push_back(start[size_t(q)] + 2);
    }
    return ok;
}

QString StBuildPath::finish(const QString &il, const StLineMap &sourceMap, bool *error)
{
    // A copy, so the caller's map keeps its line numbers.
    StLineMap map = sourceMap;
    QStringList lines = il.split(QChar(0x0D));
    // Equal neighbouring lines are both kept: each one is a statement of its own
    // (i := i + 1; twice adds 2), so nothing is merged here.
    removeJumpsToNextLabel(lines, map);
    const bool ok = resolveLabels(lines, map);
    // Put in front only now: the jumps are relative, so one more line ahead of them all changes no
    // offset.
    lines.prepend(QStringLiteral("LD SM0"));
    if (error)
        *error = !ok;
    return lines.join(QChar(0x0D));
}
