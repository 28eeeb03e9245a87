/*
 * Shows a module's parameters as editable rows and converts their values to and from a byte block.
 * The values live in the modulePrms records, not in the page: attachModule makes one row per
 * record and stores the label and editor in it, while the static functions need only the records.
 * widthOf decides for writing, reading and measuring alike how many bytes a parameter takes, so
 * the three agree on the offsets. A record may still lack its label, which fitLabels and
 * retranslatePage test for.
 */
#include "General.h"

#include <dunmeretool/model/modulePrms.h>
#include <dunmeretool/model/modulebase.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The labels' width where every name fits it, and the room beside the longest name.
constexpr int kLabelWidth = 150;
constexpr int kLabelMargin = 8;

// Bytes of a value of the catalogue data type in the block; 0 for a type the block does not carry.
int widthOf(const QString &dataType)
{
    if (dataType == QLatin1String("Unsigned8") || dataType == QLatin1String("signed8"))
        return 1;
    if (dataType == QLatin1String("Unsigned16") || dataType == QLatin1String("Integer16"))
        return 2;
    if (dataType == QLatin1String("Unsigned32") || dataType == QLatin1String("Integer32"))
        return 4;
    return 0;
}

// Assembles the bytes most significant first. Bytes past the end of the block count as zero, so a
// 2-byte value of which only 0x12 is present reads as 0x1200.
int readValue(const QByteArray &bytes, int offset, int width, const QString &dataType)
{
    quint32 raw = 0;
    for (int i = 0; i < width; ++i) {
        const int at = offset + i;
        raw = raw << 8 | (at < bytes.size() ? quint8(bytes.at(at)) : 0u);
    }
    // The narrow signed types need sign extension from their own width: FF FE as Integer16 is
    // 0xFFFE, hence -2 and not 65534.
    if (dataType == QLatin1String("signed8"))
        return qint8(raw);
    if (dataType == QLatin1String("Integer16"))
        return qint16(raw);
    return int(raw);
}

} // namespace

General::General(QWidget *parent) : menubase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("General"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setGeometry(0, 0, 465, 346);
    rows = new QVBoxLayout(contents);
    rows->setObjectName(QStringLiteral("verticalLayout"));
    rows->setContentsMargins(5, 5, 0, 0);
    rows->setSpacing(3);
    scroll->setWidget(contents);
    grid->addWidget(scroll, 0, 0);
    setPageTitle(tr("基本设置"));
}

// Rows and spacer are appended without removing earlier ones, so a second call would add a second
// set.
int General::attachModule(modulebase *entry)
{
    menubase::attachModule(entry);
    for (modulePrms *parameter : entry->params)
        addRow(parameter);
    fitLabels();
    rows->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return 0;
}

void General::fitLabels()
{
    if (!attachedModule)
        return;
    // Starts from the minimum of 150 and takes the widest name, measured with its * and 8 pixels
    // more: 170 pixels with the mark give 178 for every label.
    int width = kLabelWidth;
    for (const modulePrms *parameter : qAsConst(attachedModule->params)) {
        if (parameter->label)
            width = qMax(width, parameter->label->fontMetrics().horizontalAdvance(parameter->name + QLatin1Char('*'))
                                    + kLabelMargin);
    }
    for (const modulePrms *parameter : qAsConst(attachedModule->params)) {
        if (parameter->label)
            parameter->label->setFixedWidth(width);
    }
}

void General::addRow(modulePrms *parameter)
{
    auto *row = new QHBoxLayout;
    row->setSizeConstraint(QLayout::SetFixedSize);
    auto *label = new QLabel(parameter->name);
    label->setMinimumHeight(20);
    label->setFixedWidth(kLabelWidth);
    parameter->label = label;
    QWidget *editor = nullptr;
    // Parameters with a list of items get a combo box, the others a spin box. If no item has the
    // current value, the combo box stays on its first item.
    if (!parameter->items.isEmpty()) {
        auto *combo = new QComboBox;
        for (const ValueItem &item : qAsConst(parameter->items)) {
            combo->addItem(item.text);
            if (item.value == parameter->value)
                combo->setCurrentText(item.text);
        }
        parameter->editor = editor = combo;
        // valueChanged receives an item index from a combo box but the number itself from a spin
        // box; editorKind records which editor it is.
        parameter->editorKind = 1;
        // Connected after the initial selection, so filling the box does not report a change.
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), parameter, &modulePrms::valueChanged);
    } else {
        auto *spin = new QSpinBox;
        // The range comes before the value, since a spin box clamps to its current range, 0 to 99
        // by default.
        spin->setRange(parameter->minimum, parameter->maximum);
        spin->setValue(parameter->value);
        parameter->editor = editor = spin;
        parameter->editorKind = 0;
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), parameter, &modulePrms::valueChanged);
    }
    editor->setMinimumHeight(25);
    editor->setFixedWidth(200);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, parameter, &modulePrms::showContextMenu);
    row->addWidget(label, 1);
    row->addWidget(editor, 6);
    rows->addLayout(row);
}

QByteArray General::parameterData() { return attachedModule ? valueBytes(*attachedModule) : QByteArray(); }

int General::setParameterData(const QByteArray &bytes) { return attachedModule ? readValues(*attachedModule, bytes) : 0; }

QByteArray General::valueBytes(const modulebase &entry)
{
    QByteArray bytes;
    for (const modulePrms *parameter : entry.params) {
        const int width = widthOf(parameter->dataType);
        // The unsigned cast keeps the bit pattern of negative values. 300 in 2 bytes is written
        // with shifts 8 and 0 as 01 2C; with width 0 the shift starts at -8 and nothing is
        // written.
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            bytes.append(char(quint32(parameter->value) >> shift & 0xFF));
    }
    return bytes;
}

int General::readValues(modulebase &entry, const QByteArray &bytes)
{
    int offset = 0;
    for (modulePrms *parameter : qAsConst(entry.params)) {
        const int width = widthOf(parameter->dataType);
        // Such a parameter has no bytes in the block, so its value stays as it was.
        if (width == 0)
            continue;
        parameter->value = readValue(bytes, offset, width, parameter->dataType);
        parameter->setEditorValue(parameter->value);
        offset += width;
    }
    return offset;
}

int General::valuesLength(const modulebase &entry)
{
    int length = 0;
    for (const modulePrms *parameter : entry.params)
        length += widthOf(parameter->dataType);
    return length;
}

void General::restoreDefaults(bool updateEditors)
{
    if (!attachedModule)
        return;
    for (modulePrms *parameter : qAsConst(attachedModule->params)) {
        parameter->value = parameter->defaultValue;
        if (updateEditors)
            parameter->defaultValuetriggered();
    }
}

void General::retranslatePage(int)
{
    setPageTitle(tr("基本设置"));
    if (!attachedModule)
        return;
    fitLabels();
    for (modulePrms *parameter : qAsConst(attachedModule->params)) {
        if (parameter->label)
            parameter->label->setText(parameter->name);
        auto *combo = qobject_cast<QComboBox *>(parameter->editor);
        if (!combo)
            continue;
        // Clearing and refilling would otherwise emit index changes that reach valueChanged; the
        // saved index restores the selection under the new texts.
        const QSignalBlocker blocker(combo);
        const int index = combo->currentIndex();
        combo->clear();
        for (const ValueItem &item : qAsConst(parameter->items))
            combo->addItem(item.text);
        combo->setCurrentIndex(index);
    }
}
