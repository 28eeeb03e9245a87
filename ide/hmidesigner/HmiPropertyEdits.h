#pragma once

#include <tavrel/model/HmiModel.h>

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

// The script id data of the "(inline)" entry of a script choice.
inline constexpr char kHmiInlineScriptId[] = "__inline__";

// What the editors of the property tree hold, each under its editor's
// object name (the property key), per kind of editor in the tree's order.
struct HmiPropertyValues
{
    struct Number
    {
        QString name;
        int value = 0;
        bool operator==(const Number &other) const { return name == other.name && value == other.value; }
    };
    struct Decimal
    {
        QString name;
        double value = 0;
        bool operator==(const Decimal &other) const { return name == other.name && value == other.value; }
    };
    // A one-line field: its text, or the colour source a colour row stands for.
    struct Line
    {
        QString name;
        QString text;
        bool operator==(const Line &other) const { return name == other.name && text == other.text; }
    };
    // A combo box: what it shows, the variable it stands for.
    struct Choice
    {
        QString name;
        QString text;
        QVariant data;
        int index = -1;
        QString variable;
        bool operator==(const Choice &other) const
        {
            return name == other.name && text == other.text && data == other.data && index == other.index
                   && variable == other.variable;
        }
    };

    QVector<Number> numbers;
    QVector<Decimal> decimals;
    QVector<Line> lines;
    QVector<Line> texts; // multi-line fields
    QVector<Choice> choices;

    bool operator==(const HmiPropertyValues &other) const
    {
        return numbers == other.numbers && decimals == other.decimals && lines == other.lines && texts == other.texts
               && choices == other.choices;
    }
};

// The first field whose text alone is past what the panel reads of one screen's file, as "name" and its
// length; empty when there is none. A text that long is refused before anything is built of it.
QString hmiOversizedPropertyText(const HmiPropertyValues &values);

// What one apply did.
struct HmiPropertyApplied
{
    // False when there was nothing to write to.
    bool written = false;
    // The screen as the apply found it, which the change is committed from.
    HmiDocument before;
    // An element apply: the element as written, and what it was called before.
    HmiElement element;
    QString oldId;
    // The id, z, group, locked or visible text changed: the outline shows them.
    bool outlineChanged = false;
    // Why values were not taken; the rest of the apply went ahead.
    QStringList refused;
};

// Writes the values of the property tree into the screen or into one of its
// elements, keeping the screen as it found it for the change's step.
class HmiPropertyEdits
{
public:
    explicit HmiPropertyEdits(HmiDocument &document);

    // Pages and templates take this size; without one they keep theirs.
    void setDeviceSize(const std::optional<QSize> &size) { m_deviceSize = size; }

    HmiPropertyApplied applyToScreen(const HmiPropertyValues &values);
    // Writes nothing when the id names no element of the screen.
    HmiPropertyApplied applyToElement(const QString &elementId, const HmiPropertyValues &values);

private:
    void writeElement(HmiElement &element, const HmiPropertyValues &values, HmiPropertyApplied &applied);
    QString acceptedId(const QString &oldId, const QString &proposed, QStringList &refused) const;
    static void writeActions(HmiElement &element, const HmiPropertyValues &values);

    HmiDocument &m_document;
    std::optional<QSize> m_deviceSize;
};
