#include "VarPanelSplitter.h"

#include <QHBoxLayout>
#include <QToolButton>

VarPanelSplitter::VarPanelSplitter(QWidget *parent) : QSplitter(Qt::Vertical, parent) {}

void VarPanelSplitter::addPanelWidget(QWidget *widget, bool withToggle)
{
    m_nextWithToggle = withToggle;
    addWidget(widget);
    m_nextWithToggle = false;
}

QSplitterHandle *VarPanelSplitter::createHandle()
{
    QSplitterHandle *handle = QSplitter::createHandle();
    if (m_nextWithToggle && !m_button) {
        auto *layout = new QHBoxLayout(handle);
        layout->setContentsMargins(0, 0, 0, 0);
        m_button = new QToolButton(handle);
        m_button->setObjectName(QStringLiteral("varPanelToggle"));
        m_button->setAutoRaise(true);
        m_button->setFixedHeight(8);
        layout->addStretch();
        layout->addWidget(m_button);
        layout->addStretch();
        connect(m_button, &QToolButton::clicked, this, &VarPanelSplitter::varPanelToggleRequested);
        setPanelExpanded(m_expanded);
    }
    return handle;
}

void VarPanelSplitter::setPanelExpanded(bool expanded)
{
    m_expanded = expanded;
    if (m_button) {
        m_button->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
        m_button->setToolTip(expanded ? tr("Hide variable panel") : tr("Show variable panel"));
    }
}
