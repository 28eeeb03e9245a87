/*
 * Lays out the settings page of a counter and keeps its dependent parts consistent.
 * bindParameters() connects the page to the host's combo list and fills the interrupt choices,
 * which a program block broadcast later rebuilds. applyOperatingPhase() chooses which pair of
 * input combos is shown and listed with the host, and derives clock_b from clock_a. refreshView()
 * translates the current values into captions and states of the wiring diagram, then updates which
 * polarity boxes are enabled.
 */
#include "HscConfig.h"

#include "HSPulseGraphicsView.h"

#include <app/PathHelpers.h>
#include <project/PLC_Project.h>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Creates a child widget that carries its object name. The pointer is returned so that the
// constructor can store it in a member and place it in a grid within one expression.
template <typename T>
T *field(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Hands back the group box as the result and its new grid through the out parameter. The
// constructor reuses one grid pointer for all groups, so the rows of a group must be added before
// the next box() call redirects it.
QGroupBox *box(QWidget *parent, const QString &title, QGridLayout **grid)
{
    auto *group = new QGroupBox(title, parent);
    *grid = new QGridLayout(group);
    return group;
}

} // namespace

HscConfig::HscConfig(PLC_Project *project, menubase *group, QWidget *parent) : HSPluseBaseForm(project, group, parent)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(1000, 758);
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("frame"));
    panel->setStyleSheet(QStringLiteral("QFrame { background-color: white; }"));
    outer->addWidget(panel, 0, 0);
    auto *grid = new QGridLayout(panel);
    auto *left = new QVBoxLayout;
    grid->addLayout(left, 0, 0);

    QGridLayout *g = nullptr;
    QGroupBox *function = box(panel, tr("Function"), &g);
    function->setMinimumWidth(300);
    g->addWidget(new QLabel(tr("Type of counting:"), function), 0, 0);
    g->addWidget(type_of_counting = field<QComboBox>(function, "type_of_counting"), 0, 1);
    g->addWidget(new QLabel(tr("Operating phase:"), function), 2, 0);
    g->addWidget(operating_phase = field<QComboBox>(function, "operating_phase"), 2, 1);
    g->addWidget(new QLabel(tr("Frequency measuring period:"), function), 3, 0);
    g->addWidget(frequency_measuring_period = field<QComboBox>(function, "frequency_measuring_period"), 3, 1);
    g->addWidget(new QLabel(tr("Pulse per revolution:"), function), 4, 0);
    g->addWidget(pulse_per_revolution = field<QSpinBox>(function, "pulse_per_revolution"), 4, 1);
    g->addWidget(new QLabel(tr("Filtering(us)"), function), 5, 0);
    g->addWidget(filtering = field<QSpinBox>(function, "filtering"), 5, 1);
    left->addWidget(function);

    QGroupBox *trigger = box(panel, tr("External Trigger"), &g);
    trigger->setMinimumWidth(300);
    g->addWidget(new QLabel(tr("Trigger input:"), trigger), 0, 0);
    g->addWidget(trigger_input = field<QComboBox>(trigger, "trigger_input"), 0, 1);
    g->addWidget(trigger_plarity = field<QComboBox>(trigger, "trigger_plarity"), 1, 1);
    g->addWidget(new QLabel(tr("Function select:"), trigger), 5, 0);
    g->addWidget(function_select = field<QComboBox>(trigger, "function_select"), 5, 1);
    left->addWidget(trigger);

    QGroupBox *initial = box(panel, tr("Initial values"), &g);
    g->addWidget(new QLabel(tr("Initial counter value:"), initial), 1, 0);
    g->addWidget(initial_counter_value = field<QSpinBox>(initial, "initial_counter_value"), 1, 1);
    left->addWidget(initial);

    QGroupBox *compare = box(panel, tr("Compare"), &g);
    g->addWidget(new QLabel(tr("Compare value:"), compare), 0, 0);
    g->addWidget(cmp_val = field<QSpinBox>(compare, "cmp_val"), 0, 1);
    g->addWidget(new QLabel(tr("Interrupt event:"), compare), 1, 0);
    g->addWidget(inqr_id = field<QComboBox>(compare, "inqr_id"), 1, 1);
    left->addWidget(compare);

    QGroupBox *inputs = box(panel, tr("Hardware inputs"), &g);
    stackedWidget = field<QStackedWidget>(inputs, "stackedWidget");
    g->addWidget(stackedWidget, 0, 0);
    // The order of addWidget() calls fixes the page numbers that applyOperatingPhase() relies on:
    // the clock A and B page is 0, the generator and direction page is 1.
    auto *page = field<QWidget>(stackedWidget, "page");
    auto *pageGrid = new QGridLayout(page);
    pageGrid->addWidget(new QLabel(tr("Clock A"), page), 0, 0);
    pageGrid->addWidget(clock_a = field<QComboBox>(page, "clock_a"), 0, 1);
    pageGrid->addWidget(new QLabel(tr("Clock b"), page), 1, 0);
    pageGrid->addWidget(clock_b = field<QComboBox>(page, "clock_b"), 1, 1);
    stackedWidget->addWidget(page);
    auto *page2 = field<QWidget>(stackedWidget, "page_2");
    auto *page2Grid = new QGridLayout(page2);
    page2Grid->addWidget(new QLabel(tr("Clock generator input:"), page2), 0, 0);
    page2Grid->addWidget(clock_generator_input = field<QComboBox>(page2, "clock_generator_input"), 0, 1);
    page2Grid->addWidget(new QLabel(tr("Direction input:"), page2), 1, 0);
    page2Grid->addWidget(direction_input = field<QComboBox>(page2, "direction_input"), 1, 1);
    page2Grid->addWidget(direction_plarity = field<QComboBox>(page2, "direction_plarity"), 2, 1);
    stackedWidget->addWidget(page2);
    // Page 1 is the one that belongs to operating phase value 0.
    stackedWidget->setCurrentIndex(1);
    left->addWidget(inputs);
    left->addStretch();

    auto *middle = new QVBoxLayout;
    graphicsView = field<HSPulseGraphicsView>(panel, "graphicsView");
    graphicsView->setFixedSize(400, 250);
    middle->addWidget(graphicsView);
    middle->addWidget(field<QWidget>(panel, "widget_3"), 1);
    grid->addLayout(middle, 0, 1);
    auto *expanding = field<QWidget>(panel, "widget_2");
    expanding->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(expanding, 0, 2);
    grid->addWidget(field<QWidget>(panel, "widget"), 1, 0, 1, 3);

    graphicsView->setDisplayMode(HSPulseGraphicsView::CounterWiring);
    graphicsView->encoderPicture.load(deviceImagesDir() + QLatin1String("/code.png"));
    const QString module = modulePicturePath();
    if (!module.isEmpty())
        graphicsView->modulePicture.load(module);
    // The user cannot edit clock_b, because applyOperatingPhase() computes it from clock_a.
    clock_b->setEnabled(false);
    connect(Global::instance(), &Global::sigBroadcastMsg, this, &HscConfig::onBroadcastMsg);
    // These are the combos whose values updateEnabledInputs() reads. A change here only updates
    // the enabled states; switching the input page and deriving clock_b take a call to
    // applyOperatingPhase().
    for (QComboBox *combo : {trigger_input, direction_input, operating_phase})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HscConfig::updateEnabledInputs);
}

