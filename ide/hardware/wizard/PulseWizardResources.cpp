#include "PulseWizardDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("PulseWizardDialog", text);
}

QString portKey(const QString &label)
{
    return label.trimmed().toUpper();
}

int itemValue(const QStandardItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int currentValue(const QComboBox *combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

// One signal the preview gives a port.
struct PreviewRequest
{
    QString channel;
    const menubase *menu = nullptr;
    QString role;
    QComboBox *combo = nullptr;
};

} // namespace

QComboBox *makePortSelector(PulseWizardDialog *dialog, const menubase *menu, const QString &role, bool withAutomatic)
{
    auto *combo = new QComboBox(dialog);
    fillPortSelector(combo, menuPortOptions(menu, role, false), withAutomatic, defaultPortOption(menu, role).value);
    combo->setMinimumWidth(220);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

void fillPortSelector(QComboBox *combo, const QList<PortOption> &options, bool withAutomatic, int preselect)
{
    if (!combo)
        return;
    auto *model = new QStandardItemModel(combo);
    if (withAutomatic) {
        auto *automatic = new QStandardItem(trText("Auto (default)"));
        automatic->setData(0, Qt::UserRole);
        model->appendRow(automatic);
    }
    for (const PortOption &option : options) {
        auto *item = new QStandardItem(option.text);
        item->setData(option.value, Qt::UserRole);
        model->appendRow(item);
    }
    combo->setModel(model);
    if (model->rowCount() == 0)
        return;
    if (withAutomatic) {
        combo->setCurrentIndex(0);
        return;
    }
    const int index = combo->findData(preselect);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

bool selectPortByLabel(QComboBox *combo, const QString &label)
{
    const QString wanted = portKey(label);
    if (!combo || wanted.isEmpty())
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() != 0 && portKey(combo->itemText(i)) == wanted) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void showAutoPortChoice(QComboBox *combo, const QString &label)
{
    auto *model = combo ? qobject_cast<QStandardItemModel *>(combo->model()) : nullptr;
    QStandardItem *automatic = model && model->rowCount() > 0 ? model->item(0) : nullptr;
    if (!automatic || itemValue(automatic) != 0)
        return;
    const QString port = label.trimmed();
    const QString wanted =
        port.isEmpty() ? trText("Auto (default)") : trText("Auto (default)") + QStringLiteral(" \u2192 ") + port;
    if (automatic->text() == wanted)
        return;
    const bool wasBlocked = combo->blockSignals(true);
    automatic->setText(wanted);
    if (combo->currentIndex() == 0) {
        combo->setCurrentIndex(-1);
        combo->setCurrentIndex(0);
    }
    combo->blockSignals(wasBlocked);
}

QString portRoleDisplayName(const QString &role)
{
    static const QHash<QString, const char *> names{
        {QStringLiteral("pulse_out"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Pulse Output")},
        {QStringLiteral("dir_out"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Direction Control")},
        {QStringLiteral("output_Enable"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Output Enable")},
        {QStringLiteral("state_Input"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Status Input")},
        {QStringLiteral("hw_left_limit"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Left Limit")},
        {QStringLiteral("hw_right_limit"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Right Limit")},
        {QStringLiteral("home_switch"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Home Switch")},
        {QStringLiteral("clock_generator_input"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Clock Input")},
        {QStringLiteral("direction_input"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Direction Input")},
        {QStringLiteral("clock_a"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Phase A")},
        {QStringLiteral("clock_b"), QT_TRANSLATE_NOOP("PulseWizardDialog", "Phase B")},
        {QStringLiteral("trigger_input"), QT_TRANSLATE_NOOP("PulseWizardDialog", "External Trigger Input")},
    };
    const auto found = names.constFind(role);
    return found == names.constEnd() ? role : trText(found.value());
}

void disablePortsTakenElsewhere(const PulseWizardDialog *dialog, const QList<QComboBox *> &combos,
                                const QSet<QString> &inUse)
{
    QHash<QComboBox *, QString> choices;
    for (QComboBox *combo : combos) {
        if (dialog->isActivePortField(combo) && currentValue(combo) != 0)
            choices.insert(combo, portKey(combo->currentText()));
    }
    for (QComboBox *combo : combos) {
        auto *model = qobject_cast<QStandardItemModel *>(combo ? combo->model() : nullptr);
        if (!model || !dialog->isActivePortField(combo))
            continue;
        const QString own = choices.value(combo);
        for (int row = 0; row < model->rowCount(); ++row) {
            QStandardItem *item = model->item(row);
            if (!item)
                continue;
            const QString port = itemValue(item) == 0 ? QString() : portKey(item->text());
            bool enabled = true;
            if (!port.isEmpty() && inUse.contains(port)) {
                enabled = port == own;
            } else if (!port.isEmpty()) {
                for (auto choice = choices.constBegin(); choice != choices.constEnd(); ++choice) {
                    if (choice.key() != combo && choice.value() == port) {
                        enabled = port == own;
                        break;
                    }
                }
            }
            if (item->isEnabled() != enabled)
                item->setEnabled(enabled);
        }
    }
}

void PulseWizardDialog::refreshResources()
{
    if (refreshSuppressed)
        return;
    refreshSuppressed = true;
    disablePortsTakenElsewhere(this, axisPortCombos + counterPortCombos, portsInUse);
    refreshSuppressed = false;
    updateResourceState();
}

void PulseWizardDialog::updateResourceState()
{
    const int freeAxes = remainingAxes();
    const int freeCounters = remainingCounters();
    const int axes = axisPages.size();
    const int counters = counterPages.size();

    QStringList capacity;
    if (axes >= 1)
        capacity << tr("This coupler supports %1 high-speed pulse output axes (%2 already configured, %3 remaining). "
                       "This request has %4 axes.")
                        .arg(axisCapacity)
                        .arg(existingAxes)
                        .arg(freeAxes)
                        .arg(axes);
    if (counters >= 1)
        capacity << tr("This coupler supports %1 high-speed counters (%2 already configured, %3 remaining). "
                       "This request has %4 counters.")
                        .arg(counterCapacity)
                        .arg(existingCounters)
                        .arg(freeCounters)
                        .arg(counters);
    capacityLabel->setText(capacity.join(QLatin1Char('\n')));
    capacityLabel->setVisible(!capacity.isEmpty());
    if (QWidget *banner = capacityLabel->parentWidget())
        banner->setVisible(axes >= 1 || counters >= 1);

    QStringList issues;
    if (freeAxes < axes)
        issues << tr("Cannot create %1 of %2 requested pulse axes. Extra axes cannot use extension modules or soft "
                     "variables.")
                      .arg(axes - freeAxes)
                      .arg(axes);
    if (freeCounters < counters)
        issues << tr("Cannot create %1 of %2 requested high-speed counters. Extra counters cannot use extension modules "
                     "or soft variables.")
                      .arg(counters - freeCounters)
                      .arg(counters);

    const auto markHeader = [this](QLabel *header, const QString &text, bool allocatable) {
        if (!header)
            return;
        header->setText(allocatable ? text : text + QStringLiteral(" \u2014 ") + tr("cannot allocate"));
        header->setObjectName(allocatable ? QStringLiteral("pulseWizardAxisHeader") : QStringLiteral("pulseWizardAxisOverflow"));
        header->style()->unpolish(header);
        header->style()->polish(header);
    };
    for (int i = 0; i < axes; ++i) {
        AxisPage *page = axisPages.at(i);
        const bool allocatable = i < freeAxes;
        markHeader(page->headerLabel, tr("Output Axis %1").arg(i + 1), allocatable);
        page->nameEdit->setEnabled(allocatable);
        if (page->pulseOutCombo)
            page->pulseOutCombo->setEnabled(allocatable);
        for (const auto &option : page->options()) {
            if (option.first)
                option.first->setEnabled(allocatable);
        }
    }
    for (int i = 0; i < counters; ++i) {
        CounterPage *page = counterPages.at(i);
        const bool allocatable = i < freeCounters;
        markHeader(page->headerLabel, tr("HSC Input %1").arg(i + 1), allocatable);
        page->nameEdit->setEnabled(allocatable);
        page->wireModeCombo->setEnabled(allocatable);
        page->triggerGroup->setEnabled(allocatable);
        const QStringList used = counterInputRoles(page->wireMode());
        for (const QString &role : {QStringLiteral("clock_generator_input"), QStringLiteral("direction_input"),
                                    QStringLiteral("clock_a"), QStringLiteral("clock_b")}) {
            if (QComboBox *combo = page->inputCombo(role))
                combo->setEnabled(allocatable && used.contains(role));
        }
    }
    updateChannelTabs();

    QList<PreviewRequest> requests;
    for (int i = 0; i < axes && i < freeAxes; ++i) {
        const AxisPage *page = axisPages.at(i);
        const QString channel = tr("Axis %1").arg(i + 1);
        if (page->pulseOutCombo)
            requests.append({channel, pulseMenu, QStringLiteral("pulse_out"), page->pulseOutCombo});
        const auto options = page->options();
        for (int r = 0; r < options.size(); ++r) {
            if (options.at(r).first && options.at(r).first->isChecked() && options.at(r).second)
                requests.append({channel, pulseMenu, optionalAxisRoles().at(r), options.at(r).second});
        }
    }
    for (int i = 0; i < counters && i < freeCounters; ++i) {
        const CounterPage *page = counterPages.at(i);
        const QString channel = tr("HSC %1").arg(i + 1);
        QStringList roles = counterInputRoles(page->wireMode());
        if (page->triggerGroup && page->triggerGroup->isChecked())
            roles << QStringLiteral("trigger_input");
        for (const QString &role : roles) {
            if (QComboBox *combo = page->inputCombo(role))
                requests.append({channel, counterMenu, role, combo});
        }
    }

    QSet<QString> working = portsInUse;
    bool portIssue = false;
    const auto reportNoFreePort = [&](const PreviewRequest &request) {
        portIssue = true;
        const QString free = freePortText(request.menu, request.role, working);
        issues << tr("%1 %2: no free onboard coupler port (available: %3).")
                      .arg(request.channel, portRoleDisplayName(request.role), free.isEmpty() ? tr("(none)") : free);
    };
    for (const PreviewRequest &request : requests) {
        if (currentValue(request.combo) == 0)
            continue;
        const QString port = portKey(request.combo->currentText());
        if (port.isEmpty() || working.contains(port))
            reportNoFreePort(request);
        else
            working.insert(port);
    }
    QHash<QComboBox *, QString> autoLabels;
    for (int pass = 0; pass < 2; ++pass) {
        for (const PreviewRequest &request : requests) {
            if (currentValue(request.combo) != 0 || (request.role == QLatin1String("pulse_out")) != (pass == 0))
                continue;
            const PortOption pick = pickFreePort(request.menu, request.role, working);
            if (pick.value == 0 || pick.text.trimmed().isEmpty()) {
                reportNoFreePort(request);
                continue;
            }
            working.insert(portKey(pick.text));
            autoLabels.insert(request.combo, pick.text);
        }
    }
    const bool wasSuppressed = refreshSuppressed;
    refreshSuppressed = true;
    for (QComboBox *combo : axisPortCombos + counterPortCombos)
        showAutoPortChoice(combo, autoLabels.value(combo));
    refreshSuppressed = wasSuppressed;

    if (portIssue)
        issues << tr("Limit, home, and other pulse companion signals must use onboard coupler ports. Extension modules, "
                     "fieldbus IO, and soft variables cannot substitute.");
    hasResourceIssues = !issues.isEmpty();
    QString issueText = issues.join(QLatin1Char('\n'));
    if (hasResourceIssues)
        issueText += QLatin1Char('\n')
                     + tr("You can still Confirm and Assign IO; unresolved axes/ports may be skipped or left incomplete.");
    issueLabel->setText(issueText);
    issueLabel->setVisible(hasResourceIssues);
    if (okButton) {
        okButton->setEnabled(true);
        okButton->setToolTip(hasResourceIssues ? tr("Resource shortage warning. Confirm continues anyway; or use Continue "
                                                    "Refining to revise.")
                                               : QString());
    }
}
