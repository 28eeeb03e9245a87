#include "TransferTree.h"

#include <frames/Framebase.h>
#include <online/link/PLCConnect.h>
#include <project/PLC_Project.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace TransferTree {

QFont resultFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSize(8);
    font.setWeight(75);
    return font;
}

QString baseBarStyle()
{
    return QStringLiteral("QProgressBar{text-align:center;background-color:#DDDDDD;border: 0px solid #DDDDDD;"
                          "border-radius:5px;}QProgressBar::chunk{background-color:#004098; border-radius: 1px;}");
}

QString resultColour(int code)
{
    if (code == 0 || code == PLCConnect::FileNotModified)
        return QStringLiteral("green");
    if (code == 8 || code == PLCConnect::FileEmpty)
        return QStringLiteral("#FFA500");
    return QStringLiteral("red");
}

QString resultBarStyle(int code)
{
    QString style = baseBarStyle();
    const QString anchor = QStringLiteral("border-radius:5px;");
    style.insert(style.indexOf(anchor) + anchor.size(), QStringLiteral("color: %1;").arg(resultColour(code)));
    return style;
}

void setupTree(QTreeWidget *tree, const QStringList &headers)
{
    tree->setObjectName(QStringLiteral("treeWidget"));
    tree->setColumnCount(3);
    tree->setHeaderLabels(headers);
    tree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    tree->setStyleSheet(QStringLiteral(
        "QTreeWidget::item{height:24px;background:#E0E0E0;border-right:1px solid black;"
        "border-bottom:1px solid black;}"
        "QTreeWidget::item:selected{color:black;background:#E0E0E0;}"
        "QHeaderView::section{background-color:rgb(80, 80, 80);color:white;border-left:none;border-right:none;}"));
}

QWidget *labelCell(const QString &text)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 0, 4, 0);
    auto *label = new QLabel(text, cell);
    label->setObjectName(QStringLiteral("downDialogCol0Label"));
    layout->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return cell;
}

QCheckBox *checkBoxOf(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QWidget *cell = tree->itemWidget(item, 1);
    return cell ? cell->findChild<QCheckBox *>(QStringLiteral("checkBox")) : nullptr;
}

void applyRowLook(QTreeWidget *tree, QTreeWidgetItem *item, bool enabled)
{
    QWidget *widget = tree->itemWidget(item, 0);
    if (auto *zip = qobject_cast<ProjectZipModeWidget *>(widget)) {
        zip->setRowEnabled(enabled);
    } else if (widget) {
        if (auto *label = widget->findChild<QLabel *>(QStringLiteral("downDialogCol0Label"))) {
            label->setEnabled(enabled);
            label->setStyleSheet(enabled ? QString() : QStringLiteral("color: #a0a0a0;"));
        }
        widget->setEnabled(enabled);
    } else {
        item->setForeground(0, enabled ? QBrush() : QBrush(QColor(160, 160, 160)));
    }
}

QWidget *checkCell(QTreeWidget *tree, QTreeWidgetItem *item, bool checked, bool rowLook)
{
    auto *cell = new QWidget;
    auto *layout = new QGridLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *box = new QCheckBox(cell);
    box->setObjectName(QStringLiteral("checkBox"));
    box->setChecked(checked);
    layout->addWidget(box, 0, 0, Qt::AlignCenter);
    item->setData(0, CheckRole, checked);
    QObject::connect(box, &QCheckBox::stateChanged, tree, [tree, item, rowLook](int state) {
        const bool on = state == Qt::Checked;
        item->setExpanded(on);
        item->setData(0, CheckRole, on);
        if (rowLook)
            applyRowLook(tree, item, on);
    });
    return cell;
}

bool isChecked(const QTreeWidgetItem *item)
{
    return item && item->data(0, CheckRole).toBool();
}

PLC_Project *rowPlc(const QTreeWidgetItem *row)
{
    return row->data(0, ObjectRole).value<PLC_Project *>();
}

Framebase *rowFrame(const QTreeWidgetItem *row)
{
    return row->data(1, ObjectRole).value<Framebase *>();
}

void setChecked(QTreeWidget *tree, QTreeWidgetItem *item, bool checked)
{
    if (QCheckBox *box = checkBoxOf(tree, item))
        box->setChecked(checked);
    item->setData(0, CheckRole, checked);
}

void addProgressBar(QTreeWidget *tree, QTreeWidgetItem *item)
{
    auto *bar = new QProgressBar;
    bar->setTextVisible(true);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setStyleSheet(baseBarStyle());
    tree->setItemWidget(item, 2, bar);
}

void addStatusLabel(QTreeWidget *tree, QTreeWidgetItem *item, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("downDialogStatusLabel"));
    label->setAlignment(Qt::Alignment(0x85));
    tree->setItemWidget(item, 2, label);
}

