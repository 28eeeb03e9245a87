/*
 * Builds the editing page of a parameter group: a titled box per channel, holding a row per
 * parameter with a combo box or a spin box. attachStore starts it once data is set: the page is
 * built first, then the defaults are written through menuparameter, which shows them in the fields
 * just bound. From then on the fields report edits straight to their menuparameter, so the values
 * live there and not in the page. A click on a box's copy icon goes through eventFilter to
 * showApplyDialog.
 */
#include "General.h"

#include "ApplyChannelParamsDialog.h"
#include "MenuParameter.h"


#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The device lists name their parameters in English in both languages, and the name is the parameter's key in
// the project file and the assistant's writes: the page shows the names it knows in the user's language.
QString shownParameterName(const QString &name)
{
    // QT_TRANSLATE_NOOP only marks the strings for the translation tools. The lookup is done by
    // translate below, whose context name must stay the same as the one used here.
    static const char *const known[] = {
        QT_TRANSLATE_NOOP("ModuleParameterName", "Input Filter"), QT_TRANSLATE_NOOP("ModuleParameterName", "Stop Output"),
        QT_TRANSLATE_NOOP("ModuleParameterName", "Input Type"),   QT_TRANSLATE_NOOP("ModuleParameterName", "Filter Level"),
        QT_TRANSLATE_NOOP("ModuleParameterName", "Output Type"),  QT_TRANSLATE_NOOP("ModuleParameterName", "Baud Rate")};
    for (const char *entry : known)
        if (name == QLatin1String(entry))
            return QCoreApplication::translate("ModuleParameterName", entry);
    // A name outside the table is shown as it stands.
    return name;
}

