/*
 * Builds the homing page of an axis and publishes its editors as plain members. The constructor
 * creates, names and places the widgets but puts no choices into the combo boxes. refreshView()
 * then brings the picture and the enabled state of near_leval in line with the current values, and
 * a signal from home_switch applies the same enabling rule between refreshes.
 */
#include "HSPulseHomeForm.h"

#include "HSPulseGraphicsView.h"

#include <app/PathHelpers.h>
#include <foundation/files/ConfinedPath.h>
#include <hardware/doc/HardwarePins.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

HSPulseHomeForm::HSPulseHomeForm(PLC_Project *project, menubase *group, QWidget *parent)
    : HSPluseBaseForm(project, group, parent)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(949, 314);
    setMinimumSize(843, 314);
    auto *groupBox = new QGroupBox(tr("Home Config"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(10, 10, 411, 281);
    auto *holder = new QWidget(groupBox);
    holder->setObjectName(QStringLiteral("layoutWidget"));
    holder->setGeometry(30, 40, 351, 201);
    auto *column = new QVBoxLayout(holder);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);

    // A minimum width of 0 leaves the label at its natural size. That is enough for the unit
    // labels, and for the second speed label, whose grid column is already held at 145 by the
    // label above it.
    const auto label = [holder](const char *name, const QString &text, int minWidth) {
        auto *l = new QLabel(text, holder);
        l->setObjectName(QLatin1String(name));
        if (minWidth > 0)
            l->setMinimumWidth(minWidth);
        return l;
    };
    const auto combo = [holder](const char *name, const QString &tip) {
        auto *c = new QComboBox(holder);
        c->setObjectName(QLatin1String(name));
        c->setToolTip(tip);
        c->setFixedWidth(130);
        return c;
    };
    auto *modeRow = new QHBoxLayout;
    modeRow->setObjectName(QStringLiteral("horizontalLayout"));
    modeRow->addWidget(label("label_6", tr("Mode:"), 145));
    home_mode = combo("home_mode", tr("home mode"));
    modeRow->addWidget(home_mode);
    modeRow->addStretch();
    column->addLayout(modeRow);
    column->addSpacing(17);
    auto *switchGrid = new QGridLayout;
    switchGrid->setObjectName(QStringLiteral("gridLayout_2"));
    switchGrid->addWidget(label("label", tr("Home switch:"), 145), 0, 0);
    home_switch = combo("home_switch", axisPinTip("home_switch"));
    switchGrid->addWidget(home_switch, 0, 1);
    near_leval = combo("near_leval", tr("near leval"));
    // combo() pins both width limits at 130. These two lines keep the lower limit and lift the
    // upper one, so near_leval alone may grow.
    near_leval->setMinimumWidth(130);
    near_leval->setMaximumWidth(QWIDGETSIZE_MAX);
    switchGrid->addWidget(near_leval, 1, 1);
    // Nothing sits in column 2, so giving it the stretch lets it absorb the spare width and keeps
    // the editors next to their labels.
    switchGrid->setColumnStretch(2, 1);
    column->addLayout(switchGrid);
    column->addSpacing(17);
    auto *speedGrid = new QGridLayout;
    speedGrid->setObjectName(QStringLiteral("gridLayout"));
    const auto speed = [holder](const char *name) {
        auto *box = new QDoubleSpinBox(holder);
        box->setObjectName(QLatin1String(name));
        box->setDecimals(2);
        box->setFixedWidth(130);
        return box;
    };
    speedGrid->addWidget(label("label_Approaching_speed", tr("Approaching velocity:"), 145), 0, 0);
    near_speed = speed("near_speed");
    speedGrid->addWidget(near_speed, 0, 1);
    label_Approaching_uint = label("label_Approaching_uint", QStringLiteral("(HZ)"), 0);
    label_Approaching_uint->setMaximumWidth(40);
    speedGrid->addWidget(label_Approaching_uint, 0, 2);
    speedGrid->addWidget(label("label_home_speed", tr("Homing velocity:"), 0), 1, 0);
    home_speed = speed("home_speed");
    speedGrid->addWidget(home_speed, 1, 1);
    label_home_speed_uint = label("label_home_speed_uint", QStringLiteral("(HZ)"), 0);
    speedGrid->addWidget(label_home_speed_uint, 1, 2);
    column->addLayout(speedGrid);

    graphicsViewHome = new HSPulseGraphicsView(this);
    graphicsViewHome->setObjectName(QStringLiteral("graphicsViewHome"));
    graphicsViewHome->setGeometry(590, 20, 400, 274);
    graphicsViewHome->setMinimumSize(400, 274);
    graphicsViewHome->setMaximumSize(455, 274);
    graphicsViewHome->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    graphicsViewHome->setDisplayMode(HSPulseGraphicsView::Picture);

    // The index sent by the signal is ignored: the rule depends on the value behind the entry, and
    // value 0 disables near_leval.
    connect(home_switch, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { near_leval->setEnabled(comboValue(home_switch) != 0); });
}

QList<QLabel *> HSPulseHomeForm::unitLabels() const
{
    return {label_Approaching_uint, label_home_speed_uint};
}

// The mode text comes from the catalogue: it may only name a file in the images folder.
QString HSPulseHomeForm::homeModePicture(const QString &modeText)
{
    // The suffix goes on before the check, so the check sees the complete file name; the folder
    // goes on after it, because the joined path contains a separator. A mode text "3" is tested as
    // "3.png" and becomes that file inside the images folder.
    const QString file = modeText + QLatin1String(".png");
    if (!isPlainFileName(file))
        return QString();
    return deviceImagesDir() + QLatin1Char('/') + file;
}

void HSPulseHomeForm::refreshView()
{
    // The picture is looked up by the visible mode text, so changing that text in the catalogue
    // also changes the file name expected here. An empty path puts in an empty pixmap, otherwise
    // the picture of the previous mode would stay on screen.
    const QString path = homeModePicture(home_mode->currentText());
    if (path.isEmpty())
        graphicsViewHome->picture = QPixmap();
    else
        graphicsViewHome->loadPicture(path);
    graphicsViewHome->redraw();
    // A refresh can find home_switch with an unchanged index, in which case no signal fires, so
    // the rule is applied here as well.
    near_leval->setEnabled(comboValue(home_switch) != 0);
}