void showResult(QTreeWidget *tree, QTreeWidgetItem *item, int code)
{
    QWidget *widget = tree->itemWidget(item, 2);
    const QString text = PLCConnect::resultText(code);
    if (auto *bar = qobject_cast<QProgressBar *>(widget)) {
        bar->setStyleSheet(resultBarStyle(code));
        bar->setFormat(text);
        bar->setFont(resultFont(bar));
        bar->repaint();
        return;
    }
    auto *label = qobject_cast<QLabel *>(widget);
    if (!label && widget)
        label = widget->findChild<QLabel *>(QStringLiteral("downDialogStatusLabel"));
    if (!label)
        return;
    label->setStyleSheet(QStringLiteral("color: %1;").arg(resultColour(code)));
    label->setText(text);
    label->setFont(resultFont(label));
    label->repaint();
}

void resetRows(QTreeWidget *tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        if (auto *bar = qobject_cast<QProgressBar *>(tree->itemWidget(row, 2))) {
            if (auto *animation = bar->findChild<QPropertyAnimation *>(QStringLiteral("progressAnim")))
                animation->stop();
            bar->setStyleSheet(baseBarStyle());
            bar->setFormat(QString());
            bar->setValue(0);
        }
        for (int j = 0; j < row->childCount(); ++j) {
            QWidget *widget = tree->itemWidget(row->child(j), 2);
            auto *label = qobject_cast<QLabel *>(widget);
            if (!label && widget)
                label = widget->findChild<QLabel *>(QStringLiteral("downDialogStatusLabel"));
            if (label) {
                label->setStyleSheet(QString());
                label->setText(QString());
            }
        }
    }
}

QVector<TransferStep> checkedSteps(const QTreeWidgetItem *plcRow)
{
    QVector<TransferStep> steps;
    for (int i = 0; plcRow && i < plcRow->childCount(); ++i) {
        const QTreeWidgetItem *row = plcRow->child(i);
        if (!isChecked(row))
            continue;
        TransferStep step;
        step.row = i;
        const QString key = row->data(0, KeyRole).toString();
        if (key == QLatin1String("Stop PLC")) {
            step.kind = TransferStep::StopPlc;
        } else if (key == QLatin1String("Project_ZIP")) {
            step.kind = TransferStep::Archive;
            step.wholeProject = row->data(0, ArchiveModeRole).toInt() == 1;
        } else if (key == QLatin1String("Program")) {
            step.kind = TransferStep::Program;
        } else {
            step.frame = rowFrame(row);
            if (!step.frame)
                continue;
        }
        steps.append(step);
    }
    return steps;
}

} // namespace TransferTree

ProjectZipModeWidget::ProjectZipModeWidget(QTreeWidgetItem *row, QWidget *parent)
    : QWidget(parent)
    , m_row(row)
{
    setObjectName(QStringLiteral("projectZipRowWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("downDialogCol0Label"));
    layout->addWidget(m_label, 1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("projectZipDropBtn"));
    m_button->setFlat(true);
    m_button->setIcon(QIcon(QStringLiteral(":/ambrel/images/ArrowDown.png")));
    m_button->setIconSize(QSize(16, 16));
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setAutoFillBackground(false);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;outline:none;}"
                                           "QPushButton:hover,QPushButton:pressed{border:none;background:transparent;}"));
    layout->addWidget(m_button);
    // The popup has no parent, so it can float over the dialog; the destructor deletes it.
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("actionListWidget"));
    m_list->setWindowFlags(Qt::Popup);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setMaximumHeight(180);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *compiled = new QListWidgetItem(tr("Download compiled only"), m_list);
    compiled->setData(Qt::UserRole, 0);
    auto *entire = new QListWidgetItem(tr("Download entire project"), m_list);
    entire->setData(Qt::UserRole, 1);
    connect(m_button, &QPushButton::clicked, this, &ProjectZipModeWidget::togglePopup);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        setMode(item->data(Qt::UserRole).toInt());
        m_list->hide();
    });
    setMode(0);
}

ProjectZipModeWidget::~ProjectZipModeWidget()
{
    m_list->hide();
    delete m_list;
}

QString ProjectZipModeWidget::labelText(int mode) const
{
    return tr("Project ZiP(%1)").arg(mode == 1 ? tr("entire project") : tr("compiled only"));
}

void ProjectZipModeWidget::setMode(int mode)
{
    m_mode = mode;
    m_label->setText(labelText(mode));
    if (m_row)
        m_row->setData(0, TransferTree::ArchiveModeRole, mode);
}

void ProjectZipModeWidget::setRowEnabled(bool enabled)
{
    m_label->setEnabled(enabled);
    m_button->setEnabled(enabled);
    if (enabled) {
        m_label->setStyleSheet(QString());
        m_label->setText(labelText(m_mode));
    } else {
        m_label->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
        m_label->setText(labelText(0));
    }
}

void ProjectZipModeWidget::togglePopup()
{
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    m_list->setCurrentRow(m_mode);
    const int rowHeight = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 22;
    const int height = qBound(24, m_list->count() * rowHeight + 6, m_list->maximumHeight());
    m_list->resize(width(), height);
    m_list->move(mapToGlobal(rect().bottomLeft()));
    m_list->show();
    m_list->raise();
    m_list->setFocus();
}