// The copy icon takes the box's text colour and keeps its own shape.
QPixmap tintedIcon(const QColor &colour, int side)
{
    const QImage source(QStringLiteral(":/ambrel/images/copy.png"));
    // Without the icon resource the label just gets an empty pixmap.
    if (source.isNull())
        return QPixmap();
    QImage tinted(source.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, source);
    // SourceIn keeps the alpha already drawn and replaces its colour, so the fill lands only where
    // the icon has pixels. The icon must therefore be drawn before this mode is set.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    // The painter has to let go of the image before it is converted.
    painter.end();
    return QPixmap::fromImage(tinted).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

General::General(QWidget *parent) : menubase(parent)
{
    m_grid = new QGridLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_content = new QWidget;
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scroll->setWidget(m_content);
    m_grid->addWidget(m_scroll, 0, 0);
    showAsTab = true;
}

// Needs data to be set first: without it the store is not kept and no page is built. The fields
// must exist before the defaults are written, because setChannelValue can only update a field that
// is already bound.
int General::attachStore(ModuleBase *moduleStore)
{
    if (data) {
        store = moduleStore;
        buildPage();
        restoreDefaults(false);
    }
    return 0;
}

// Resets every channel, whatever the argument. The values go in with the fields' signals blocked,
// so a reset does not star the labels.
void General::restoreDefaults(bool)
{
    if (!data)
        return;
    for (const MenuParameterPtr &parameter : qAsConst(data->parameters))
        parameter->resetAllChannels();
}

// Fills m_content, which must not have a layout yet. With no parameters the page stays empty.
void General::buildPage()
{
    if (!data || data->parameters.isEmpty())
        return;
    auto *layout = new QVBoxLayout(m_content);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(5, 5, 0, 0);
    layout->setSpacing(10);
    for (int channel = 0; channel < data->channelCount; ++channel) {
        auto *box = new QGroupBox(m_content);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->setMaximumWidth(16777215);
        box->setStyleSheet(QStringLiteral(
            "QGroupBox {  background-color: #cccccc;  border: 2px solid #888888;  border-radius: 10px;  "
            "margin-top: 0px;  padding-top: 0px;  padding-right: 8px;  padding-bottom: 8px;  padding-left: 8px;}"));
        layout->addWidget(box, channel);
        // A single channel carries the group's name. Otherwise the user's numbering starts at 1,
        // so channel 0 of 4 is titled Channel 1.
        buildChannelBox(box, channel, data->channelCount == 1 ? name : tr("Channel %1").arg(channel + 1));
    }
    layout->addItem(new QSpacerItem(20, 16777215, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void General::buildChannelBox(QGroupBox *box, int channel, const QString &title)
{
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setObjectName(QStringLiteral("verticalLayout"));
    boxLayout->setContentsMargins(8, 0, 8, 8);
    boxLayout->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    auto *titleLabel = new QLabel(title, box);
    titleLabel->setObjectName(QStringLiteral("channelTitleLabel"));
    titleLabel->setFont(box->font());
    titleLabel->setStyleSheet(
        QStringLiteral("QLabel#channelTitleLabel {  background-color: transparent;  border: none;  padding: 0px;}"));
    header->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // Copying needs another channel to copy to, so a single channel gets no icon.
    if (data->channelCount > 1) {
        // The icon follows the font: a text height of 16 gives a side of 19.
        const int side = box->fontMetrics().height() + 3;
        auto *icon = new QLabel(box);
        icon->setObjectName(QStringLiteral("channelApplyIcon"));
        icon->setPixmap(tintedIcon(box->palette().color(QPalette::WindowText), side));
        icon->setFixedSize(side, side);
        icon->setAlignment(Qt::AlignCenter);
        icon->setCursor(Qt::PointingHandCursor);
        icon->setToolTip(tr("Apply current channel values to all other channels"));
        // QLabel has no clicked signal, so eventFilter catches the mouse release, knows the icon
        // by its object name and reads the channel from this property.
        icon->setProperty("channel", channel);
        icon->setStyleSheet(QStringLiteral("QLabel#channelApplyIcon {  background-color: transparent;  border: none;}"));
        icon->installEventFilter(this);
        header->addWidget(icon, 0, Qt::AlignVCenter);
    }
    header->addStretch();
    boxLayout->addLayout(header);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(90, 0, 0, 0);
    column->setSpacing(3);
    for (const MenuParameterPtr &parameter : qAsConst(data->parameters))
        column->addLayout(buildParameterRow(parameter, channel, box));
    boxLayout->addLayout(column);
}

// Makes the label and field of one parameter on one channel. The order matters: the channel's
// entry must exist before bindWidget, and the start value is set before the change signal is
// connected, so that building the page does not count as an edit.
QHBoxLayout *General::buildParameterRow(const MenuParameterPtr &parameter, int channel, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSizeConstraint(QLayout::SetFixedSize);
    auto *label = new QLabel(shownParameterName(parameter->name), parent);
    label->setMinimumHeight(20);
    label->setFixedWidth(150);
    row->addWidget(label, 0, Qt::AlignLeft);
    parameter->label = label;
    if (!parameter->allowedValues.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setContextMenuPolicy(Qt::CustomContextMenu);
        // The [] adds an entry with value 0 if the channel has none, and bindWidget relies on that
        // entry.
        const int value = parameter->channelValues[channel].value;
        int widest = 0;
        // Items keep the order of the list. A pair without a value item still takes a line, with
        // empty text.
        for (const auto &item : qAsConst(parameter->allowedValues)) {
            const QString text = item.first ? item.first->text : QString();
            combo->addItem(text);
            widest = qMax(widest, combo->fontMetrics().horizontalAdvance(text));
        }
        const QString current = parameter->allowedText(value);
        if (!current.isEmpty())
            combo->setCurrentText(current);
        // Leaves 30 pixels beyond the widest text, with 200 as the floor: a widest text of 190
        // gives 220, one of 100 gives 200.
        combo->setMinimumWidth(qMax(200, widest + 30));
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(combo, &QWidget::customContextMenuRequested, parameter.data(), &menuparameter::showContextMenu);
        parameter->bindWidget(combo, channel);
        parameter->editorKind = 1;
        row->addWidget(combo, 1, Qt::AlignLeft);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), parameter.data(),
                QOverload<int>::of(&menuparameter::valueChanged));
    } else {
        auto *spin = new QSpinBox(parent);
        spin->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(spin, &QWidget::customContextMenuRequested, parameter.data(), &menuparameter::showContextMenu);
        // The range comes first because setValue clamps to the range in force, which for a new
        // spin box ends at 99.
        spin->setRange(parameter->rangeMin, parameter->rangeMax);
        spin->setValue(parameter->defaultValue);
        spin->setMinimumHeight(25);
        spin->setFixedWidth(200);
        row->addWidget(spin, 0, Qt::AlignLeft);
        // Creates the channel's entry if there is none; without it bindWidget would return early
        // and leave the field unbound.
        parameter->channelValues[channel];
        parameter->bindWidget(spin, channel);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), parameter.data(),
                QOverload<int>::of(&menuparameter::valueChanged));
        parameter->editorKind = 0;
    }
    row->setStretch(0, 1);
    row->setStretch(1, 6);
    return row;
}

bool General::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && label->objectName() == QLatin1String("channelApplyIcon")) {
            showApplyDialog(label->property("channel").toInt());
            // Ends the event here; whatever is not a left release on a copy icon goes on to the
            // base class.
            return true;
        }
    }
    return menubase::eventFilter(watched, event);
}

// Takes the channel from the widget that sent the signal, so a plain call outside a signal does
// nothing.
void General::onApplyChannelToOthers()
{
    if (auto *source = qobject_cast<QWidget *>(sender()))
        showApplyDialog(source->property("channel").toInt());
}

// exec blocks until the dialog closes, so the pointers collected here are needed no longer than
// this call. Null parameters are left out, and if none remain no dialog opens.
void General::showApplyDialog(int channel)
{
    if (!data)
        return;
    QList<menuparameter *> parameters;
    for (const MenuParameterPtr &parameter : qAsConst(data->parameters)) {
        if (parameter)
            parameters.append(parameter.data());
    }
    if (parameters.isEmpty())
        return;
    ApplyChannelParamsDialog dialog(channel, parameters, this);
    dialog.exec();
}
