#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class PLC;

// Source line to IL line numbers (1-based), or to code addresses.
using StLineMap = std::map<int, std::vector<int>>;

// The editor's share of a build of an ST block: the generator's IL with its jump labels turned
// into signed word offsets, its label lines gone, "LD SM0" in front, and the code address of
// every source line. Build errors are reported with the PLC's name and the block path.
class StBuildPath
{
    Q_DECLARE_TR_FUNCTIONS(StBuildPath)

public:
    StBuildPath(PLC *plc, const QString &plcName, const QString &blockPath);

    // il: the generator's lines separated by U+000D; sourceMap: its source line map; passLines: the
    // IL line of each FOR line where a pass that goes on increments its counter.
    // Returns the block's IL; *error tells whether a line was rejected.
    QString finish(const QString &il, const StLineMap &sourceMap, bool *error, const StLineMap &passLines = {});
    const StLineMap &lineAddresses() const { return m_addresses; }
    // The code address of each FOR line's increment of a pass that goes on.
    const std::map<int, int> &passAddresses() const { return m_passAddresses; }

    static void removeIlLineFromMap(StLineMap &map, int lineIndex);
    // The IL lines marked in removed (by their index) taken out of the map, the others numbered as they
    // are once those are gone.
    static void removeIlLinesFromMap(StLineMap &map, const std::vector<bool> &removed);
    // A JMP straight to the label that follows it (only label and empty lines between); `also` is
    // renumbered alike.
    static void removeJumpsToNextLabel(QStringList &lines, StLineMap &map, StLineMap *also = nullptr);
    // Label, jump and address passes; false when a line was rejected.
    bool resolveLabels(QStringList &lines, StLineMap &map);

private:
    // The line's size in code words; -1 with the assembler's refusal when it does not assemble.
    int measure(const QString &line, QString *refusal) const;

    struct Measure
    {
        int words;
        QString refusal;
    };

    PLC *m_plc;
    QString m_plcName;
    QString m_blockPath;
    QString m_prefix;
    StLineMap m_addresses;
    StLineMap m_passLines;
    std::map<int, int> m_passAddresses;
    // The lines measured in this pass by their text.
    mutable QHash<QString, Measure> m_measured;
};
