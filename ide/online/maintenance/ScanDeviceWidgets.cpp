#include "ScanDeviceWidgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

DHCPCombox::DHCPCombox(QWidget *parent) : QComboBox(parent)
{
    addItems({QStringLiteral("Enable"), QStringLiteral("Disable")});
    m_confirmed = currentText();
    connect(this, &QComboBox::currentTextChanged, this, &DHCPCombox::onCurrentTextChanged);
}

void DHCPCombox::setConfirmedText(const QString &text)
{
    m_confirmed = text;
    setCurrentText(text);
    setStyleSheet(QStringLiteral("background-color: %1").arg(QStringLiteral("white")));
}

void DHCPCombox::onCurrentTextChanged(const QString &text)
{
    setStyleSheet(QStringLiteral("background-color: %1")
                      .arg(text == m_confirmed ? QStringLiteral("white") : QStringLiteral("yellow")));
    emit DHCPChanged(text);
}

IPLineEdit::IPLineEdit(QWidget *parent) : IpAddressEdit(parent)
{
    connect(this, &IpAddressEdit::addressChanged, this, &IPLineEdit::onTextChanged);
}

void IPLineEdit::setConfirmedText(const QString &text)
{
    setIP(text);
    m_confirmed = getIP();
    paint(true);
}

void IPLineEdit::commit()
{
    m_confirmed = getIP();
    paint(true);
}

void IPLineEdit::onTextChanged(const QString &text)
{
    paint(text == m_confirmed);
}

void IPLineEdit::paint(bool confirmed)
{
    setBgColor(confirmed ? QStringLiteral("white") : QStringLiteral("yellow"));
}

ActionSelectWidget::ActionSelectWidget(QWidget *parent)
    : QWidget(parent), m_action(new QPushButton(this)), m_arrow(new QToolButton(this)), m_list(new QListWidget)
{
    m_action->setObjectName(QStringLiteral("actionBtn"));
    m_arrow->setObjectName(QStringLiteral("arrowBtn"));
    m_arrow->setIcon(QIcon(QStringLiteral(":/ambrel/images/ArrowDown.png")));
    for (QWidget *button : {static_cast<QWidget *>(m_action), static_cast<QWidget *>(m_arrow)})
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_action, 4);
    layout->addWidget(m_arrow, 1);
    m_list->setObjectName(QStringLiteral("actionListWidget"));
    m_list->setWindowFlags(Qt::Popup);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setMaximumHeight(180);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_arrow, &QToolButton::clicked, this, &ActionSelectWidget::onArrowClicked);
    connect(m_list, &QListWidget::itemClicked, this, &ActionSelectWidget::onListItemClicked);
}

ActionSelectWidget::~ActionSelectWidget()
{
    m_list->hide();
    delete m_list;
}

void ActionSelectWidget::addAction(const QString &text, const QIcon &icon, int id)
{
    auto *item = new QListWidgetItem(icon, text, m_list);
    item->setData(Qt::UserRole, id);
    if (!m_selected)
        select(item);
}

void ActionSelectWidget::select(QListWidgetItem *item)
{
    m_selected = item;
    m_action->setText(item->text());
    m_action->setIcon(item->icon());
    m_action->setIconSize(QSize(24, 24));
    m_list->setCurrentItem(item);
}

QString ActionSelectWidget::selectedText() const
{
    return m_selected ? m_selected->text() : QString();
}

int ActionSelectWidget::selectedId() const
{
    return m_selected ? m_selected->data(Qt::UserRole).toInt() : 0;
}

void ActionSelectWidget::onArrowClicked()
{
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    const int row = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 22;
    m_list->resize(width(), qBound(24, m_list->count() * row + 6, m_list->maximumHeight()));
    m_list->move(mapToGlobal(rect().bottomLeft()));
    m_list->show();
    m_list->raise();
    m_list->setFocus();
}

void ActionSelectWidget::onListItemClicked(QListWidgetItem *item)
{
    select(item);
    m_list->hide();
}
