#include "EipDownloadModeWidget.h"

#include <ferrule/editor/EipConfigWidget.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
const char kDeviceToolText[] = "DunmereConfig";
}

EipDownloadModeWidget::EipDownloadModeWidget(QObject *configWidget, const QString &text, QWidget *parent)
    : QWidget(parent), m_configWidget(configWidget), m_text(text)
{
    setObjectName(QStringLiteral("eipDownloadRowWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("downDialogCol0Label"));
    layout->addWidget(m_label, 1, Qt::AlignLeft | Qt::AlignVCenter);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("eipDownloadDropBtn"));
    m_button->setIcon(QIcon(QStringLiteral(":/eip/images/ArrowDown.png")));
    m_button->setIconSize(QSize(16, 16));
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setFixedSize(16, 16);
    m_button->setFlat(true);
    m_button->setAutoFillBackground(false);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton#eipDownloadDropBtn { border: none; background: transparent; padding: 0px; }"
        "QPushButton#eipDownloadDropBtn:hover, QPushButton#eipDownloadDropBtn:pressed, "
        "QPushButton#eipDownloadDropBtn:checked, QPushButton#eipDownloadDropBtn:disabled { border: none; "
        "background: transparent; }"
        "QPushButton#eipDownloadDropBtn:focus { border: none; background: transparent; outline: none; }"));
    layout->addWidget(m_button, 0, Qt::AlignRight | Qt::AlignVCenter);

    // No parent: a pop-up window of its own, deleted with the row.
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("actionListWidget"));
    m_list->setWindowFlags(Qt::Popup);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setMaximumHeight(180);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int m = 0; m <= 2; ++m) {
        auto *item = new QListWidgetItem(modeText(m), m_list);
        item->setData(Qt::UserRole, m);
    }
    connect(m_button, &QPushButton::clicked, this, &EipDownloadModeWidget::onButtonClicked);
    connect(m_list, &QListWidget::itemClicked, this, &EipDownloadModeWidget::onItemClicked);

    auto *config = qobject_cast<EipConfigWidget *>(m_configWidget.data());
    setMode(config ? config->downloadMode : 0);
}

EipDownloadModeWidget::~EipDownloadModeWidget()
{
    m_list->hide();
    delete m_list;
}

QString EipDownloadModeWidget::modeText(int mode) const
{
    switch (mode) {
    case 1:
        return m_text;
    case 2:
        return QString::fromLatin1(kDeviceToolText);
    default:
        return QStringLiteral("%1+%2").arg(m_text, QString::fromLatin1(kDeviceToolText));
    }
}

void EipDownloadModeWidget::setMode(int mode)
{
    m_mode = mode < 0 || mode > 2 ? 0 : mode;
    if (auto *config = qobject_cast<EipConfigWidget *>(m_configWidget.data()))
        config->downloadMode = m_mode;
    m_label->setText(modeText(m_mode));
}

void EipDownloadModeWidget::onButtonClicked()
{
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    m_list->setCurrentRow(m_mode);
    const int rowHeight = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 22;
    m_list->resize(width(), qMin(qMax(24, m_list->count() * rowHeight + 6), m_list->maximumHeight()));
    m_list->move(mapToGlobal(rect().bottomLeft()));
    m_list->show();
    m_list->raise();
    m_list->setFocus(Qt::PopupFocusReason);
}

void EipDownloadModeWidget::onItemClicked(QListWidgetItem *item)
{
    if (item)
        setMode(item->data(Qt::UserRole).toInt());
    m_list->hide();
}
