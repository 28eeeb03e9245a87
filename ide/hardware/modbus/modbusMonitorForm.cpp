#include "modbusMonitorForm.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

modbusMonitorForm::modbusMonitorForm(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_connect = new QCheckBox(tr("connect"), this);
    m_connect->setObjectName(QStringLiteral("checkBoxConnect"));
    // The PLC link serves no trace channel yet: nothing to subscribe to.
    m_connect->setEnabled(false);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("textTrace"));
    layout->addWidget(m_connect);
    layout->addWidget(m_text);
}

void modbusMonitorForm::setNodeInfo(const QString &path, int configuredSlots)
{
    m_path = path.trimmed();
    m_slots = configuredSlots < 1 ? 0 : configuredSlots;
}
