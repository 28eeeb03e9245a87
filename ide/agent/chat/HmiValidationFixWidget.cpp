/*
 * Shows validation errors with a modify or keep question, and keeps the error label exactly as
 * tall as its wrapped text. setDetails fills the card and measures once; fitToWidth measures again
 * for a new width, and both go through fitDetails.
 */
#include "HmiValidationFixWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>

namespace {
const ChartPickCard::Look kLook{"#fff7ed", "#fdba74",
                                "color:#9a3412;font-weight:600;font-size:14px;background:transparent;border:none;", 8};
}

HmiValidationFixWidget::HmiValidationFixWidget(QWidget *parent)
    : ChartPickCard(QStringLiteral("HmiValidationFixWidget"), kLook, parent)
{
    m_title->setText(tr("Simulation did not start"));
    m_details = addLabel(QStringLiteral("color:#7c2d12;font-size:12px;background:transparent;border:none;"), true);
    // QLabel guesses the format by default, so error text containing markup characters could
    // otherwise be rendered as rich text.
    m_details->setTextFormat(Qt::PlainText);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_question = addLabel(
        QStringLiteral("color:#334155;font-size:13px;font-weight:600;background:transparent;border:none;"), false);
    m_question->setText(tr("Do you want to modify the current project?"));
    addButtonRow();
    buttonRow()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttonRow()->setFixedHeight(44);
}

void HmiValidationFixWidget::setDetails(const QString &details, bool interactive)
{
    beginSetUp(interactive);
    m_details->setText(details.trimmed());
    appendDecisionButton(tr("Modify"), QStringLiteral("modify"), ChartCardButtonLook::Orange,
                         [this] { emit decisionMade(true); });
    appendDecisionButton(tr("Keep as is"), QStringLiteral("keep"), ChartCardButtonLook::GreyOutline,
                         [this] { emit decisionMade(false); });
    closeButtonRow();
    // Measures for a card at least 360 wide, even if the widget is still narrower: 300 gives a
    // text width of 324, 500 gives 464.
    fitDetails(qMax(width(), 360) - 36);
}

void HmiValidationFixWidget::fitToWidth(int width)
{
    fitDetails(qMax(width - 36, 160));
}

void HmiValidationFixWidget::fitDetails(int textWidth)
{
    // Applies the style sheet's font to the label before its metrics are read; without it the text
    // could be measured in a different size.
    m_details->ensurePolished();
    const QFontMetrics metrics(m_details->font());
    const QRect box = metrics.boundingRect(QRect(0, 0, textWidth, 100000),
                                           Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop,
                                           m_details->text());
    // Empty details still take one line of height.
    const int height = qMax(metrics.lineSpacing(), box.height() + 4);
    m_details->setMinimumHeight(height);
    m_details->setMaximumHeight(height);
    // The layout must take in the label's new height before its minimum size is read for the card.
    layout()->activate();
    if (layout()->minimumSize().height() > 0)
        setMinimumHeight(layout()->minimumSize().height());
    updateGeometry();
}