// Keeps the caller's pointer, not a copy of the list, so the list must stay alive as long as
// applyOperatingPhase() can run. The direct call at the end fills inqr_id at once instead of
// waiting for the first broadcast.
void HscConfig::bindParameters(QList<QComboBox *> *hostCombos)
{
    m_hostCombos = hostCombos;
    HSPluseBaseForm::bindParameters(hostCombos);
    onBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
}

// Rebuilds the interrupt choices while keeping the selection by its stored id, not by row or name,
// so a block that was renamed or moved in the list stays selected as long as its id is the same.
void HscConfig::onBroadcastMsg(BroadcastMsg code, QVariant)
{
    if (code != BroadcastProgramBlocksChanged)
        return;
    // The id has to be read before clear(), which discards the entries together with their data.
    const bool noted = inqr_id->count() > 0 && inqr_id->currentIndex() >= 0;
    const int value = noted ? inqr_id->currentData().toInt() : -1;
    inqr_id->clear();
    inqr_id->addItem(tr("Disable"), -1);
    if (m_project) {
        // The id is stored as a signed 16-bit value widened to int, so 65535 is kept as -1, the
        // same data as the Disable row. Lookups in this combo have to use the signed form.
        for (const QString &name : m_project->getInqrNames())
            inqr_id->addItem(name, int(qint16(m_project->irqIdOfName(name))));
    }
    // With no earlier selection, or when its id is no longer listed, the choice falls back to row
    // 0, Disable.
    const int index = noted ? inqr_id->findData(value) : -1;
    inqr_id->setCurrentIndex(index < 0 ? 0 : index);
}

