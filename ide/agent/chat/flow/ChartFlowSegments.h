#pragma once

#include <QString>
#include <QVector>

// Flow charts inside an assistant reply: a "corvid-flow" fence, a "json"
// fence holding a valid chart, or a bare chart object amid the prose.
namespace ChartRichRenderer {

struct FlowSegment
{
    enum Kind { Text = 0, Flow = 1 };
    int kind = Text;
    QString text;
    bool fenced = false; // came from a "corvid-flow" fence

    bool operator==(const FlowSegment &other) const
    {
        return kind == other.kind && text == other.text && fenced == other.fenced;
    }
};

// True when the reply should be cut into segments.
bool containsFlowChart(const QString &reply);
// The reply's prose and flow charts in reply order.
QVector<FlowSegment> splitFlowSegments(const QString &reply);
// True when every flow block parses; otherwise the error says what to mend.
// The turn exit gate sends that error back to the model.
bool validateFlowFences(const QString &reply, QString *error = nullptr);
bool mentionsFlowSchema(const QString &text);
// The first balanced object at or after `from`, and the position after it.
bool extractJsonObjectAt(const QString &text, int from, QString *object, int *next);
QVector<FlowSegment> splitBareFlowJson(const QString &text);

} // namespace ChartRichRenderer
