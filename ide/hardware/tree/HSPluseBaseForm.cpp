/*
 * Moves the values of a settings page between its widgets, one channel of a parameter group and
 * XML. bindParameters has to run first, because storeToParameters and loadFromParameters walk the
 * bindings it builds, while saveXml and loadXml go by widget object names and need no bindings.
 * User edits travel through connectPageSignals to the owning frame, which then decides when to
 * call storeToParameters. Real numbers are kept in the integer channel values as float bit
 * patterns, so the store and load paths have to convert in matching ways.
 */
#include "HSPluseBaseForm.h"

#include "HSCForm.h"
#include "HSPulseForm.h"
#include "HSPulseGraphicsView.h"

#include <project/PLC_Project.h>

#include <app/DigestHelpers.h>
#include <hardware/doc/HardwareCatalogLimits.h>
#include <hardware/doc/HardwareFieldValues.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/ModuleBase.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Descendants depth-first in creation order.
QList<QWidget *> valueWidgets(QWidget *page)
{
    // This matches plain labels and the line edit inside a spin box too, so callers filter by
    // widget type, by empty value text or by a missing XML element.
    return page->findChildren<QWidget *>(QString(), Qt::FindChildrenRecursively);
}

// The frame a page belongs to: its parent, or the parent's frame when the
// page is made inside the frame's scroll area.
template <typename Frame> Frame *owningFrame(QWidget *parent)
{
    for (QWidget *widget = parent; widget; widget = widget->parentWidget()) {
        if (auto *frame = qobject_cast<Frame *>(widget))
            return frame;
    }
    return nullptr;
}

} // namespace

// The owner lookup happens once, so the page must be created with its frame already among its
// ancestors; moving it later does not change the owner. A page under an HSPulseForm alone gets a
// null m_counterForm, and the other way round.
HSPluseBaseForm::HSPluseBaseForm(PLC_Project *project, menubase *group, QWidget *parent)
    : QWidget(parent), m_project(project), m_group(group), m_pulseForm(owningFrame<HSPulseForm>(parent)),
      m_counterForm(owningFrame<HSCForm>(parent))
{
}

int HSPluseBaseForm::channelIndex() const
{
    // The owner's index picks the channel in each bound parameter; a page with no owning frame
    // works on channel 0.
    if (m_pulseForm)
        return m_pulseForm->axisIndex();
    if (m_counterForm)
        return m_counterForm->channelIndex();
    return 0;
}

QString HSPluseBaseForm::modulePicturePath() const
{
    return m_group && m_group->store ? m_group->store->picturePath : QString();
}

int HSPluseBaseForm::comboValue(const QComboBox *combo)
{
    // No selection and an item whose data is 0 both give 0. Code that must tell them apart checks
    // currentIndex itself, as valueText and setSignalLabel do.
    if (!combo || combo->currentIndex() < 0)
        return 0;
    return combo->currentData().toInt();
}

void HSPluseBaseForm::selectValue(QComboBox *combo, int value)
{
    // findData gives -1 for a value that is not in the list, which clears the selection;
    // comboValue then reads the box as 0.
    combo->setCurrentIndex(combo->findData(value));
}