// Brings the page, the host's combo list and clock_b in line with the operating phase. Any value
// other than 0 selects the clock A and B inputs, while 0 selects the generator and direction
// inputs.
void HscConfig::applyOperatingPhase()
{
    const bool twoInputs = comboValue(operating_phase) != 0;
    stackedWidget->setCurrentIndex(twoInputs ? 0 : 1);
    if (m_hostCombos) {
        const QList<QComboBox *> shown = twoInputs ? QList<QComboBox *>{clock_a, clock_b}
                                                   : QList<QComboBox *>{clock_generator_input, direction_input};
        const QList<QComboBox *> hidden = twoInputs ? QList<QComboBox *>{clock_generator_input, direction_input}
                                                    : QList<QComboBox *>{clock_a, clock_b};
        // The hidden pair leaves the host's list and the shown pair joins it only if absent, so
        // repeated calls add no duplicates. Before bindParameters() there is no list and only the
        // visible page changes.
        for (QComboBox *combo : hidden)
            m_hostCombos->removeAll(combo);
        for (QComboBox *combo : shown) {
            if (!m_hostCombos->contains(combo))
                m_hostCombos->append(combo);
        }
    }
    // clock_b takes the entry whose value is one above that of clock_a: with clock_a at 1, the
    // entry with value 2 is selected. If there is none, the first entry is taken, or no selection
    // (-1) when clock_b is empty.
    const int next = clock_b->findData(comboValue(clock_a) + 1);
    clock_b->setCurrentIndex(next < 0 ? (clock_b->count() > 0 ? 0 : -1) : next);
    updateEnabledInputs();
}

// A polarity can be chosen only when its input is assigned, meaning its value is not 0. The
// direction polarity also requires operating phase 0, the phase that uses the direction input.
void HscConfig::updateEnabledInputs()
{
    trigger_plarity->setEnabled(comboValue(trigger_input) != 0);
    direction_plarity->setEnabled(comboValue(operating_phase) == 0 && comboValue(direction_input) != 0);
}

// Writes entries 7 to 11 of the diagram, which the view must already hold. State 0 marks an input
// that is unassigned or does not belong to the current phase, 3 an active clock input; for trigger
// and direction, 1 stands for a nonzero polarity value and 2 for polarity value 0. With phase 0,
// an assigned direction input and polarity 0, entry 11 gets state 2 while entries 8 and 9 get 0.
void HscConfig::refreshView()
{
    const int phase = comboValue(operating_phase);
    auto &entries = graphicsView->signalEntries;
    const bool triggered = comboValue(trigger_input) != 0;
    // Only the trigger caption is emptied when its input is unassigned; the other captions keep
    // their text and rely on state 0.
    entries[7].caption = triggered ? tr("Extern: ") + trigger_input->currentText() : QString();
    entries[7].state = !triggered ? 0 : comboValue(trigger_plarity) != 0 ? 1 : 2;
    entries[8].caption = tr("A: ") + clock_a->currentText();
    entries[8].state = comboValue(clock_a) != 0 && phase != 0 ? 3 : 0;
    entries[9].caption = tr("B:") + clock_b->currentText();
    entries[9].state = comboValue(clock_b) != 0 && phase != 0 ? 3 : 0;
    entries[10].caption = tr("Clock: ") + clock_generator_input->currentText();
    entries[10].state = comboValue(clock_generator_input) != 0 && phase == 0 ? 3 : 0;
    entries[11].caption = tr("Direction: ") + direction_input->currentText();
    entries[11].state = phase != 0 || comboValue(direction_input) == 0 ? 0 : comboValue(direction_plarity) != 0 ? 1 : 2;
    graphicsView->redraw();
    updateEnabledInputs();
}

QString HscConfig::boundInterruptName() const
{
    // Row 0 is Disable and -1 means no selection, so only rows above 0 name a program block;
    // otherwise the result is empty.
    return inqr_id->currentIndex() > 0 ? inqr_id->currentText() : QString();
}
