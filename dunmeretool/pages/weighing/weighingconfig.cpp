/*
 * Edits and displays the settings of one weighing channel. Each button packs its fields into a
 * payload, and sendRequest puts the channel in front, emits the frame for the owning page to send
 * and locks the controls. The page passes replies to handleReply, which unlocks the controls and
 * picks the display or the log text by command. Values from the module overwrite the fields, and
 * the chosen unit reaches the labels only once the module has confirmed or reported it. Weight
 * calibration and calibration-free mode are two groups that exclude each other.
 */
#include "weighingconfig.h"

#include "WeighSerialLink.h"

#include <dunmeretool/shell/ToolState.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>


namespace {

// Starting value of the sensor's gravity field and the city value when no list entry is available.
constexpr double kStandardGravity = 9.80665;

// The object name is what connectSlotsByName matches against the slots, so it is behaviour and not
// just a label.
QPushButton *button(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QComboBox *combo(const char *name, const QStringList &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

// Decimals are set before the range because Qt rounds the limits to them. The lower limit is 0, so
// a negative value from the module is shown as 0.
QDoubleSpinBox *spin(const char *name, int decimals, double maximum, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(decimals);
    box->setRange(0, maximum);
    return box;
}

QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

QGroupBox *group(const char *name, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// Builds the widgets first, since the rest of the constructor and the slot connections work on
// them.
weighingconfig::weighingconfig(int channel_, modulebase *module_, QWidget *parent)
    : QWidget(parent), channel(channel_), module(module_)
{
    buildForm();
    for (QLineEdit *edit : {lineEdit_gross, lineEdit_tare, lineEdit_net})
        edit->setReadOnly(true);
    groupBox_freecali->setChecked(true);
    groupBox_cailb->setChecked(false);
    loadCityGravity();
    doubleSpinBox_g->setValue(kStandardGravity);
    // Connected after the form is filled, so adding the entries of comboBox_unit doesn't already
    // mark the unit as changed.
    QMetaObject::connectSlotsByName(this);
    setControlsEnabled(false);
}

// Creates the six groups and lays them out in two rows of three. Slots are found through the names
// given here, so a renamed widget silently loses its handler.
void weighingconfig::buildForm()
{
    setObjectName(QStringLiteral("weighingconfig"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1260, 665);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_5"));
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);

    QGroupBox *show = group("groupBox_showdata", tr("重量数据"), this);
    auto *showGrid = new QGridLayout(show);
    const auto weight = [show](const char *name) {
        auto *edit = new QLineEdit(show);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    lineEdit_gross = weight("lineEdit_gross");
    lineEdit_tare = weight("lineEdit_tare");
    lineEdit_net = weight("lineEdit_net");
    label_State = label(tr("稳定"), show, "label_State");
    label_State->setAlignment(Qt::AlignCenter);
    pushButton_set_tare = button("pushButton_set_tare", show);
    pushButton_set_tare->setText(tr("去皮"));
    pushButton_clr_tare = button("pushButton_clr_tare", show);
    pushButton_clr_tare->setText(tr("清皮"));
    showGrid->addWidget(label(tr("毛重:"), show), 0, 0);
    showGrid->addWidget(lineEdit_gross, 0, 1);
    showGrid->addWidget(label_State, 0, 2);
    showGrid->addWidget(label(tr("皮重:"), show), 1, 0);
    showGrid->addWidget(lineEdit_tare, 1, 1);
    showGrid->addWidget(pushButton_set_tare, 1, 2);
    showGrid->addWidget(label(tr("净重:"), show), 2, 0);
    showGrid->addWidget(lineEdit_net, 2, 1);
    showGrid->addWidget(pushButton_clr_tare, 2, 2);

    QGroupBox *settings = group("groupBox_zeroset", tr("设置"), this);
    auto *settingsGrid = new QGridLayout(settings);
    // The position in the list is the byte sent to the module, so entries must not be reordered:
    // "X8" travels as 2, "KG" as 1.
    comboBox_filter = combo("comboBox_filter", {"X0", "X4", "X8", "X16", "X32"}, settings);
    comboBox_unit = combo("comboBox_unit", {"G", "KG", "T"}, settings);
    doubleSpinBox = spin("doubleSpinBox", 1, 1000000, settings);
    label_18 = label(QStringLiteral("Kg"), settings, "label_18");
    pushButton_Set = button("pushButton_Set", settings);
    pushButton_Set->setText(tr("修改设置"));
    pushButton_zero = button("pushButton_zero", settings);
    pushButton_zero->setText(tr("立即清零"));
    pushButton_factoryReset = button("pushButton_factoryReset", settings);
    pushButton_factoryReset->setText(tr("恢复出厂设置"));
    settingsGrid->addWidget(label(tr("滤波系数设置"), settings), 0, 0);
    settingsGrid->addWidget(comboBox_filter, 0, 1);
    settingsGrid->addWidget(label(tr("显示单位："), settings), 1, 0);
    settingsGrid->addWidget(comboBox_unit, 1, 1);
    settingsGrid->addWidget(label(tr("稳定范围："), settings), 2, 0);
    settingsGrid->addWidget(doubleSpinBox, 2, 1);
    settingsGrid->addWidget(label_18, 2, 2);
    auto *settingButtons = new QHBoxLayout;
    for (QPushButton *b : {pushButton_Set, pushButton_zero, pushButton_factoryReset})
        settingButtons->addWidget(b);
    settingsGrid->addLayout(settingButtons, 3, 0, 1, 3);

    QGroupBox *params = group("groupBox_7", tr("参数设置"), this);
    auto *paramsGrid = new QGridLayout(params);
    // Here too the index is the value in the frame, in both directions, for all four boxes.
    comboBox_Enable = combo("comboBox_Enable", {tr("关闭"), tr("使能")}, params);
    comboBox_powerset = combo("comboBox_powerset", {tr("上电清零"), tr("重启模式"), tr("恢复设置"), tr("无效")}, params);
    comboBox_Mode = combo("comboBox_Mode", {tr("砝码标定"), tr("免标定")}, params);
    comboBox_DC = combo("comboBox_DC", {QStringLiteral("DC 5V"), QStringLiteral("DC 10V")}, params);
    doubleSpinBox_gain = spin("doubleSpinBox_gain", 2, 99.99, params);
    doubleSpinBox_gain->setValue(1);
    doubleSpinBox_offset = spin("doubleSpinBox_offset", 2, 99.99, params);
    pushButton_DownParm = button("pushButton_DownParm", params);
    pushButton_DownParm->setText(tr("下载保存参数"));
    const QList<QPair<QString, QWidget *>> paramRows{{tr("使能设置"), comboBox_Enable}, {tr("开机设置："), comboBox_powerset},
                                                     {tr("标定模式"), comboBox_Mode},   {tr("供电电源"), comboBox_DC},
                                                     {tr("增益"), doubleSpinBox_gain},  {tr("偏置："), doubleSpinBox_offset}};
    for (int row = 0; row < paramRows.size(); ++row) {
        paramsGrid->addWidget(label(paramRows.at(row).first, params), row, 0);
        paramsGrid->addWidget(paramRows.at(row).second, row, 1);
    }
    paramsGrid->addWidget(pushButton_DownParm, paramRows.size(), 1);

    groupBox_freecali = group("groupBox_freecali", tr("免标定标定"), this);
    groupBox_freecali->setCheckable(true);
    auto *freeGrid = new QGridLayout(groupBox_freecali);
    doubleSpinBox_cap = spin("doubleSpinBox_cap", 1, 1000000, groupBox_freecali);
    label_16 = label(QStringLiteral("Kg"), groupBox_freecali, "label_16");
    doubleSpinBox_sensitivity = spin("doubleSpinBox_sensitivity", 3, 10, groupBox_freecali);
    comboBox_city = combo("comboBox_city", {}, groupBox_freecali);
    // Five decimals are needed to keep 9.80665; with Qt's default of two it would become 9.81.
    doubleSpinBox_g = spin("doubleSpinBox_g", 5, 20, groupBox_freecali);
    doubleSpinBox_g->setSingleStep(0.00001);
    pushButton_free_cali = button("pushButton_free_cali", groupBox_freecali);
    pushButton_free_cali->setText(tr("免标定确定"));
    freeGrid->addWidget(label(tr("传感器容量:") + QStringLiteral("       "), groupBox_freecali), 0, 0);
    freeGrid->addWidget(doubleSpinBox_cap, 0, 1);
    freeGrid->addWidget(label_16, 0, 2);
    freeGrid->addWidget(label(tr("传感器灵敏度:"), groupBox_freecali), 1, 0);
    freeGrid->addWidget(doubleSpinBox_sensitivity, 1, 1);
    freeGrid->addWidget(label(QStringLiteral("mV/V"), groupBox_freecali), 1, 2);
    freeGrid->addWidget(label(tr("城市G值:"), groupBox_freecali), 2, 0);
    freeGrid->addWidget(comboBox_city, 2, 1);
    freeGrid->addWidget(label(tr("传感器校准G值:"), groupBox_freecali), 3, 0);
    freeGrid->addWidget(doubleSpinBox_g, 3, 1);
    freeGrid->addWidget(label(QStringLiteral("m/s²"), groupBox_freecali), 3, 2);
    freeGrid->addWidget(pushButton_free_cali, 4, 1);

    groupBox_cailb = group("groupBox_cailb", tr("砝码标定"), this);
    groupBox_cailb->setCheckable(true);
    auto *calibGrid = new QGridLayout(groupBox_cailb);
    pushButton_zerocorrection = button("pushButton_zerocorrection", groupBox_cailb);
    pushButton_zerocorrection->setText(tr("零点标定开始"));
    calibGrid->addWidget(pushButton_zerocorrection, 0, 1, 1, 2);
    static const char *const spinNames[] = {"doubleSpinBox_calib1", "doubleSpinBox_calib2", "doubleSpinBox_calib3",
                                            "doubleSpinBox_calib4"};
    // The double underscore in three of the names is deliberate to keep: the slots are spelled the
    // same way.
    static const char *const buttonNames[] = {"pushButton_calib1", "pushButton__calib2", "pushButton__calib3",
                                              "pushButton__calib4"};
    // The first point has no check box and can't be switched off, so calibChecks[0] stays null and
    // loops over the boxes start at 1.
    static const char *const checkNames[] = {nullptr, "checkBox_calib2", "checkBox_calib3", "checkBox_calib4"};
    for (int row = 0; row < 4; ++row) {
        calibChecks[row] = nullptr;
        if (row > 0) {
            calibChecks[row] = new QCheckBox(tr("使能"), groupBox_cailb);
            calibChecks[row]->setObjectName(QLatin1String(checkNames[row]));
            calibGrid->addWidget(calibChecks[row], row + 1, 0);
        }
        calibCaptions[row] = label(tr("标定%1:").arg(row + 1), groupBox_cailb);
        calibSpins[row] = spin(spinNames[row], 1, 1000000, groupBox_cailb);
        // Produces label_11 to label_14. The temporary byte array lives until the end of the
        // statement, long enough for label to copy the name.
        calibUnits[row] = label(QStringLiteral("Kg"), groupBox_cailb, QByteArray("label_1" + QByteArray::number(row + 1)).constData());
        calibButtons[row] = button(buttonNames[row], groupBox_cailb);
        calibButtons[row]->setText(tr("保存"));
        calibGrid->addWidget(calibCaptions[row], row + 1, 1);
        calibGrid->addWidget(calibSpins[row], row + 1, 2);
        calibGrid->addWidget(calibUnits[row], row + 1, 3);
        calibGrid->addWidget(calibButtons[row], row + 1, 4);
        if (row > 0) {
            // Points two to four start switched off, and only the box of point two can be ticked;
            // each later box waits for the one before it.
            setCalibRowEnabled(row, false);
            if (row > 1)
                calibChecks[row]->setEnabled(false);
        }
    }
    // A second pointer to the first save button, through which setControlsEnabled switches it
    // along with the fixed buttons.
    pushButton_calib1 = calibButtons[0];
    pushButton_end = button("pushButton_end", groupBox_cailb);
    pushButton_end->setText(tr("标定完成"));
    calibGrid->addWidget(pushButton_end, 5, 4);

    QGroupBox *info = group("groupBox_3", QString(), this);
    auto *infoLayout = new QVBoxLayout(info);
    auto *infoHead = new QHBoxLayout;
    infoHead->addWidget(label(tr("信息栏"), info));
    ClrinfoButton = button("ClrinfoButton", info);
    ClrinfoButton->setText(QStringLiteral("X"));
    ClrinfoButton->setMaximumSize(25, 20);
    infoHead->addStretch();
    infoHead->addWidget(ClrinfoButton);
    infoLayout->addLayout(infoHead);
    textBrowser = new QTextBrowser(info);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    infoLayout->addWidget(textBrowser);

    grid->addWidget(show, 0, 0);
    grid->addWidget(settings, 0, 1);
    grid->addWidget(params, 0, 2);
    grid->addWidget(groupBox_freecali, 1, 0);
    grid->addWidget(groupBox_cailb, 1, 1);
    grid->addWidget(info, 1, 2);
}

// Prints five decimals and trims the end: 9.80000 becomes "9.8", and 9.00000 first "9." and then
// "9".
QString weighingconfig::formatGravity(double value)
{
    QString text = QString::number(value, 'f', 5);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Fills the list with entries of the form "name:value" and keeps the value as item data. If the
// file can't be opened or parsed, or names no city, the standard gravity is the only entry.
void weighingconfig::loadCityGravity()
{
    comboBox_city->clear();
    QFile file(toolBaseDir() + QStringLiteral("/ModuleParameter/CityGravity.xml"));
    QDomDocument document;
    if (file.open(QIODevice::ReadOnly) && document.setContent(&file)) {
        const QDomNodeList cities = document.documentElement().elementsByTagName(QStringLiteral("City"));
        for (int i = 0; i < cities.size(); ++i) {
            const QDomElement city = cities.at(i).toElement();
            const QString name = city.attribute(QStringLiteral("name"));
            if (name.isEmpty())
                continue;
            const double g = city.attribute(QStringLiteral("g")).toDouble();
            // Stored in single precision, as it travels in the frames, so it can be compared with
            // a value read back. The colon also tells city entries from the bare values added by
            // selectCityGravity.
            comboBox_city->addItem(name + QLatin1Char(':') + formatGravity(g), float(g));
        }
    }
    if (comboBox_city->count() == 0)
        comboBox_city->addItem(tr("标准重力") + QStringLiteral(":9.80665"), float(kStandardGravity));
}

// Falls back to the standard gravity when nothing is selected, and to 0 when the entry's data
// isn't a number.
float weighingconfig::cityGravity() const
{
    if (comboBox_city->currentIndex() < 0)
        return float(kStandardGravity);
    bool ok = false;
    const float value = comboBox_city->currentData().toFloat(&ok);
    return ok ? value : 0.0f;
}

// Selects the entry for the module's value. An unknown value gets an entry of its own, which
// replaces the one from an earlier reply, so the list doesn't grow with each read.
void weighingconfig::selectCityGravity(float value)
{
    for (int i = 0; i < comboBox_city->count(); ++i)
        if (qAbs(comboBox_city->itemData(i).toFloat() - value) <= 0.00001f) {
            comboBox_city->setCurrentIndex(i);
            return;
        }
    // Runs backwards because removing an entry shifts those behind it. Text without a colon marks
    // a value added below, never a city.
    for (int i = comboBox_city->count() - 1; i >= 0; --i)
        if (!comboBox_city->itemText(i).contains(QLatin1Char(':')))
            comboBox_city->removeItem(i);
    comboBox_city->addItem(formatGravity(value), value);
    comboBox_city->setCurrentIndex(comboBox_city->count() - 1);
}

// All requests of the panel pass through here, so each carries the channel as its first payload
// byte and leaves the controls locked until a reply arrives.
void weighingconfig::sendRequest(quint8 command, const QByteArray &payload)
{
    QByteArray frame = WeighSerialLink::buildFrame(command, QByteArray(1, char(channel)) + payload);
    // The signal passes a reference to this local frame, so a receiver that keeps it must copy it,
    // as the page's queue does.
    emit weighSendMessage(frame);
    setControlsEnabled(false);
}

// The reply comes back under the same command, 0x01, and ends in showParameters.
void weighingconfig::requestParameters() { sendRequest(0x01); }

// Answered under 0x65 and shown by showCalibrationPoints.
void weighingconfig::requestCalibrationPoints() { sendRequest(0x65); }

// Locks or frees the controls that start a request, and the two calibration groups with everything
// inside them.
void weighingconfig::setControlsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             pushButton_clr_tare, pushButton_set_tare, pushButton_Set, pushButton_DownParm, pushButton_zerocorrection,
             pushButton_free_cali, pushButton_calib1, groupBox_freecali, groupBox_cailb, label_State, pushButton_zero,
             pushButton_factoryReset})
        w->setEnabled(enabled);
    // Locking includes the save buttons of points two to four. Freeing leaves them out, because
    // their state belongs to the check boxes and setCalibRowEnabled.
    if (!enabled)
        for (int row = 1; row < 4; ++row)
            calibButtons[row]->setEnabled(false);
}

void weighingconfig::log(const QString &text) { textBrowser->append(text); }

// Copies the unit to every label beside a weight field and removes the yellow mark. Called when
// the module has accepted the unit or reported it, not when the user picks one.
void weighingconfig::applyUnitText()
{
    comboBox_unit->setStyleSheet(QString());
    for (QLabel *unit : {label_18, calibUnits[0], calibUnits[1], calibUnits[2], calibUnits[3], label_16})
        unit->setText(comboBox_unit->currentText());
}

void weighingconfig::on_comboBox_unit_currentTextChanged(const QString &)
{
    // Yellow marks a unit that is chosen but not yet confirmed; the labels still show the previous
    // one.
    comboBox_unit->setStyleSheet(QStringLiteral("background-color: yellow;"));
}

void weighingconfig::on_pushButton_factoryReset_clicked()
{
    // Anything but Yes, including closing the box, sends nothing.
    if (QMessageBox::question(this, tr("确认恢复出厂设置"), tr("您确定要恢复出厂设置吗？这将清除所有当前配置。"),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        sendRequest(0x02);
}

// Setting and clearing the tare share command 0x10 and differ in the payload, 1 or 0, so their
// replies share one log text.
void weighingconfig::on_pushButton_set_tare_clicked() { sendRequest(0x10, QByteArray(1, '\1')); }

void weighingconfig::on_pushButton_clr_tare_clicked() { sendRequest(0x10, QByteArray(1, '\0')); }

// Six payload bytes: filter, unit and the stable range. X8, KG and 0.5 give 02 01 3F 00 00 00.
void weighingconfig::on_pushButton_Set_clicked()
{
    QByteArray payload;
    payload.append(char(comboBox_filter->currentIndex()));
    payload.append(char(comboBox_unit->currentIndex()));
    WeighSerialLink::appendFloat(payload, doubleSpinBox->value());
    sendRequest(0x20, payload);
}

void weighingconfig::on_pushButton_zero_clicked() { sendRequest(0x22); }

// Twenty payload bytes, four selections and four floats. The order is fixed by the frame, and
// showParameters reads the selections, gain and offset back in the same sequence.
void weighingconfig::on_pushButton_DownParm_clicked()
{
    QByteArray payload;
    for (QComboBox *box : {comboBox_Enable, comboBox_powerset, comboBox_Mode, comboBox_DC})
        payload.append(char(box->currentIndex()));
    WeighSerialLink::appendFloat(payload, doubleSpinBox_gain->value());
    WeighSerialLink::appendFloat(payload, doubleSpinBox_offset->value());
    WeighSerialLink::appendFloat(payload, cityGravity());
    WeighSerialLink::appendFloat(payload, doubleSpinBox_g->value());
    sendRequest(0x30, payload);
}

void weighingconfig::on_pushButton_zerocorrection_clicked() { sendRequest(0x40); }

// Sends capacity, sensitivity and the two gravity values as four floats, 16 bytes. The gravities
// are those that on_pushButton_DownParm_clicked sends too.
void weighingconfig::on_pushButton_free_cali_clicked()
{
    QByteArray payload;
    WeighSerialLink::appendFloat(payload, doubleSpinBox_cap->value());
    WeighSerialLink::appendFloat(payload, doubleSpinBox_sensitivity->value());
    WeighSerialLink::appendFloat(payload, cityGravity());
    WeighSerialLink::appendFloat(payload, doubleSpinBox_g->value());
    sendRequest(0x50, payload);
}

void weighingconfig::on_pushButton_calib1_clicked() { saveCalibPoint(0); }

void weighingconfig::on_pushButton__calib2_clicked() { saveCalibPoint(1); }

void weighingconfig::on_pushButton__calib3_clicked() { saveCalibPoint(2); }

void weighingconfig::on_pushButton__calib4_clicked() { saveCalibPoint(3); }

// The command carries the row: the third point, row 2, is saved with 0x62, and handleReply derives
// the point number from it again.
void weighingconfig::saveCalibPoint(int row)
{
    QByteArray payload;
    WeighSerialLink::appendFloat(payload, calibSpins[row]->value());
    sendRequest(quint8(0x60 + row), payload);
}

void weighingconfig::on_pushButton_end_clicked() { sendRequest(0x64); }

// Switches one row's caption, field, unit and save button together; the check box is left out
// because it has to stay usable while its row is off.
void weighingconfig::setCalibRowEnabled(int row, bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{calibCaptions[row], calibSpins[row], calibUnits[row], calibButtons[row]})
        w->setEnabled(enabled);
}

// Keeps the points contiguous: a row can only be ticked after the one before it, and unticking a
// row takes all later ones with it. With all three ticked, unticking row 1 switches off rows 2 and
// 3 as well.
void weighingconfig::calibRowSwitched(int row, bool on)
{
    setCalibRowEnabled(row, on);
    if (on) {
        // Row 3 is the last one and has no successor in the array.
        if (row < 3)
            calibChecks[row + 1]->setEnabled(true);
        return;
    }
    for (int later = row + 1; later < 4; ++later) {
        setCalibRowEnabled(later, false);
        calibChecks[later]->setEnabled(false);
        // Unticking fires stateChanged and enters this method again for the later row; that call
        // only repeats the switching off, so it ends by itself.
        calibChecks[later]->setChecked(false);
    }
}

void weighingconfig::on_checkBox_calib2_stateChanged(int state) { calibRowSwitched(1, state != Qt::Unchecked); }

void weighingconfig::on_checkBox_calib3_stateChanged(int state) { calibRowSwitched(2, state != Qt::Unchecked); }

void weighingconfig::on_checkBox_calib4_stateChanged(int state) { calibRowSwitched(3, state != Qt::Unchecked); }

// The clicked signal comes from the user alone, not from setChecked, so the two group handlers
// don't trigger each other and showParameters can set both freely.
void weighingconfig::on_groupBox_freecali_clicked(bool checked)
{
    if (checked)
        groupBox_cailb->setChecked(false);
}

void weighingconfig::on_groupBox_cailb_clicked(bool checked)
{
    if (checked)
        groupBox_freecali->setChecked(false);
}

// Takes the data without the channel byte. Replies of an unexpected size or with an unknown
// command change no values, though they still unlock the controls.
void weighingconfig::handleReply(int command, const QByteArray &data)
{
    // Any reply for this channel unlocks, a live weight included. It comes first so that
    // showLiveData and new requests can lock controls again afterwards.
    setControlsEnabled(true);
    // Acknowledgements are a single byte, nonzero for success; any other size logs nothing.
    const auto outcome = [&](const QString &success, const QString &failure) {
        if (data.size() == 1)
            log(data.at(0) != 0 ? success : failure);
    };
    switch (command) {
    case 0x00:
        if (data.size() >= 12)
            showLiveData(data);
        break;
    case 0x01:
        // Thirty bytes reach up to and including the sensitivity; the two gravity values behind it
        // are optional.
        if (data.size() >= 30)
            showParameters(data);
        break;
    case 0x02:
        if (data.size() != 1)
            break;
        // After a successful reset the fields still show the old settings, so both sets are read
        // again, which also locks the controls until the next reply.
        if (data.at(0) != 0) {
            requestParameters();
            requestCalibrationPoints();
            log(tr("恢复成功"));
        } else {
            log(tr("恢复失败"));
        }
        break;
    case 0x10:
        outcome(tr("去皮/清皮成功"), tr("去皮/清皮失败"));
        break;
    case 0x20:
        if (data.size() != 1)
            break;
        // The unit labels follow only on success; after a failure the yellow mark stays.
        if (data.at(0) != 0) {
            log(tr("设置成功"));
            applyUnitText();
        } else {
            log(tr("设置失败"));
        }
        break;
    case 0x22:
        outcome(tr("清零成功"), tr("清零失败"));
        break;
    case 0x30:
        outcome(tr("设置采用参数成功"), tr("设置采用参数失败"));
        break;
    case 0x40:
        outcome(tr("设置零点校准成功"), tr("设置零点校准失败"));
        break;
    case 0x50:
        outcome(tr("免标定标定成功"), tr("免标定标定 失败"));
        break;
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63: {
        // Turns the command back into the point shown to the user: 0x62 gives 3.
        const int point = command - 0x60 + 1;
        outcome(tr("保存标定%1 成功").arg(point), tr("保存标定%1 失败").arg(point));
        break;
    }
    case 0x64:
        outcome(tr("标定完成"), tr("标定失败"));
        break;
    case 0x65:
        // Four floats and the flag byte make 17.
        if (data.size() >= 17)
            showCalibrationPoints(data);
        break;
    default:
        break;
    }
}

// Expects gross weight at 0, net weight at 4 and a status word at 8, all with the high byte first.
void weighingconfig::showLiveData(const QByteArray &data)
{
    lineEdit_gross->setText(QString::number(WeighSerialLink::readFloat(data, 0), 'f', 2));
    lineEdit_net->setText(QString::number(WeighSerialLink::readFloat(data, 4), 'f', 2));
    const uchar *d = reinterpret_cast<const uchar *>(data.constData());
    const quint32 status = (quint32(d[8]) << 24) | (quint32(d[9]) << 16) | (quint32(d[10]) << 8) | d[11];
    // Bit 1 means stable: a status of 2 or 3 sets it, 0 or 1 doesn't.
    const bool stable = status & 2;
    label_State->setStyleSheet(stable ? QStringLiteral("background-color: green;")
                                      : QStringLiteral("background-color: yellow;"));
    // While the weight moves, calibration, zeroing and taring stay locked. This overrides the
    // unlocking that handleReply did just before.
    for (QWidget *w : std::initializer_list<QWidget *>{groupBox_freecali, groupBox_cailb, pushButton_zero, pushButton_set_tare})
        w->setEnabled(stable);
}

// Reads by fixed offsets: tare at 0, filter and unit at 4 and 5, stable range at 6, four
// selections at 10 to 13, then floats from 14 on in steps of four.
void weighingconfig::showParameters(const QByteArray &data)
{
    const auto index = [&data](int offset) { return int(quint8(data.at(offset))); };
    lineEdit_tare->setText(QString::number(WeighSerialLink::readFloat(data, 0), 'f', 1));
    comboBox_filter->setCurrentIndex(index(4));
    {
        // A unit reported by the module is no pending edit, so the change must not reach the slot
        // that paints the box yellow.
        const QSignalBlocker blocker(comboBox_unit);
        comboBox_unit->setCurrentIndex(index(5));
    }
    doubleSpinBox->setValue(WeighSerialLink::readFloat(data, 6));
    comboBox_Enable->setCurrentIndex(index(10));
    comboBox_powerset->setCurrentIndex(index(11));
    comboBox_Mode->setCurrentIndex(index(12) & 1);
    comboBox_DC->setCurrentIndex(index(13));
    doubleSpinBox_gain->setValue(WeighSerialLink::readFloat(data, 14));
    doubleSpinBox_offset->setValue(WeighSerialLink::readFloat(data, 18));
    doubleSpinBox_cap->setValue(WeighSerialLink::readFloat(data, 22));
    doubleSpinBox_sensitivity->setValue(WeighSerialLink::readFloat(data, 26));
    // Replies of 30 to 37 bytes leave both gravity fields as they are.
    if (data.size() >= 38) {
        selectCityGravity(WeighSerialLink::readFloat(data, 30));
        doubleSpinBox_g->setValue(WeighSerialLink::readFloat(data, 34));
    }
    // Comes after the unit has been selected, because the labels take their text from the box.
    applyUnitText();
    // Mode 0 opens the weight calibration group, any other value the calibration-free one.
    const bool free = index(12) != 0;
    groupBox_freecali->setChecked(free);
    groupBox_cailb->setChecked(!free);
}

// The four points lie at offsets 0, 4, 8 and 12, with the flags of the used points behind them at
// 16.
void weighingconfig::showCalibrationPoints(const QByteArray &data)
{
    for (int row = 0; row < 4; ++row)
        calibSpins[row]->setValue(WeighSerialLink::readFloat(data, 4 * row));
    const int flags = quint8(data.at(16));
    // Bit n stands for row n: flags of 6 tick rows 1 and 2, the second and third point. Ticking
    // runs calibRowSwitched, which opens the row; a clear bit leaves its box unchanged.
    for (int row = 1; row < 4; ++row)
        if (flags & (1 << row))
            calibChecks[row]->setChecked(true);
}