// Matches widgets to parameters by name, sets up ranges, choices and defaults from the parameter,
// and records the pair for the later store and load calls. Bindings are appended, so a second call
// would bind the same widgets twice. Combo boxes are also added to hostCombos when the caller
// passes a list.
void HSPluseBaseForm::bindParameters(QList<QComboBox *> *hostCombos)
{
    if (!m_group || !m_group->data)
        return;
    const int channel = channelIndex();
    for (QWidget *widget : valueWidgets(this)) {
        auto *combo = qobject_cast<QComboBox *>(widget);
        auto *doubleBox = qobject_cast<QDoubleSpinBox *>(widget);
        auto *spin = qobject_cast<QSpinBox *>(widget);
        auto *check = qobject_cast<QCheckBox *>(widget);
        if (!combo && !doubleBox && !spin && !check)
            continue;
        // Both sides are lowered, so a widget named Start_Speed finds a parameter named
        // start_speed. The first match in the group's order wins.
        const QString key = widget->objectName().toLower();
        MenuParameterPtr parameter;
        for (const MenuParameterPtr &candidate : m_group->data->parameters) {
            if (candidate && candidate->name.toLower() == key) {
                parameter = candidate;
                break;
            }
        }
        // A widget without a parameter stays unbound: it can still be saved as XML under its
        // object name, but its value does not reach the group.
        if (!parameter)
            continue;
        if (combo) {
            combo->clear();
            parameter->editorKind = 1;
            QList<QPair<QString, int>> pairs;
            for (const auto &allowed : parameter->allowedValues)
                pairs.append({allowed.first ? allowed.first->text : QString::number(allowed.second), allowed.second});
            // Choices are listed by value, not by catalogue order: values 2, 0, 1 become 0, 1, 2.
            // The stable sort keeps equal values in their given order.
            std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
            auto *model = new QStandardItemModel(combo);
            for (const auto &pair : pairs) {
                auto *item = new QStandardItem(pair.first);
                // currentData and findData use Qt::UserRole by default, so the value must be
                // stored under that role for comboValue and selectValue to find it.
                item->setData(pair.second, Qt::UserRole);
                model->appendRow(item);
            }
            combo->setModel(model);
            selectValue(combo, parameter->defaultValue);
            if (hostCombos)
                hostCombos->append(combo);
        } else if (doubleBox) {
            parameter->editorKind = 2;
            // A channel still holding the plain integer default is rewritten as float bits,
            // because loadFromParameters decodes this value with floatFromBits. A default of 100
            // becomes 1120403456, the bits of 100.0; left as 100 it would be read back as a number
            // close to zero.
            const auto entry = parameter->channelValues.find(channel);
            if (entry != parameter->channelValues.end() && entry->value == parameter->defaultValue)
                entry->value = int(floatBits(parameter->defaultValue));
            // The range goes first because setValue clamps to the current one: a fresh
            // QDoubleSpinBox ends at 99.99 and would cut a default of 500.
            doubleBox->setRange(parameter->rangeMin, parameter->rangeMax);
            doubleBox->setValue(parameter->defaultValue);
        } else if (spin) {
            parameter->editorKind = 0;
            spin->setRange(parameter->rangeMin, parameter->rangeMax);
            spin->setValue(parameter->defaultValue);
        } else {
            parameter->editorKind = 0;
            check->setChecked(parameter->defaultValue > 0);
        }
        m_bindings.append({widget, parameter});
    }
}

