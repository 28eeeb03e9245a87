/*
 * Builds the frame, title and button row that decision cards share, and lets a card take one
 * decision per set-up. A derived card first calls addButtonRow, then beginSetUp, which empties the
 * row and opens the card, then appends its buttons and ends with closeButtonRow. Clicks pass
 * through acceptsClick, and a decision button locks the card before it reports. The two flags for
 * interactive and finished hold this state, and beginSetUp resets them for another round.
 */
#include "ChartPickCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct ButtonLookRow
{
    // `normal` and `disabled` hold complete declarations with their closing semicolons; the other
    // three are bare values that the template wraps in a property.
    const char *normal;
    const char *padding;
    const char *hover;
    const char *pressed;
    const char *disabled;
};

const ButtonLookRow &lookRow(ChartCardButtonLook look)
{
    // Indexed by the enum's number, so the rows must stay in the order of ChartCardButtonLook:
    // Orange is 7 and takes the eighth row. A new look needs its row at the same position.
    static const ButtonLookRow rows[] = {
        {"background:#fff;color:#005fb8;border:1px solid #005fb8;", "7px 14px", "#e8f2ff", "#d6e8ff",
         "color:#aac4e0;border-color:#aac4e0;background:#f7fafc;"},
        {"background:#fff8e8;color:#8a5a00;border:1px solid #e0b34d;", "7px 14px", "#ffefc7", "#ffe4a3",
         "color:#c4a66a;border-color:#e8d4a0;background:#faf6ea;"},
        {"background:#005fb8;color:#fff;border:none;", "7px 18px", "#004a94", "#003d7a",
         "background:#aac4e0;color:#f0f4f8;"},
        {"background:#166534;color:#fff;border:none;", "7px 14px", "#14532d", "#0f4224",
         "background:#9ca3af;color:#f3f4f6;"},
        {"background:#fff;color:#166534;border:1px solid #166534;", "7px 14px", "#ecfdf3", "#dcfce7",
         "color:#9ca3af;border-color:#d1d5db;background:#f9fafb;"},
        {"background:#fff;color:#b45309;border:1px solid #e0b34d;", "7px 14px", "#fff8e8", "#ffefc7",
         "color:#c4a66a;border-color:#e8d4a0;background:#faf6ea;"},
        {"background:#fff;color:#334155;border:1px solid #cbd5e1;", "7px 14px", "#f8fafc", "#f1f5f9",
         "color:#94a3b8;border-color:#e2e8f0;background:#f8fafc;"},
        {"background:#c2410c;color:#fff;border:none;", "7px 14px", "#9a3412", "#7c2d12",
         "background:#9ca3af;color:#f3f4f6;"},
        {"background:#3d6b1e;color:#fff;border:none;", "7px 18px", "#2f5416", "#244110",
         "background:#b7c9a8;color:#f0f4f8;"},
        {"background:#fff;color:#3d6b1e;border:1px solid #3d6b1e;", "7px 14px", "#eef6e8", "#e0edd6",
         "color:#a8b89a;border-color:#a8b89a;background:#f7faf5;"},
    };
    return rows[int(look)];
}

} // namespace

QString chartCardButtonStyle(ChartCardButtonLook look)
{
    const ButtonLookRow &row = lookRow(look);
    // The text after %1 follows without a separator, which is why `normal` must end in a
    // semicolon. Passing all values to one arg call fills the places in a single pass.
    return QStringLiteral("QPushButton {  %1border-radius:6px;  padding:%2;font-weight:600;font-size:13px;"
                          "min-height:28px;}QPushButton:hover { background:%3; }QPushButton:pressed { background:%4; }"
                          "QPushButton:disabled { %5 }")
        .arg(QLatin1String(row.normal), QLatin1String(row.padding), QLatin1String(row.hover),
             QLatin1String(row.pressed), QLatin1String(row.disabled));
}

ChartPickCard::ChartPickCard(const QString &name, const Look &look, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Selecting by object name matters because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the card's fill and border around its labels as well.
    setStyleSheet(QStringLiteral("QFrame#%1 {  background: %2;  border: 1px solid %3;  border-radius: 8px;}")
                      .arg(name, QLatin1String(look.fill), QLatin1String(look.border)));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 12, 14, 12);
    m_layout->setSpacing(look.spacing);
    // Needs m_layout, which addLabel appends to; being added first puts the title at the top.
    m_title = addLabel(QString::fromLatin1(look.titleStyle), false);
    m_title->setObjectName(QStringLiteral("ChartCardTitle"));
}

QLabel *ChartPickCard::addLabel(const QString &style, bool selectable)
{
    auto *label = new QLabel(this);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_layout->addWidget(label);
    return label;
}

void ChartPickCard::addButtonRow()
{
    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("ChartCardButtonRow"));
    m_buttonRow->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    m_buttonLayout = new QHBoxLayout(m_buttonRow);
    m_buttonLayout->setContentsMargins(0, 2, 0, 0);
    m_buttonLayout->setSpacing(8);
    m_buttonLayout->addStretch();
    m_layout->addWidget(m_buttonRow);
}

void ChartPickCard::beginSetUp(bool interactive)
{
    // The flag has to be set before buttons are appended, since appendButton reads it for their
    // enabled state. The button row must exist by now, because clearButtons uses its layout
    // unchecked.
    m_interactive = interactive;
    m_finished = false;
    clearButtons();
}

void ChartPickCard::clearButtons()
{
    // Takes every item, including the stretch from addButtonRow, so the next buttons start at the
    // left edge.
    while (QLayoutItem *item = m_buttonLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater acts only once control is back in the event loop; hiding at once keeps
            // old buttons from showing beside the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QPushButton *ChartPickCard::appendButton(const QString &text, const QString &value, ChartCardButtonLook look,
                                         bool enabled, std::function<void()> onClick)
{
    auto *button = new QPushButton(text, m_buttonRow);
    // `value` serves only as the suffix of the object name: "yes" gives "ChartCardButton_yes".
    button->setObjectName(QStringLiteral("ChartCardButton_") + value);
    button->setStyleSheet(chartCardButtonStyle(look));
    button->setEnabled(m_interactive && enabled);
    button->setCursor(m_interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The state is tested at click time, not when the button is made, so a card locked in between
    // ignores the click.
    connect(button, &QPushButton::clicked, this, [this, onClick = std::move(onClick)] {
        if (acceptsClick())
            onClick();
    });
    m_buttonLayout->addWidget(button);
    return button;
}

QPushButton *ChartPickCard::appendDecisionButton(const QString &text, const QString &value, ChartCardButtonLook look,
                                                 std::function<void()> report)
{
    return appendButton(text, value, look, true, [this, report = std::move(report)] {
        // Locking comes first so that a report that runs an event loop cannot let a second
        // decision through, and so that its receiver already sees the card as finished.
        lock();
        report();
    });
}

void ChartPickCard::closeButtonRow()
{
    // Called after the last button: the stretch takes the spare width on the right.
    m_buttonLayout->addStretch();
}

void ChartPickCard::lock()
{
    m_interactive = false;
    m_finished = true;
    // A card without a button row can be locked too; its flags are already set by then.
    if (!m_buttonRow)
        return;
    for (QPushButton *button : m_buttonRow->findChildren<QPushButton *>())
        button->setEnabled(false);
}
