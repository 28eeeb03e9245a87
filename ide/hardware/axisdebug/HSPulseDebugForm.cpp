/*
 * Lets a user drive one PLC axis by hand and watch it move. Input widgets hold the command values,
 * sendControl packs them into a command for m_link, and the stream comes back through
 * onMonitorData, which updates lamps, values, curves and m_running. startAxisDebug has to succeed
 * before commands are accepted; stopAxisDebug ends the session. m_running gates the buttons and
 * the mode, and m_heldJog remembers a jog that still needs its stop. Many widgets are looked up by
 * object name.
 */
#include "HSPulseDebugForm.h"

#include "AxisLeadScrewSlider.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <frames/commands/ProjectPartCommands.h>
#include <online/link/PLCConnect.h>
#include <online/trend/MultiCurvesPlot.h>
#include <project/PLC_Project.h>
#include <project/PasswordPrompt.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

#include <cmath>

namespace {

// Five minutes: a motion that starts within this time of the last plotted sample continues the
// curve, a later one clears it.
constexpr qint64 CurveContinueMs = 300000;
constexpr int ReadDeniedCode = 136;

// Each entry is both a widget's object name and the XML element that stores its value. Renaming a
// widget in buildUi without this list, or the reverse, silently drops its setting, because saveXml
// and loadXml skip names they cannot find.
const char *const kSavedWidgets[] = {
    "comboBoxMode",         "doubleSpinBoxSpeed",       "doubleSpinBoxSpeedSet",    "comboBoxDirection",
    "comboBoxDirectionSlider", "doubleSpinBoxAbsRangeMin", "doubleSpinBoxAbsRangeMax", "doubleSpinBoxTagPos",
    "doubleSpinBoxRefRangeMin", "doubleSpinBoxRefRangeMax", "doubleSpinBoxTargetDis",  "doubleSpinBoxSpeedRangeMax",
    "checkBoxAutoScrollPos", "checkBoxPausePosCurve",   "spinBoxSampleInterval",    "sliderSpeed",
};

// One status lamp with its caption. The row's index in kLamps is also the bit number in the status
// word, so rows cannot be reordered freely; fault makes a lit lamp red instead of green.
struct LampSpec
{
    const char *lamp;
    const char *caption;
    const char *captionText;
    bool fault;
};
const LampSpec kLamps[6] = {
    {"labelActive", "label_3", "Active", false},           {"labelDirverError", "label_4", "Dirver error", true},
    {"labelAtOrigin", "label_5", "At origin", false},      {"labelNeedRestart", "label_N", "Need restart", true},
    {"labelReady", "label_6", "Ready", false},             {"labelAxisError", "label_N_2", "Axis error", true},
};

// One axis error code. A null description makes axisErrorText show the symbol alone.
struct AxisError
{
    int code;
    const char *symbol;
    const char *description;
};
// The descriptions are only marked for translation here and are translated at lookup, so they
// follow the language in use at that moment.
const AxisError kAxisErrors[] = {
    {1001, "AXIS_ERR_INVALID_PORT", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid axis port / not found")},
    {1002, "AXIS_ERR_AXIS_DISABLED", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Axis not enabled")},
    {1003, "AXIS_ERR_JOG_CONFLICT", QT_TRANSLATE_NOOP("HSPulseDebugForm", "JOG direction conflict or enable error")},
    {1004, "AXIS_ERR_HOME_MODE_INVALID", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid home mode")},
    {1005, "AXIS_ERR_VELOCITY_RANGE", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Velocity out of allowed range")},
    {1006, "AXIS_ERR_NOT_HOMED", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Axis not homed")},
    {1007, "AXIS_ERR_LIMIT_PROTECT", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Limit protection triggered during motion")},
    {1008, "AXIS_ERR_ABSOLUTE_NOT_COMPLETED", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Absolute positioning not completed")},
    {1009, "AXIS_ERR_RELATIVE_NOT_COMPLETED", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Relative positioning not completed")},
    {1010, "AXIS_ERR_HOME_CONFLICT", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Homing not completed")},
    {1011, "AXIS_ERR_DEBUG_BUSY",
     QT_TRANSLATE_NOOP("HSPulseDebugForm", "Axis occupied by debug command or motion function block")},
    {1012, "AXIS_ERR_DEBUG_COMMAND", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid debug control command")},
    {1013, "AXIS_ERR_DEBUG_MODE", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid debug run mode")},
    {1014, "AXIS_ERR_DEBUG_PARAMETER", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid debug parameter")},
    {1015, "AXIS_ERR_DIRECTION_INVALID", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid motion direction parameter")},
    {1016, "AXIS_ERR_STATE_INVALID",
     QT_TRANSLATE_NOOP("HSPulseDebugForm", "Current axis state does not allow the requested command")},
    {1017, "AXIS_ERR_DYNAMIC_PARAMETER",
     QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid acceleration, deceleration or jerk parameter")},
    {1018, "AXIS_ERR_MC_STOP_ACTIVE", QT_TRANSLATE_NOOP("HSPulseDebugForm", "MC_Stop is locking axis motion commands")},
    {1019, "AXIS_ERR_STOP_MODE_INVALID", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Invalid MC_Stop Mode parameter")},
    {1020, "AXIS_ERR_RESTART_REQUIRES_DISABLED",
     QT_TRANSLATE_NOOP("HSPulseDebugForm", "Restart requires the axis to be disabled and stopped")},
    {1021, "AXIS_ERR_TRAJECTORY", QT_TRANSLATE_NOOP("HSPulseDebugForm", "Trajectory planner runtime error")},
    {1022, "AXIS_ERR_GROUP_INVALID", nullptr},
    {1023, "AXIS_ERR_GROUP_MEMBER_INVALID", nullptr},
    {1024, "AXIS_ERR_GROUP_DISABLED", nullptr},
    {1025, "AXIS_ERR_GROUP_BUSY", nullptr},
    {1026, "AXIS_ERR_GROUP_DUPLICATE_AXIS", nullptr},
    {1027, "AXIS_ERR_GEAR_RATIO_INVALID", nullptr},
    {1028, "AXIS_ERR_GROUP_MEMBER_ERROR", nullptr},
};

const char *const kLineEditStyle =
    "QLineEdit {  border: none;  border-bottom: 1px solid #666666;  border-radius: 0px;  background: transparent;  "
    "padding: 0px 2px;}QLineEdit:read-only {  color: palette(text);  background: transparent;}";

// One holder for the whole process, created at first use and shared by the pages. It is empty
// until setHardwareDownload fills it, and startAxisDebug tests for that.
HSPulseDebugForm::HardwareDownload &hardwareDownload()
{
    static HSPulseDebugForm::HardwareDownload download;
    return download;
}

// Equal within about one part in 10^12. 100 and 100.01 differ, since 10^12 times 0.01 far exceeds
// 100, while plain rounding noise passes. Zero matches nothing but zero, because the smaller
// magnitude is then 0.
bool nearlyEqual(double a, double b)
{
    const double smaller = std::min(std::fabs(a), std::fabs(b));
    return a == b || smaller >= 1e12 * std::fabs(a - b);
}

// Splits at "," keeping empty parts; every part one byte, 0 when it is no hexadecimal number.
QByteArray hexListToBytes(const QString &text)
{
    QByteArray bytes;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // "1F,,zz" gives 1F 00 00, and a part above FF keeps its low byte, so "1A2" gives A2. An
        // empty text still has one empty part and gives a single 0.
        bytes.append(char(ok ? value & 0xFF : 0));
    }
    return bytes;
}

QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Creates a child widget and names it. The name is not decoration: findChild, setUnit and the save
// and load code rely on it.
template <typename T>
T *named(const char *name, QWidget *parent)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QDoubleSpinBox *doubleBox(const char *name, QWidget *parent, double min, double max, double value)
{
    // The range comes before the value, since a spin box clamps to its range and starts with a
    // maximum of 99.99; a value of 100000 set first would be lost.
    auto *box = named<QDoubleSpinBox>(name, parent);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent, int minWidth)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(minWidth, 28);
    return b;
}

// Runs a change while the object's signals are blocked. The two-way links in this page use it, so
// that updating one side does not echo back to the other.
void blockedSet(QObject *object, const std::function<void()> &set)
{
    const QSignalBlocker blocker(object);
    set();
}

} // namespace

// Sets the action startAxisDebug runs when the user agrees to a download. An empty function brings
// back the project's own download dialog.
void HSPulseDebugForm::setHardwareDownload(HardwareDownload download)
{
    hardwareDownload() = std::move(download);
}

// Registers the factory behind IdeCommands::makeAxisDebugPage. The handler captures nothing, so no
// object has to outlive it.
void installAxisDebugPage()
{
    IdeCommands::makeAxisDebugPage.registerHandler([](PLC_Project *plc, menubase *group, HSPulseForm *frame) -> HSPulseDebugPage * {
        return new HSPulseDebugForm(plc, group, frame);
    });
}

// ---- construction ---------------------------------------------------------

HSPulseDebugForm::HSPulseDebugForm(PLC_Project *project, menubase *paramGroup, QWidget *parent)
    : HSPulseDebugPage(project, paramGroup, parent), m_link(new HSPulseDebug(project, this))
{
    // Registers the compiled resources by name, which Qt needs when they sit in a static library.
    // It precedes buildUi because the tool buttons there load an icon by resource path.
    Q_INIT_RESOURCE(ide_hardware_axisdebug);
    buildUi();
    // The index counts from 0; commands and the configuration file use index + 1.
    if (m_pulseForm)
        m_link->setAxisIndex(m_pulseForm->axisIndex());
    m_speed->setRange(0.01, 9999999);
    findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxSpeedSet"))->setRange(0.01, 9999999);
    // Set before the two speed boxes are linked, so the second box gets its copy explicitly once
    // the links exist.
    m_speed->setValue(99.99);

    for (int i = 0; i < 6; ++i)
        setLamp(m_lamps[i], false, kLamps[i].fault);

    // The item data is the mode number. 0 to 2 equal the AxisDebugOperation values for absolute,
    // relative and speed, which lets the commands cast the mode directly. 3 stands for jogging in
    // general; the button pressed decides the direction.
    const struct
    {
        const char *text;
        int data;
    } modes[] = {{QT_TR_NOOP("Absolute pos"), 0}, {QT_TR_NOOP("Relative pos"), 1}, {QT_TR_NOOP("Speed mode"), 2},
                 {QT_TR_NOOP("Jog mode"), 3}};
    {
        const QSignalBlocker blocker(m_mode);
        for (const auto &mode : modes)
            m_mode->addItem(tr(mode.text), mode.data);
        m_mode->setCurrentIndex(0);
    }
    for (QComboBox *box : {m_direction, m_directionSlider}) {
        const QSignalBlocker blocker(box);
        if (box->count() == 0) {
            box->addItem(QObject::tr("Forward"), 0);
            box->addItem(QObject::tr("Backward"), 1);
        }
        box->setCurrentIndex(0);
    }
    // The two direction boxes follow each other. Blocking the one being set keeps its own handler
    // from answering.
    connect(m_direction, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { blockedSet(m_directionSlider, [&] { m_directionSlider->setCurrentIndex(index); }); });
    connect(m_directionSlider, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { blockedSet(m_direction, [&] { m_direction->setCurrentIndex(index); }); });
    setupCurves();

    auto *speedSet = findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxSpeedSet"));
    // Copies a speed from one box to the other. The target box is the connection's context, so the
    // link ends if either box is destroyed, and a value that is already nearly equal is not
    // written again.
    const auto mirror = [](QDoubleSpinBox *from, QDoubleSpinBox *to) {
        connect(from, QOverload<double>::of(&QDoubleSpinBox::valueChanged), to, [to](double v) {
            if (!nearlyEqual(v, to->value()))
                blockedSet(to, [&] { to->setValue(v); });
        });
    };
    mirror(m_speed, speedSet);
    mirror(speedSet, m_speed);
    speedSet->setValue(m_speed->value());

    const auto box = [this](const char *name) { return findChild<QDoubleSpinBox *>(QLatin1String(name)); };
    const auto lbl = [this](const char *name) { return findChild<QLabel *>(QLatin1String(name)); };
    // The fields are slider, two limit labels, target box, lower and upper range boxes, the
    // zero-based flag and the page. These entries must be complete before bindSlider runs, as it
    // uses their pointers at once.
    m_bindings[0] = {findChild<AxisLeadScrewSlider *>(QStringLiteral("sliderAbsPos")), lbl("labelSliderMin"),
                     lbl("labelSliderMax"), box("doubleSpinBoxTagPos"), box("doubleSpinBoxAbsRangeMin"),
                     box("doubleSpinBoxAbsRangeMax"), false, this};
    m_bindings[1] = {findChild<AxisLeadScrewSlider *>(QStringLiteral("sliderRefPos")), lbl("labelRefSliderMin"),
                     lbl("labelRefSliderMax"), box("doubleSpinBoxTargetDis"), box("doubleSpinBoxRefRangeMin"),
                     box("doubleSpinBoxRefRangeMax"), false, this};
    // Speed has no lower range box; with the zero-based flag its scale starts at 0.
    m_bindings[2] = {findChild<QSlider *>(QStringLiteral("sliderSpeed")), lbl("labelSpeedSliderMin"),
                     lbl("labelSpeedSliderMax"), speedSet, nullptr, box("doubleSpinBoxSpeedRangeMax"), true, this};
    for (SliderBinding &binding : m_bindings)
        bindSlider(binding);

    connect(m_autoScroll, &QCheckBox::toggled, this, [this](bool on) {
        if (m_plot)
            m_plot->setAutoRange(on);
    });
    connect(findChild<QPushButton *>(QStringLiteral("pushButtonClearPosCurve")), &QPushButton::clicked, this, [this] {
        if (!m_plot)
            return;
        // A declined clear keeps the curve going: a reset would plot the next
        // samples from 0 over it and clear it unasked at the next start.
        if (m_plot->clearHistory(true))
            resetCurveState();
    });
    // Without a pulse form or a unit the page falls back to pulses and hz. This has to follow the
    // binding setup, because setUnit refreshes the sliders.
    setUnit(m_pulseForm && !m_pulseForm->unitText().isEmpty() ? m_pulseForm->unitText() : QStringLiteral("hz"));
    m_modeIndex = m_mode->currentIndex();
    connect(m_link, &HSPulseDebug::sigMonitorDisconnected, this, [this] {
        // m_link already reports that it is not monitoring here, so a held jog is stopped through
        // sendStopOnce, which does not ask for monitoring. The running flag is cleared because no
        // further status will correct it.
        releaseHeldJog();
        m_running = false;
        updateEnabledState();
        emit sigMonitorLinkChanged(false);
    });

    // Connected after the list is filled and m_modeIndex is set, so building the page does not run
    // the mode handler.
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &HSPulseDebugForm::on_comboBoxMode_currentIndexChanged);
    connect(m_start, &QPushButton::clicked, this, &HSPulseDebugForm::on_pushButtonStart_clicked);
    connect(m_stop, &QPushButton::clicked, this, &HSPulseDebugForm::on_pushButtonStop_clicked);
    connect(m_goHome, &QPushButton::clicked, this, &HSPulseDebugForm::on_pushButtonGoHome_clicked);
    connect(m_jogLeft, &QPushButton::pressed, this, &HSPulseDebugForm::on_pushButtonJogLeft_pressed);
    connect(m_jogLeft, &QPushButton::released, this, &HSPulseDebugForm::on_pushButtonJogLeft_released);
    connect(m_jogRight, &QPushButton::pressed, this, &HSPulseDebugForm::on_pushButtonJogRight_pressed);
    connect(m_jogRight, &QPushButton::released, this, &HSPulseDebugForm::on_pushButtonJogRight_released);
    connect(m_interval, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &HSPulseDebugForm::on_spinBoxSampleInterval_valueChanged);
    updateModeUi();
    updateEnabledState();
}

HSPulseDebugForm::~HSPulseDebugForm()
{
    // The jog is stopped while the link object still exists: m_link is a child and is deleted
    // later by the QObject base. stopMonitor is used instead of stopAxisDebug, which could open
    // message boxes during destruction.
    releaseHeldJog();
    m_link->stopMonitor();
}

// Creates the widgets and layouts, from the command row down to the parameter pages. Unit labels
// and limit labels start empty and are filled later by setUnit and the bindings. Apart from the
// two pick buttons, signals are connected in the constructor, so setting start values here
// triggers no handler.
void HSPulseDebugForm::buildUi()
{
    setObjectName(QStringLiteral("HSPulseDebugForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(800, 720);
    setMinimumSize(800, 720);
    setMaximumWidth(800);
    auto *main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("mainVerticalLayout"));
    main->setSpacing(2);
    main->setContentsMargins(8, 2, 8, 2);
    main->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *content = new QVBoxLayout;
    content->setObjectName(QStringLiteral("contentVerticalLayout"));
    content->setSpacing(4);
    content->setContentsMargins(0, 0, 0, 0);
    main->addLayout(content);

    // Command row.
    m_commandGroup = new QGroupBox(tr("Command"), this);
    m_commandGroup->setObjectName(QStringLiteral("groupBox"));
    auto *command = new QHBoxLayout(m_commandGroup);
    command->setObjectName(QStringLiteral("commandHorizontalLayout"));
    command->setSpacing(8);
    command->addWidget(label(tr("Mode:"), "label_7", m_commandGroup));
    m_mode = named<QComboBox>("comboBoxMode", m_commandGroup);
    m_mode->setFixedWidth(120);
    command->addWidget(m_mode);
    command->addWidget(label(tr("Speed:"), "label_Speed", m_commandGroup));
    m_speed = named<QDoubleSpinBox>("doubleSpinBoxSpeed", m_commandGroup);
    m_speed->setFixedWidth(80);
    command->addWidget(m_speed);
    command->addWidget(label(QString(), "label_Speed_unit", m_commandGroup));
    command->addSpacing(16);
    m_start = button(tr("Start"), "pushButtonStart", m_commandGroup, 72);
    m_stop = button(tr("Stop"), "pushButtonStop", m_commandGroup, 72);
    m_jogLeft = button(QStringLiteral("<<"), "pushButtonJogLeft", m_commandGroup, 72);
    m_jogRight = button(QStringLiteral(">>"), "pushButtonJogRight", m_commandGroup, 72);
    m_goHome = button(tr("Go Home"), "pushButtonGoHome", m_commandGroup, 80);
    for (QPushButton *b : {m_start, m_stop, m_jogLeft, m_jogRight, m_goHome})
        command->addWidget(b);
    command->addStretch(1);
    content->addWidget(m_commandGroup);

    // Status row.
    m_statusGroup = new QGroupBox(tr("Status"), this);
    m_statusGroup->setObjectName(QStringLiteral("groupBox_2"));
    auto *status = new QHBoxLayout(m_statusGroup);
    status->setObjectName(QStringLiteral("statusHorizontalLayout"));
    status->setSpacing(8);
    auto *values = new QGridLayout;
    values->setObjectName(QStringLiteral("gridLayout_2"));
    values->setSpacing(4);
    // Adds one read-only value row: caption in column 0, value in 1, unit in 2. Column 3 is left
    // for the pick button of the same row.
    const auto valueRow = [&](int row, const QString &caption, const char *captionName, const char *editName,
                              const char *unitName) {
        QLabel *c = label(caption, captionName, m_statusGroup);
        c->setMinimumWidth(48);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *edit = named<QLineEdit>(editName, m_statusGroup);
        edit->setFixedSize(88, 22);
        edit->setReadOnly(true);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight);
        edit->setStyleSheet(QLatin1String(kLineEditStyle));
        values->addWidget(c, row, 0);
        values->addWidget(edit, row, 1);
        values->addWidget(label(QString(), unitName, m_statusGroup), row, 2);
        return edit;
    };
    m_curPos = valueRow(0, tr("Pos"), "label_9", "lineEditCurPos", "label_pos_staus_unit");
    m_curSpeed = valueRow(1, tr("Speed"), "label_10", "lineEditCurSpeed", "label_speed_staus_unit");
    // The row also chooses the object name: 0 is the position, anything else the speed.
    const auto pickButton = [&](int row, const QString &tip, void (HSPulseDebugForm::*slot)()) {
        auto *b = new QToolButton(m_statusGroup);
        b->setIcon(QIcon(QStringLiteral(":/ambrel/images/SET_VAR.png")));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(20, 20);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(tip);
        b->setObjectName(row == 0 ? QStringLiteral("toolButtonSetPosToUserVar") : QStringLiteral("toolButtonSetSpeedToUserVar"));
        values->addWidget(b, row, 3);
        connect(b, &QToolButton::clicked, this, slot);
    };
    pickButton(0, tr("Set current position to user variable Init Value"), &HSPulseDebugForm::onSetPosToUserVarClicked);
    pickButton(1, tr("Set current speed to user variable Init Value"), &HSPulseDebugForm::onSetSpeedToUserVarClicked);
    status->addLayout(values);
    status->setAlignment(values, Qt::AlignVCenter);
    auto *lamps = new QGridLayout;
    lamps->setObjectName(QStringLiteral("gridLayout_5"));
    lamps->setSpacing(4);
    for (int i = 0; i < 6; ++i) {
        m_lamps[i] = label(QString(), kLamps[i].lamp, m_statusGroup);
        m_lamps[i]->setFixedSize(20, 20);
        m_lamps[i]->setScaledContents(true);
        // Two lamps share a row, each followed by its caption. Lamp 3 goes to row 1, column 2, and
        // its caption to column 3.
        lamps->addWidget(m_lamps[i], i / 2, (i % 2) * 2);
        lamps->addWidget(label(tr(kLamps[i].captionText), kLamps[i].caption, m_statusGroup), i / 2, (i % 2) * 2 + 1);
    }
    status->addLayout(lamps);
    status->setAlignment(lamps, Qt::AlignVCenter);
    auto *infoGroup = new QGroupBox(tr("Info"), m_statusGroup);
    infoGroup->setObjectName(QStringLiteral("groupBoxInfo"));
    infoGroup->setFixedHeight(80);
    auto *infoLayout = new QVBoxLayout(infoGroup);
    m_info = named<QPlainTextEdit>("plainTextEdit", infoGroup);
    m_info->setReadOnly(true);
    m_info->setFrameShape(QFrame::NoFrame);
    m_info->setFixedHeight(44);
    m_info->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    infoLayout->addWidget(m_info);
    status->addWidget(infoGroup, 1, Qt::AlignVCenter);
    content->addWidget(m_statusGroup);

    // Curve.
    auto *curveGroup = new QGroupBox(tr("Realtime Curve"), this);
    curveGroup->setObjectName(QStringLiteral("groupBoxCurve"));
    auto *curve = new QVBoxLayout(curveGroup);
    curve->setObjectName(QStringLiteral("curveVerticalLayout"));
    auto *toolbar = new QHBoxLayout;
    toolbar->setObjectName(QStringLiteral("curveToolbarLayout"));
    m_autoScroll = named<QCheckBox>("checkBoxAutoScrollPos", curveGroup);
    m_autoScroll->setText(tr("Auto scroll"));
    m_autoScroll->setChecked(true);
    m_pause = named<QCheckBox>("checkBoxPausePosCurve", curveGroup);
    m_pause->setText(tr("Pause"));
    toolbar->addWidget(m_autoScroll);
    toolbar->addWidget(m_pause);
    toolbar->addStretch();
    toolbar->addWidget(label(tr("Interval:"), "labelSampleInterval", curveGroup));
    m_interval = named<QSpinBox>("spinBoxSampleInterval", curveGroup);
    // The range is widened before the value is set, since a spin box stops at 99 by default. The
    // lower bound of 1 keeps the interval sent to the PLC above zero.
    m_interval->setRange(1, 1000000);
    m_interval->setValue(100);
    m_interval->setSuffix(QStringLiteral(" ms"));
    m_interval->setMinimumWidth(80);
    toolbar->addWidget(m_interval);
    toolbar->addWidget(button(tr("Clear"), "pushButtonClearPosCurve", curveGroup, 0));
    curve->addLayout(toolbar);
    m_plot = named<MultiCurvesPlot>("plotPositionCurve", curveGroup);
    m_plot->setMinimumHeight(280);
    curve->addWidget(m_plot, 1);
    content->addWidget(curveGroup, 1);

    // Parameter pages.
    m_sliderGroup = new QGroupBox(tr("Parameter Setting"), this);
    m_sliderGroup->setObjectName(QStringLiteral("groupBoxSliderControl"));
    auto *sliderLayout = new QVBoxLayout(m_sliderGroup);
    // The pages must be added in the order absolute, relative, speed, because updateModeUi uses
    // the mode number 0 to 2 as the page index.
    m_sliderPages = named<QStackedWidget>("stackedSliderPages", m_sliderGroup);
    sliderLayout->addWidget(m_sliderPages);
    const auto limitLabel = [](const char *name, QWidget *page, int width) {
        QLabel *l = label(QString(), name, page);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(width);
        return l;
    };
    // Builds the absolute and relative pages from one pattern. The prefix becomes part of the
    // object names: "Abs" gives "doubleSpinBoxAbsRangeMin" and "label_AbsRangeUnit", the names the
    // constructor and setUnit search for.
    const auto positionPage = [&](const char *pageName, const char *prefix, const QString &targetCaption,
                                  const char *targetName, const char *targetUnit, double min, double max,
                                  const char *minLabel, const char *sliderName, const char *maxLabel) {
        auto *page = named<QWidget>(pageName, m_sliderPages);
        auto *grid = new QGridLayout(page);
        const QByteArray p(prefix);
        grid->addWidget(label(tr("Range:"), ("label_" + p + "Range").constData(), page), 0, 0);
        grid->addWidget(doubleBox(("doubleSpinBox" + p + "RangeMin").constData(), page, -9999999, 9999999, min), 0, 1);
        grid->addWidget(label(QStringLiteral("~"), ("label_" + p + "RangeSep").constData(), page), 0, 2);
        // The range boxes accept far more than the defaults passed in, so the user can widen the
        // slider's span.
        grid->addWidget(doubleBox(("doubleSpinBox" + p + "RangeMax").constData(), page, -9999999, 9999999, max), 0, 3);
        grid->addWidget(label(QString(), ("label_" + p + "RangeUnit").constData(), page), 0, 4);
        grid->addWidget(label(targetCaption, ("label_" + p + "TargetPos").constData(), page), 1, 0);
        grid->addWidget(doubleBox(targetName, page, -9999999, 9999999, 0), 1, 1);
        grid->addWidget(label(QString(), targetUnit, page), 1, 2);
        auto *row = new QHBoxLayout;
        row->addWidget(limitLabel(minLabel, page, 56));
        auto *slider = named<AxisLeadScrewSlider>(sliderName, page);
        slider->setMinimumSize(0, 36);
        row->addWidget(slider, 1);
        row->addWidget(limitLabel(maxLabel, page, 64));
        grid->addLayout(row, 2, 0, 1, 5);
        m_sliderPages->addWidget(page);
    };
    positionPage("pageAbsPos", "Abs", tr("Target:"), "doubleSpinBoxTagPos", "label_AbsTargetPosUnit", 0, 100000,
                 "labelSliderMin", "sliderAbsPos", "labelSliderMax");
    positionPage("pageRefPos", "Ref", tr("Distance:"), "doubleSpinBoxTargetDis", "label_RefTargetPosUnit", -10000, 10000,
                 "labelRefSliderMin", "sliderRefPos", "labelRefSliderMax");
    auto *speedPage = named<QWidget>("pageSpeed", m_sliderPages);
    auto *grid = new QGridLayout(speedPage);
    grid->addWidget(label(tr("Max:"), "label_SpeedRange", speedPage), 0, 0);
    grid->addWidget(doubleBox("doubleSpinBoxSpeedRangeMax", speedPage, 0.1, 9999999, 100000), 0, 1);
    grid->addWidget(label(QString(), "label_SpeedRangeUnit", speedPage), 0, 2);
    grid->addWidget(label(tr("Direction:"), "label_SpeedDirection", speedPage), 0, 3);
    m_directionSlider = named<QComboBox>("comboBoxDirectionSlider", speedPage);
    grid->addWidget(m_directionSlider, 0, 4);
    grid->addWidget(label(tr("Speed:"), "label_SpeedTarget", speedPage), 1, 0);
    // Created without a range; the constructor sets it before the box receives a value.
    grid->addWidget(named<QDoubleSpinBox>("doubleSpinBoxSpeedSet", speedPage), 1, 1);
    grid->addWidget(label(QString(), "label_SpeedTargetUnit", speedPage), 1, 2);
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(limitLabel("labelSpeedSliderMin", speedPage, 56));
    auto *speedSlider = named<QSlider>("sliderSpeed", speedPage);
    speedSlider->setOrientation(Qt::Horizontal);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedRow->addWidget(speedSlider, 1);
    speedRow->addWidget(limitLabel("labelSpeedSliderMax", speedPage, 64));
    grid->addLayout(speedRow, 2, 0, 1, 5);
    m_sliderPages->addWidget(speedPage);
    m_sliderPages->setCurrentIndex(0);
    content->addWidget(m_sliderGroup, 0);

    // This box is in no layout and stays hidden. It mirrors the visible direction box and is saved
    // and loaded under its own name.
    m_direction = named<QComboBox>("comboBoxDirection", this);
    m_direction->hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// ---- units, curves, sliders -----------------------------------------------

void HSPulseDebugForm::setUnit(const QString &unit)
{
    // An empty unit or "hz" in any letter case means pulses and hz; any other text means mm and
    // mm/s. "Hz" therefore labels positions "pulse", and "mm" labels speeds "mm/s".
    const bool pulses = unit.isEmpty() || unit.compare(QLatin1String("hz"), Qt::CaseInsensitive) == 0;
    const QString position = pulses ? QStringLiteral("pulse") : QStringLiteral("mm");
    const QString speed = pulses ? QStringLiteral("hz") : QStringLiteral("mm/s");
    const auto setText = [this](const char *name, const QString &text) {
        // A name that finds no label is passed over without notice, so a renamed label simply
        // keeps its old text.
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            l->setText(text);
    };
    setText("label_Speed_unit", QStringLiteral("(%1)").arg(speed));
    setText("label_speed_staus_unit", QStringLiteral("(%1)").arg(speed));
    setText("label_pos_staus_unit", QStringLiteral("(%1)").arg(position));
    for (const char *name : {"label_AbsRangeUnit", "label_AbsTargetPosUnit", "label_RefRangeUnit", "label_RefTargetPosUnit"})
        setText(name, position);
    setText("label_SpeedRangeUnit", speed);
    setText("label_SpeedTargetUnit", speed);
    for (const char *name : {"doubleSpinBoxSpeed", "doubleSpinBoxSpeedSet", "doubleSpinBoxTagPos", "doubleSpinBoxTargetDis",
                             "doubleSpinBoxAbsRangeMin", "doubleSpinBoxAbsRangeMax", "doubleSpinBoxRefRangeMin",
                             "doubleSpinBoxRefRangeMax", "doubleSpinBoxSpeedRangeMax"}) {
        if (auto *box = findChild<QDoubleSpinBox *>(QLatin1String(name))) {
            // Two decimals are set for both unit kinds. Values in these boxes are rounded to
            // hundredths, and the arrows step by the smallest amount shown.
            box->setDecimals(2);
            box->setSingleStep(0.01);
        }
    }
    for (SliderBinding &binding : m_bindings) {
        // Bindings without a slider are skipped, as refresh uses its widgets unchecked.
        if (binding.slider)
            binding.refresh();
    }
    if (m_plot) {
        const QString left = tr("Position (%1)").arg(position);
        const QString right = tr("Speed (%1)").arg(speed);
        m_plot->yAxis->setLabel(left);
        m_plot->yAxis2->setLabel(right);
        m_plot->setCurveName(0, left);
        m_plot->setCurveName(1, right);
        m_plot->replot();
    }
}

// Fixes what the curve numbers mean: 0 is the position on the left axis, 1 the speed on the right.
// onMonitorData appends by these numbers. The time axis is numeric in seconds, matching
// m_curveTime, and setUnit later replaces the pulse and hz names.
void HSPulseDebugForm::setupCurves()
{
    m_plot->setRightAxisEnabled(true);
    m_plot->setCurveOnRightAxis(0, false);
    m_plot->setCurveOnRightAxis(1, true);
    m_plot->setNumericTimeAxis(QObject::tr("Time (s)"));
    m_plot->yAxis->setLabel(QObject::tr("Position (pulse)"));
    m_plot->yAxis2->setLabel(QObject::tr("Speed (hz)"));
    m_plot->setCurveName(0, QObject::tr("Position (pulse)"));
    m_plot->setCurveName(1, QObject::tr("Speed (hz)"));
    m_plot->showCurves({0, 1});
    m_plot->setAutoRange(true);
    if (QCPAxisRect *rect = m_plot->axisRect())
        rect->setMinimumMargins(QMargins(52, 8, 52, 28));
    m_plot->xAxis->setTickLabelPadding(2);
    m_plot->xAxis->setLabelPadding(1);
    m_plot->xAxis->setPadding(2);
}

// The value at the slider's left end: 0 for a zero-based binding or one without a lower box,
// otherwise what that box holds.
double HSPulseDebugForm::SliderBinding::minimum() const
{
    return zeroBased || !rangeMin ? 0.0 : rangeMin->value();
}

// Ties a slider, its target box and its range boxes together. The slider counts tenths above the
// minimum. With a range of -10000 to 10000, a target of 2.5 is step 100025, and that step gives
// 2.5 back.
void HSPulseDebugForm::bindSlider(SliderBinding &binding)
{
    // The lambdas keep this pointer, so the binding must stay at its address as long as the
    // widgets live; passing a temporary would leave them dangling.
    SliderBinding *b = &binding;
    // A range is applied once its entry ends: applied at each key, a half-typed bound would move the
    // other bound and rewrite the very field being typed into.
    b->rangeMax->setKeyboardTracking(false);
    if (b->rangeMin)
        b->rangeMin->setKeyboardTracking(false);
    if (b->rangeMin)
        connect(b->rangeMin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [b] { b->refresh(); });
    connect(b->rangeMax, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [b] { b->refresh(); });
    connect(b->slider, &QAbstractSlider::valueChanged, this, [b](int v) {
        blockedSet(b->target, [&] { b->target->setValue(v / 10.0 + b->minimum()); });
    });
    connect(b->target, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [b](double t) {
        // Truncating loses hundredths on the slider alone: 2.57 also lands on step 100025. Since
        // the slider's signals are blocked, that step is not written back and the target keeps
        // 2.57.
        blockedSet(b->slider, [&] { b->slider->setValue(int(std::trunc((t - b->minimum()) * 10))); });
        b->slider->update();
    });
    b->refresh();
}

void HSPulseDebugForm::SliderBinding::refresh()
{
    const double min = minimum();
    // The upper bound gives way: a minimum of 500 against a maximum of 200 makes the maximum 501.
    // std::clamp below needs ordered bounds. The maximum is read again afterwards, because the box
    // may have limited the new value.
    if (min >= rangeMax->value())
        blockedSet(rangeMax, [&] { rangeMax->setValue(min + 1); });
    const double max = rangeMax->value();
    const int decimals = page ? page->m_limitDecimals : 2;
    minLabel->setText(QString::number(min, 'f', decimals));
    maxLabel->setText(QString::number(max, 'f', decimals));
    // Narrowing the range can itself move the value, so signals are blocked around the range
    // change as well as around the assignment.
    blockedSet(target, [&] {
        target->setRange(min, max);
        const double clamped = std::clamp(target->value(), min, max);
        if (!nearlyEqual(clamped, target->value()))
            target->setValue(clamped);
    });
    blockedSet(slider, [&] {
        // 0 to 100000 gives 1000000 steps and a tick every 100000. Equal bounds would give 0, so
        // at least one step is kept, and the tick interval is held at 1 or more too.
        const int n = std::max(int(std::trunc((max - min) * 10)), 1);
        slider->setRange(0, n);
        // Tick marks exist on QSlider, not on the lead screw slider, so the cast fails for the two
        // position pages and they skip this.
        if (auto *ticks = qobject_cast<QSlider *>(slider))
            ticks->setTickInterval(std::max(n / 10, 1));
        // The step is derived again from the target, because the same target sits at another step
        // once the minimum has moved.
        slider->setValue(int(std::trunc((target->value() - min) * 10)));
    });
    slider->update();
}

void HSPulseDebugForm::fitToHeight(int height)
{
    // The width stays at 800 and the height never drops below 720: 600 becomes 720, 900 stays 900.
    setFixedSize(800, std::max(height, 720));
    updateGeometry();
}

// ---- modes and enabling ---------------------------------------------------

int HSPulseDebugForm::currentMode() const
{
    // Data outside 0 to 2 is treated as jog. With no item selected the data converts to 0, which
    // means absolute positioning.
    const int data = m_mode->currentData().toInt();
    return data >= 0 && data <= 2 ? data : 3;
}

// Shows what the chosen mode needs. Jogging swaps Start and Stop for the two jog buttons and hides
// the parameter pages. Speed mode hides the speed box in the command row, since its page has its
// own.
void HSPulseDebugForm::updateModeUi()
{
    const int mode = currentMode();
    const bool jog = mode == 3;
    m_jogLeft->setVisible(jog);
    m_jogRight->setVisible(jog);
    m_start->setVisible(!jog);
    m_stop->setVisible(!jog);
    m_sliderGroup->setVisible(!jog);
    // Jog has no page, so the index is changed for modes 0 to 2 alone.
    if (!jog)
        m_sliderPages->setCurrentIndex(mode);
    for (const char *name : {"doubleSpinBoxSpeed", "label_Speed", "label_Speed_unit"}) {
        if (auto *w = findChild<QWidget *>(QLatin1String(name)))
            w->setVisible(mode != 2);
    }
    // 16777215 is Qt's largest widget size, so it removes the cap set for jogging and lets the
    // group grow again.
    m_commandGroup->setMaximumHeight(jog ? 72 : 16777215);
    m_statusGroup->setMaximumHeight(jog ? 108 : 16777215);
    m_commandGroup->updateGeometry();
    m_statusGroup->updateGeometry();
    updateEnabledState();
}

// Locks inputs that would alter or start a motion while one is running, and enables Stop for just
// that time. It must be called after each change of m_running, as nothing else watches the flag.
void HSPulseDebugForm::updateEnabledState()
{
    const bool idle = !m_running;
    for (QWidget *w : std::initializer_list<QWidget *>{m_mode, m_speed, m_direction, m_directionSlider, m_start, m_goHome,
                                                       m_sliderGroup})
        w->setEnabled(idle);
    m_stop->setEnabled(m_running);
    // The jog buttons stay enabled while running: jogPressed sets m_running with the button still
    // held, and the release of that button sends the stop.
    m_jogLeft->setEnabled(true);
    m_jogRight->setEnabled(true);
    m_interval->setEnabled(true);
}

void HSPulseDebugForm::on_comboBoxMode_currentIndexChanged(int index)
{
    // Putting the old index back below calls this slot again; the guard makes that inner call
    // return at once.
    if (m_modeGuard)
        return;
    if (!m_running) {
        // Remembers the last accepted mode, the one a refused change goes back to.
        m_modeIndex = index;
        updateModeUi();
        return;
    }
    m_modeGuard = true;
    m_mode->setCurrentIndex(m_modeIndex);
    m_modeGuard = false;
    ModernMessageBox::information(this, tr("Warning"), tr("The axis is running."));
}

void HSPulseDebugForm::setLamp(QLabel *lamp, bool on, bool fault)
{
    // An unlit lamp is gray whether or not it reports a fault. The path is also kept as a
    // property, so the shown state can be read without comparing pixmaps.
    const QString picture = !on ? QStringLiteral(":/ambrel/images/gray.png")
                                : fault ? QStringLiteral(":/ambrel/images/red.png") : QStringLiteral(":/ambrel/images/gre.png");
    lamp->setPixmap(QPixmap(picture));
    lamp->setProperty("lampPicture", picture);
}

// ---- commands -------------------------------------------------------------

bool HSPulseDebugForm::warnIfAxisRunning()
{
    // True means the user has been told and the caller must give up.
    if (!m_running)
        return false;
    ModernMessageBox::information(this, tr("Warning"), tr("The axis is running."));
    return true;
}

void HSPulseDebugForm::showCommandFailure(int code, const QString &text)
{
    ModernMessageBox::warning(this, tr("Warning"), QStringLiteral("%1: %2").arg(text, PLCConnect::resultText(code)));
}

// Sends one command built from the widgets and reports whether the PLC accepted it. Failures are
// shown here, so callers need no message of their own; they just leave the state unchanged on
// false.
bool HSPulseDebugForm::sendControl(AxisDebugAction action, AxisDebugOperation operation)
{
    if (!m_link->isMonitoring()) {
        ModernMessageBox::information(this, tr("Warning"), tr("Please connect before using control commands."));
        return false;
    }
    AxisDebugCommand command;
    command.action = action;
    command.operation = operation;
    // The default speed comes from the command row; speed mode replaces it with the box on its
    // page. Values narrow to float, so 1234567.89 goes out as 1234567.875.
    command.speed = float(m_speed->value());
    command.axisNumber = m_link->axisIndex() + 1;
    // Jog and home send no target, so their argument stays 0.
    if (operation == AxisDebugOperation::AbsolutePosition)
        command.argument = float(findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxTagPos"))->value());
    else if (operation == AxisDebugOperation::RelativePosition)
        command.argument = float(findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxTargetDis"))->value());
    else if (operation == AxisDebugOperation::Speed)
        command.speed = float(findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxSpeedSet"))->value());
    const int result = m_link->sendCommand(command);
    if (result == 0)
        return true;
    showCommandFailure(result, tr("Failed to send control command"));
    return false;
}

void HSPulseDebugForm::afterMotionStarted(bool resetCurve)
{
    // The curve is checked before the flag is set. onMonitorData resets it when the status bit
    // turns on, and with m_running already true it sees no change and does not repeat the check.
    if (resetCurve)
        resetCurveIfStale();
    // Set without waiting for the stream, so a second start is blocked at once. The next status
    // from the PLC overwrites it.
    m_running = true;
    updateEnabledState();
}

void HSPulseDebugForm::on_pushButtonStart_clicked()
{
    if (warnIfAxisRunning())
        return;
    // Start is hidden in jog mode, so the mode is 0 to 2 here and matches the operation value.
    if (sendControl(AxisDebugAction::Start, AxisDebugOperation(currentMode())))
        afterMotionStarted(true);
}

void HSPulseDebugForm::on_pushButtonGoHome_clicked()
{
    if (warnIfAxisRunning())
        return;
    if (sendControl(AxisDebugAction::Start, AxisDebugOperation::Home))
        afterMotionStarted(true);
}

void HSPulseDebugForm::on_pushButtonStop_clicked()
{
    // m_running is left as it is: the axis may need time to stop, and the status bit in the stream
    // reports when it has.
    if (m_running)
        sendControl(AxisDebugAction::Stop, AxisDebugOperation(currentMode()));
}

void HSPulseDebugForm::jogPressed(AxisDebugOperation operation)
{
    // The jog is remembered after the PLC has accepted it, so a refused start leaves nothing for
    // releaseHeldJog to stop.
    if (sendControl(AxisDebugAction::Start, operation)) {
        m_heldJog = int(operation);
        afterMotionStarted(true);
    }
}

void HSPulseDebugForm::jogReleased(AxisDebugOperation operation)
{
    // Cleared before sending. A failed stop opens a message box, which deactivates the window and
    // calls releaseHeldJog; it then finds nothing held and sends no second stop.
    m_heldJog = -1;
    sendControl(AxisDebugAction::Stop, operation);
}

void HSPulseDebugForm::on_pushButtonJogLeft_pressed()
{
    jogPressed(AxisDebugOperation::JogLeft);
}

void HSPulseDebugForm::on_pushButtonJogLeft_released()
{
    jogReleased(AxisDebugOperation::JogLeft);
}

void HSPulseDebugForm::on_pushButtonJogRight_pressed()
{
    jogPressed(AxisDebugOperation::JogRight);
}

void HSPulseDebugForm::on_pushButtonJogRight_released()
{
    jogReleased(AxisDebugOperation::JogRight);
}

// A jog only ends on its button's release; whatever takes the page away
// first stops the axis once, as far as the link still carries it.
void HSPulseDebugForm::releaseHeldJog()
{
    // -1 means that no jog is held; operation values are never negative. This makes repeated calls
    // harmless, for instance when deactivation is followed by hiding.
    if (m_heldJog < 0)
        return;
    // The action keeps its default, Stop. The held operation is sent back, so the stop names the
    // same direction as the start.
    AxisDebugCommand stop;
    stop.operation = AxisDebugOperation(m_heldJog);
    stop.speed = float(m_speed->value());
    stop.axisNumber = m_link->axisIndex() + 1;
    m_heldJog = -1;
    // Sent past the monitoring check and without a message box, since this also runs during
    // destruction and after the stream was lost.
    m_link->sendStopOnce(stop);
}

void HSPulseDebugForm::changeEvent(QEvent *event)
{
    HSPulseDebugPage::changeEvent(event);
    // When another window takes over, the button's release may never reach this page, so the jog
    // ends here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        releaseHeldJog();
}

void HSPulseDebugForm::hideEvent(QHideEvent *event)
{
    // A hidden page cannot receive the release either, so the stop goes out before the base class
    // handles the event.
    releaseHeldJog();
    HSPulseDebugPage::hideEvent(event);
}

void HSPulseDebugForm::sendSampleInterval()
{
    // Returning silently lets loadXml call this with no session open; startAxisDebug sends the
    // interval once monitoring runs.
    if (!m_link->isMonitoring())
        return;
    AxisDebugCommand command;
    command.action = AxisDebugAction::SetSampleInterval;
    command.operation = AxisDebugOperation(currentMode());
    command.axisNumber = m_link->axisIndex() + 1;
    // encode writes this integer in the place of the float argument for this action. Speed and
    // argument stay 0.
    command.intervalMs = m_interval->value();
    const int result = m_link->sendCommand(command);
    if (result != 0)
        showCommandFailure(result, tr("Failed to send sample interval"));
}

void HSPulseDebugForm::on_spinBoxSampleInterval_valueChanged(int)
{
    if (m_link->isMonitoring())
        sendSampleInterval();
}

// ---- monitoring -----------------------------------------------------------

qint64 HSPulseDebugForm::now() const
{
    // m_clock can replace the system clock as the time source, in milliseconds; the staleness
    // check depends on it.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// 1002 gives the code, its symbol and the description on a second line; 1022 has no description
// and gives code and symbol; a code outside the table, such as 42, gives "error: 42".
QString HSPulseDebugForm::axisErrorText(int code)
{
    for (const AxisError &error : kAxisErrors) {
        if (error.code != code)
            continue;
        if (error.description)
            return tr("error: %1 %2\n%3").arg(code).arg(QLatin1String(error.symbol), tr(error.description));
        return tr("error: %1 %2").arg(code).arg(QLatin1String(error.symbol));
    }
    return tr("error: %1").arg(code);
}

void HSPulseDebugForm::onMonitorData(const QByteArray &body)
{
    // A body is 2 bytes of error, 4 of status and 8 for each sample. 22 bytes carry two samples, 6
    // carry status alone, and 20 leave a remainder and are dropped whole.
    if (body.size() < 6 || (body.size() - 6) % 8 != 0)
        return;
    const auto *raw = reinterpret_cast<const uchar *>(body.constData());
    const quint16 error = qFromLittleEndian<quint16>(raw);
    const quint32 status = qFromLittleEndian<quint32>(raw + 2);
    const bool previous = m_running;
    // Bit 0 is the running state as the PLC sees it and overrides what the buttons assumed. The
    // same bit lights the first lamp.
    m_running = status & 1u;
    for (int i = 0; i < 6; ++i)
        setLamp(m_lamps[i], status & (1u << i), kLamps[i].fault);
    // A lasting error is logged once. The sequence 1002, 1002, 0, 1002 writes two lines, because
    // the 0 in between is remembered as well.
    if (error != 0 && error != m_lastErrorCode)
        m_info->appendPlainText(axisErrorText(error));
    m_lastErrorCode = error;
    // Catches a motion that began or ended without a click here, so buttons and curve follow the
    // axis itself.
    if (m_running != previous) {
        updateEnabledState();
        if (m_running)
            resetCurveIfStale();
    }
    const int samples = (body.size() - 6) / 8;
    // Pausing or standing still stops the curve but not the value boxes, which are updated for
    // each sample.
    const bool plotting = m_running && m_plot && !m_pause->isChecked();
    for (int i = 0; i < samples; ++i) {
        // Both values are signed 32-bit numbers. The first sample has its position at byte 6 and
        // speed at 10, the second at 14 and 18.
        const qint32 position = qFromLittleEndian<qint32>(raw + 6 + 8 * i);
        const qint32 speed = qFromLittleEndian<qint32>(raw + 10 + 8 * i);
        m_curPos->setText(QString::number(position));
        m_curSpeed->setText(QString::number(speed));
        if (!plotting)
            continue;
        // Curve time is counted, not measured: the first sample sits at 0 and each later one adds
        // the interval, so 100 ms gives 0, 0.1, 0.2. Samples that arrive together in one body are
        // still spread evenly.
        double x = 0.0;
        if (!m_firstSamplePlotted)
            m_firstSamplePlotted = true;
        else
            x = m_curveTime + std::max(m_interval->value(), 1) / 1000.0;
        m_curveTime = x;
        m_plot->appendSample(0, x, position, false);
        m_plot->appendSample(1, x, speed, false);
        // The arrival time serves resetCurveIfStale alone and does not place the sample on the
        // axis.
        m_lastSampleTime = now();
    }
    // One replot covers the samples of the body, and the queued refresh lets the widget update
    // wait for the event loop.
    if (samples > 0 && m_plot && !m_pause->isChecked())
        m_plot->replot(QCustomPlot::rpQueuedRefresh);
}

void HSPulseDebugForm::resetCurveState()
{
    // The curve data itself is not touched. The next sample starts at time 0, and a last sample
    // time of 0 makes the next start clear the plot.
    m_firstSamplePlotted = false;
    m_curveTime = 0.0;
    m_lastSampleTime = 0;
}

void HSPulseDebugForm::resetCurveIfStale()
{
    // A last sample 4 minutes old keeps the curve going, one 6 minutes old does not. 0 means
    // nothing has been plotted since the last reset and counts as stale.
    if (m_lastSampleTime > 0 && now() - m_lastSampleTime < CurveContinueMs)
        return;
    if (m_plot)
        m_plot->clearHistory(false);
    resetCurveState();
}

// ---- connect and disconnect -----------------------------------------------

bool axisConfigMatches(const QByteArray &hardText, int axisNumber, const QByteArray &block, const QString &unit,
                       bool *wellFormed)
{
    // Compares one axis in the PLC's hardware text with the parameter bytes and unit on screen. A
    // missing axis gives false, as a differing one does.
    QDomDocument document;
    const bool parsed = setBoundedDomContent(document, hardText);
    // Reported before the early return, so the caller can tell an unreadable file from a real
    // difference.
    if (wellFormed)
        *wellFormed = parsed;
    if (!parsed)
        return false;
    const QDomNodeList axes = document.elementsByTagName(QStringLiteral("Axis"));
    for (int i = 0; i < axes.size(); ++i) {
        const QDomElement axis = axes.at(i).toElement();
        bool ok = false;
        // The ok flag rejects an ID that is no number, which would otherwise read as 0.
        if (axis.attribute(QStringLiteral("ID")).toInt(&ok, 10) != axisNumber || !ok)
            continue;
        // A trailing comma would make an extra 0 byte: "01,02," would give three bytes instead of
        // two and never match the block.
        QString para = axis.attribute(QStringLiteral("Para"));
        if (para.endsWith(QLatin1Char(',')))
            para.chop(1);
        return hexListToBytes(para) == block && axis.attribute(QStringLiteral("Unit")) == unit;
    }
    return false;
}

bool HSPulseDebugForm::isMonitoring() const
{
    return m_link->isMonitoring();
}

// Returns 0 when the comparison could be made, and same then holds the answer. Other values mean
// no verdict: 2 without project, frame or link, 4 for text that does not parse, 1 or the link's
// code for a failed read. Callers must check the result before trusting same.
int HSPulseDebugForm::verifyConfigSync(bool &same)
{
    same = false;
    PLCConnect *target = m_link->link();
    if (!m_project || !m_pulseForm || !target)
        return 2;
    const QByteArray block = m_pulseForm->parameterBytes();
    const QString unit = m_pulseForm->unitText();
    QByteArray file;
    // The read is a callable that takes the digest, so the password helper can supply it. It runs
    // on the link's thread, directly when already there, since a blocking call to the same thread
    // would deadlock. The result stays 1 if the call cannot be delivered.
    const auto read = [target, &file](const QByteArray &digest) {
        int result = 1;
        const auto run = [&] { result = target->uploadFile(QStringLiteral("HARD"), file, digest); };
        if (QThread::currentThread() == target->thread())
            run();
        else
            QMetaObject::invokeMethod(target, run, Qt::BlockingQueuedConnection);
        return result;
    };
    const int result = execWithPasswordPrompt(read, m_project->readPasswordCache, ReadDeniedCode);
    // An empty file on the PLC is an answer, not a failure: same stays false and the user is
    // offered the download.
    if (result == PLCConnect::FileEmpty)
        return 0;
    if (result == -1)
        return 1;
    if (result != 0 && result != PLCConnect::FileNotModified)
        return result;
    bool wellFormed = true;
    same = axisConfigMatches(file, m_link->axisIndex() + 1, block, unit, &wellFormed);
    return wellFormed ? 0 : 4;
}

// Opens a debug session: save, compare with the PLC, offer a download, make sure the PLC is
// stopped, then subscribe. Each failed or declined step returns false before monitoring begins. A
// PLC stopped on the way is not set running again, neither here nor in stopAxisDebug.
bool HSPulseDebugForm::startAxisDebug()
{
    if (m_link->isMonitoring())
        return true;
    if (!m_project) {
        ModernMessageBox::warning(this, tr("Warning"), tr("Please connect to the PLC first."));
        return false;
    }
    // Comparing with the PLC needs the configuration as it is on screen.
    if (m_project->project && !m_project->project->saveProject()) {
        ModernMessageBox::warning(this, tr("Warning"), tr("The project could not be saved; axis debug was not started."));
        return false;
    }
    bool same = false;
    if (verifyConfigSync(same) != 0) {
        ModernMessageBox::critical(
            this, tr("Error"),
            tr("Could not verify configuration sync; the PLC may be starting. Please wait and try again."));
        return false;
    }
    if (!same) {
        const auto answer = ModernMessageBox::question(
            this, tr("Configuration Mismatch"),
            tr("The project configuration differs from the PLC. Download hardware configuration now?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Cancel ends the attempt, while No goes on with the differing configuration.
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            // The first pair of parentheses fetches the stored function, the second calls it.
            if (hardwareDownload())
                hardwareDownload()(m_project);
            else
                m_project->openDownloadDialog(2, true, false);
            // Waits half a second after the download before the PLC is asked for its state. The
            // local event loop keeps the window and queued calls working meanwhile.
            QEventLoop settle;
            QTimer::singleShot(500, &settle, &QEventLoop::quit);
            settle.exec();
        }
    }
    // Fetched after the download, so the state is read over the link that is current now.
    PLCConnect *target = m_link->link();
    int state = 0;
    if (PLC_Project::readRunState(state, target) != 0) {
        ModernMessageBox::warning(this, tr("Error"), tr("Read plc status failed!"));
        return false;
    }
    // State 1 is the running PLC; any other state goes on without a question.
    if (state == 1) {
        const auto answer =
            ModernMessageBox::question(this, tr("PLC is running"),
                                       tr("Axis debug requires the PLC to be stopped. Stop the PLC now?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return false;
        if (m_project->runControl(PlcPause, target) != RunControlResult::Ok) {
            ModernMessageBox::warning(this, tr("Stop PLC failed"), tr("Failed to stop the PLC."));
            return false;
        }
    }
    if (!m_link->startMonitor(this, [this](const QByteArray &body) { onMonitorData(body); })) {
        ModernMessageBox::warning(this, tr("Warning"), tr("Failed to start axis monitor."));
        return false;
    }
    // This has to follow startMonitor, because commands are refused until monitoring is on. A
    // failure here is shown but does not end the session.
    sendSampleInterval();
    // Clears the last sample time, so the first motion of the new session starts with an empty
    // curve.
    resetCurveState();
    emit sigMonitorLinkChanged(true);
    return true;
}

void HSPulseDebugForm::stopAxisDebug()
{
    if (!m_link->isMonitoring())
        return;
    // The stop below also covers a held jog. Forgetting it first keeps a failure message, which
    // takes the focus, from sending another stop.
    m_heldJog = -1;
    AxisDebugCommand stop;
    stop.operation = AxisDebugOperation(currentMode());
    stop.speed = float(m_speed->value());
    stop.axisNumber = m_link->axisIndex() + 1;
    // The stop must go out before the stream is closed, as sendCommand needs monitoring. If it
    // fails the user is told, and the session is closed all the same.
    const int result = m_link->sendCommand(stop);
    if (result != 0)
        showCommandFailure(result, tr("Failed to send stop command"));
    m_link->stopMonitor();
    m_running = false;
    resetCurveState();
    updateEnabledState();
    emit sigMonitorLinkChanged(false);
}

// ---- user variable picks --------------------------------------------------

void HSPulseDebugForm::pickUserVariables(int kind)
{
    if (!m_project) {
        ModernMessageBox::warning(this, tr("Warning"), tr("PLC project is null."));
        return;
    }
    // Kind 0 is the position, 1 the speed. saveXml and loadXml use the same numbers, so each list
    // returns to its own value.
    InitVarCheckList &picks = kind == 0 ? m_positionPicks : m_speedPicks;
    UserVarInitValuePickDialog dialog(m_project, (kind == 0 ? m_curPos : m_curSpeed)->text(), kind, picks, this);
    dialog.exec();
    // The dialog's return code is not looked at; the list it reports decides. Equal lists return
    // early, so opening and closing it does not count as a change to commit.
    const InitVarCheckList result = dialog.resultChecks();
    if (sameChecks(result, picks))
        return;
    picks = result;
    if (m_pulseForm)
        m_pulseForm->commitChange(false);
}

void HSPulseDebugForm::onSetPosToUserVarClicked()
{
    pickUserVariables(0);
}

void HSPulseDebugForm::onSetSpeedToUserVarClicked()
{
    pickUserVariables(1);
}

// ---- saving ---------------------------------------------------------------

void HSPulseDebugForm::saveXml(QDomDocument &document, QDomElement &pageElement)
{
    // Writes one element per widget, with its state in the "value" attribute, then the plot's own
    // state and the picked variables.
    for (const char *name : kSavedWidgets) {
        QWidget *widget = findChild<QWidget *>(QLatin1String(name));
        if (!widget)
            continue;
        QString text;
        // A combo box stores its item data rather than the row, so the value survives a reordered
        // list; rows without data store the index.
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            text = combo->currentData().isValid() ? combo->currentData().toString() : QString::number(combo->currentIndex());
        else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
            text = QString::number(box->value(), 'g', 15);
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            text = QString::number(spin->value());
        else if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
            text = QString::number(slider->value());
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            text = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (text.isEmpty())
            continue;
        QDomElement element = document.createElement(QLatin1String(name));
        element.setAttribute(QStringLiteral("value"), text);
        pageElement.appendChild(element);
    }
    m_plot->saveUiState(document, pageElement);
    writeInitVarChecks(document, pageElement, 0, m_positionPicks);
    writeInitVarChecks(document, pageElement, 1, m_speedPicks);
}

// Restores what saveXml wrote. A missing element leaves its widget unchanged, so pages saved with
// fewer settings still load.
void HSPulseDebugForm::loadXml(const QDomElement &pageElement)
{
    for (const char *name : kSavedWidgets) {
        QWidget *widget = findChild<QWidget *>(QLatin1String(name));
        const QDomElement element = pageElement.elementsByTagName(QLatin1String(name)).item(0).toElement();
        if (!widget || element.isNull())
            continue;
        const QString value = element.attribute(QStringLiteral("value"));
        // Handlers stay silent while values arrive one by one, since they would act on a
        // half-loaded page. What they would have done is made up for after the loop.
        const QSignalBlocker blocker(widget);
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // The number is looked up as item data first and taken as a row index if nothing
            // matches. An index outside the list is ignored and the selection stays.
            int index = combo->findData(value.toInt());
            if (index < 0)
                index = value.toInt();
            if (index >= 0 && index < combo->count())
                combo->setCurrentIndex(index);
        } else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget)) {
            box->setValue(value.toDouble());
        } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            spin->setValue(value.toInt());
        } else if (auto *slider = qobject_cast<QAbstractSlider *>(widget)) {
            slider->setValue(value.toInt());
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            check->setChecked(value.toInt() > 0);
        }
    }
    // The mode handler was blocked, so the accepted mode is recorded here; otherwise a refused
    // change would return to the mode from before loading.
    m_modeIndex = m_mode->currentIndex();
    updateModeUi();
    // Recomputes limits, labels and slider steps from the loaded boxes. For the speed slider this
    // replaces the step just read from the file.
    for (SliderBinding &binding : m_bindings)
        binding.refresh();
    m_plot->setAutoRange(m_autoScroll->isChecked());
    m_plot->loadUiState(pageElement);
    m_positionPicks = readInitVarChecks(pageElement, 0);
    m_speedPicks = readInitVarChecks(pageElement, 1);
    // The interval box was blocked as well, so an open session is told the loaded interval here.
    sendSampleInterval();
}