// A combo box without a selection gives empty text, so saveXml writes no element for it and a
// later loadXml leaves that box as it is.
QString HSPluseBaseForm::valueText(QWidget *widget)
{
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentIndex() < 0 ? QString() : QString::number(combo->currentData().toInt());
    if (auto *doubleBox = qobject_cast<QDoubleSpinBox *>(widget))
        return savedNumberText(doubleBox->value());
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return QString::number(spin->value());
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// Writes one flat child element per value widget, with the object name as its tag. Renaming a
// widget therefore changes the stored format as well as the parameter it binds to.
void HSPluseBaseForm::saveXml(QDomDocument &document, QDomElement &pageElement)
{
    for (QWidget *widget : valueWidgets(this)) {
        const QString text = valueText(widget);
        if (text.isEmpty() || widget->objectName().isEmpty())
            continue;
        QDomElement element = document.createElement(widget->objectName());
        element.setAttribute(QStringLiteral("value"), text);
        pageElement.appendChild(element);
    }
}

// Widgets without a matching element keep their present value. Signals are not blocked here: a
// changed combo or check box reaches the owning frame in the middle of the load, so the frame has
// to switch its recording off beforehand.
void HSPluseBaseForm::loadXml(const QDomElement &pageElement)
{
    for (QWidget *widget : valueWidgets(this)) {
        if (widget->objectName().isEmpty())
            continue;
        const QDomElement element = pageElement.elementsByTagName(widget->objectName()).item(0).toElement();
        if (element.isNull())
            continue;
        const QString text = element.attribute(QStringLiteral("value"));
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            selectValue(combo, text.toInt());
        else if (auto *doubleBox = qobject_cast<QDoubleSpinBox *>(widget))
            doubleBox->setValue(
                fieldValue(text.toDouble(), doubleBox->minimum(), doubleBox->maximum(), doubleBox->decimals()));
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            spin->setValue(text.toInt());
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            check->setChecked(text.toInt() > 0);
    }
}

void HSPluseBaseForm::storeToParameters()
{
    // While loadFromParameters runs, the widgets are a mix of old and new values; storing then
    // would write the old ones over the group.
    if (m_updating)
        return;
    const int channel = channelIndex();
    for (const ParamBinding &binding : m_bindings) {
        if (!binding.widget || !binding.parameter)
            continue;
        QWidget *widget = binding.widget;
        int value = 0;
        // The channel value is an int, so the float's bit pattern is stored rather than a rounded
        // number: 1.5 is kept as 1069547520.
        if (auto *doubleBox = qobject_cast<QDoubleSpinBox *>(widget))
            value = int(floatBits(doubleBox->value()));
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            value = spin->value();
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            value = comboValue(combo);
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            value = check->isChecked() ? 1 : 0;
        // Through the parameter so that a channel past its count takes nothing.
        binding.parameter->setChannelValue(channel, value);
    }
}

void HSPluseBaseForm::loadFromParameters()
{
    m_updating = true;
    const int channel = channelIndex();
    for (const ParamBinding &binding : m_bindings) {
        if (!binding.widget || !binding.parameter)
            continue;
        QWidget *widget = binding.widget;
        const int value = binding.parameter->channelValue(channel);
        // Blocking the widget's signals keeps a reload from being taken for a user edit. Anything
        // that depends on those signals must be brought up to date afterwards with refreshView.
        const QSignalBlocker blocker(widget);
        if (auto *doubleBox = qobject_cast<QDoubleSpinBox *>(widget))
            doubleBox->setValue(floatFromBits(quint32(value)));
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            spin->setValue(value);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            selectValue(combo, value);
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            check->setChecked(value > 0);
    }
    m_updating = false;
}

// Routes edits to whichever frame owns the page. Call it once per page and after bindParameters,
// so that filling in the defaults is not reported as a change; a second call would report each
// edit twice.
void HSPluseBaseForm::connectPageSignals(HSPluseBaseForm *page)
{
    if (!page)
        return;
    const auto changed = [page] {
        if (page->m_pulseForm)
            page->m_pulseForm->commitChange(false);
        else if (page->m_counterForm)
            page->m_counterForm->onItemValueChanged();
    };
    for (QWidget *widget : valueWidgets(page)) {
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo, changed, Qt::DirectConnection);
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
            connect(spin, &QAbstractSpinBox::editingFinished, spin, changed, Qt::DirectConnection);
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            connect(check, &QCheckBox::stateChanged, check, changed, Qt::DirectConnection);
    }
}

void HSPluseBaseForm::loadPageXml(HSPluseBaseForm *page, const QDomElement &frameElement)
{
    if (!page)
        return;
    // The tag is the page's run-time class name, the same one savePageXml writes, so renaming a
    // page class makes its stored element unfindable. If the element is absent, the page is left
    // untouched.
    const QDomElement element =
        frameElement.elementsByTagName(QString::fromLatin1(page->metaObject()->className())).item(0).toElement();
    if (element.isNull())
        return;
    page->loadXml(element);
    // Spin boxes set by loadXml send no editingFinished, so the page's derived display is
    // refreshed explicitly.
    page->refreshView();
}

void HSPluseBaseForm::savePageXml(HSPluseBaseForm *page, QDomDocument &document, QDomElement &frameElement)
{
    if (!page)
        return;
    QDomElement element = document.createElement(QString::fromLatin1(page->metaObject()->className()));
    page->saveXml(document, element);
    frameElement.appendChild(element);
}

void HSPluseBaseForm::setSignalLabel(HSPulseGraphicsView *view, int index, const QComboBox *signal,
                                     const QComboBox *polarity, const QString &caption)
{
    if (!view || index < 0 || index >= int(view->signalEntries.size()))
        return;
    HSPulseGraphicsView::SignalEntry &entry = view->signalEntries[size_t(index)];
    // A missing box, an empty selection and the value 0 all count as unassigned. Past this test
    // signal cannot be null, which the caption below relies on.
    if (comboValue(signal) == 0) {
        entry.state = 0;
        entry.caption.clear();
        return;
    }
    // A caption of CLK with I0.3 selected gives CLK:I0.3. The state is then 0 without a polarity
    // choice, 1 for a nonzero polarity value and 2 for polarity value 0.
    entry.caption = caption + QLatin1Char(':') + signal->currentText();
    if (!polarity || polarity->currentIndex() < 0)
        entry.state = 0;
    else
        entry.state = comboValue(polarity) != 0 ? 1 : 2;
}
