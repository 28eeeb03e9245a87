#include "StBuildPath.h"

#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <st/BuildMessage.h>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The machine's jump skips a signed 16-bit number of code words.
constexpr int kFarthestForward = 32767;
constexpr int kFarthestBack = -32768;

// The parts of an IL line between its blanks: one expression for every line, not one made (and compiled) per line.
QStringList blankSeparatedParts(const QString &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return line.split(blanks, Qt::SkipEmptyParts);
}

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
    return name.toUpper();
}

} // namespace

StBuildPath::StBuildPath(PLC *plc, const QString &plcName, const QString &blockPath)
    : m_plc(plc), m_plcName(plcName), m_blockPath(blockPath), m_prefix(blockPath + QStringLiteral("_labels@"))
{
}

void StBuildPath::removeIlLineFromMap(StLineMap &map, int lineIndex)
{
    std::vector<bool> removed(size_t(lineIndex) + 1, false);
    removed[size_t(lineIndex)] = true;
    removeIlLinesFromMap(map, removed);
}

void StBuildPath::removeIlLinesFromMap(StLineMap &map, const std::vector<bool> &removed)
{
    // The removed lines before each index: the map is renumbered in one pass, however many lines go.
    std::vector<int> before(removed.size() + 1, 0);
    for (size_t i = 0; i < removed.size(); ++i)
        before[i + 1] = before[i] + (removed[i] ? 1 : 0);
    for (auto it = map.begin(); it != map.end();) {
        std::vector<int> &lines = it->second;
        size_t kept = 0;
        for (const int v : lines) {
            if (v < 1) {
                lines[kept++] = v;
                continue;
            }
            const size_t index = size_t(v - 1);
            if (index < removed.size() && removed[index])
                continue;
            lines[kept++] = v - before[std::min(index, removed.size())];
        }
        lines.resize(kept);
        it = lines.empty() ? map.erase(it) : std::next(it);
    }
}

namespace {

// The lines not marked in removed, in their order.
QStringList keptLines(const QStringList &lines, const std::vector<bool> &removed)
{
    QStringList kept;
    kept.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (!removed[size_t(i)])
            kept.append(lines[i]);
    }
    return kept;
}

} // namespace

void StBuildPath::removeJumpsToNextLabel(QStringList &lines, StLineMap &map, StLineMap *also)
{
    // The lines after a jump are looked at as they stand: only jumps go, and a jump never ends a run of labels.
    std::vector<bool> removed(size_t(lines.size()), false);
    for (int j = 0; j < lines.size(); ++j) {
        const QString t = lines[j].trimmed();
        if (!t.startsWith(QLatin1String("JMP ")))
            continue;
        const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        const QString &target = parts.last();
        for (int k = j + 1; k < lines.size(); ++k) {
            const QString u = lines[k].trimmed();
            if (u.isEmpty())
                continue;
            if (!u.endsWith(QLatin1Char(':')))
                break;
            if (u.left(u.size() - 1) == target) {
                removed[size_t(j)] = true;
                break;
            }
        }
    }
    lines = keptLines(lines, removed);
    removeIlLinesFromMap(map, removed);
    if (also)
        removeIlLinesFromMap(*also, removed);
}

int StBuildPath::measure(const QString &line, QString *refusal) const
{
    QString text = line;
    // A jump is measured with a number in place of its label: the offset takes the same words.
    if (isJumpLine(line)) {
        const QStringList parts = blankSeparatedParts(line);
        if (parts.size() == 3)
            text = parts[0] + QLatin1Char(' ') + parts[1] + QStringLiteral(" 0");
    }
    // A block repeats its lines (loads, stores, the jumps measured alike): each text is assembled once a pass.
    auto known = m_measured.constFind(text);
    if (known == m_measured.constEnd()) {
        QByteArray code;
        IL_compiled assembled(m_plc, text, code, false);
        known = m_measured.insert(text, assembled.succeeded() ? Measure{int(code.size() / 2), QString()}
                                                               : Measure{-1, assembled.errors().first().text});
    }
    if (known->words < 0)
        *refusal = known->refusal;
    return known->words;
}

bool StBuildPath::resolveLabels(QStringList &lines, StLineMap &map)
{
    m_measured.clear();
    bool ok = true;
    const int count = lines.size();
    std::vector<int> start(size_t(count), 0), end(size_t(count), 0);
    QHash<QString, int> labels;
    // Source lines by IL line, so that a message and the backward pass find each line's source at once.
    std::vector<int> sourceOf(size_t(count) + 1, -1);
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
    int firstFar = -1;  // the first jump past the machine's reach, and how far it would go
    int farOffset = 0;
    for (int i = 0; i < count; ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || !isJumpLine(t))
            continue;
        const QStringList parts = blankSeparatedParts(t);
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
    m_passAddresses.clear();
    for (const auto &[source, il] : m_passLines) {
        if (!il.empty() && il.front() >= 1 && il.front() <= count)
            m_passAddresses[source] = start[size_t(il.front() - 1)] + 2;
    }
    // One message for the statement: every jump of a long chain past the reach would give one.
    if (firstFar >= 0)
        reportBuildError(m_plcName, m_blockPath,
                         tr("Error: A jump of %1 code words is past the machine's reach (a jump reaches up to %2 code "
                            "words forward and %3 back): split the statement into smaller ones Program Edit line:%4")
                             .arg(farOffset)
                             .arg(kFarthestForward)
                             .arg(-kFarthestBack)
                             .arg(sourceOf[size_t(firstFar) + 1]));
    std::vector<bool> removed(size_t(count), false);
    for (int q = count - 1; q >= 0; --q) {
        if (lines[q].trimmed().isEmpty()) {
            removed[size_t(q)] = true;
            continue;
        }
        const int source = sourceOf[size_t(q) + 1];
        if (source >= 0)
            m_addresses[source].push_back(start[size_t(q)] + 2);
    }
    lines = keptLines(lines, removed);
    removeIlLinesFromMap(map, removed);
    return ok;
}

QString StBuildPath::finish(const QString &il, const StLineMap &sourceMap, bool *error, const StLineMap &passLines)
{
    StLineMap map = sourceMap;
    m_passLines = passLines;
    QStringList lines = il.split(QChar(0x0D));
    // Equal neighbouring lines are both kept: each one is a statement of its own
    // (i := i + 1; twice adds 2), so nothing is merged here.
    removeJumpsToNextLabel(lines, map, &m_passLines);
    const bool ok = resolveLabels(lines, map);
    lines.prepend(QStringLiteral("LD SM0"));
    if (error)
        *error = !ok;
    return lines.join(QChar(0x0D));
}
