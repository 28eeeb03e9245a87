/*
 * Presents a plan as a card and reports at most one decision about it: confirmed, reviseRequested
 * or cancelled. setPlan throws away the old content and builds either a check list with notes and
 * buttons, or read-only rows with a footer. Changes to check marks and notes meet in
 * updateButtonStates, and each button's slot locks the card before it emits. The step list has no
 * scroll bars, so its height is computed from the wrapped text again whenever the width changes.
 */
#include "PlanCardWidget.h"

#include "ChartRichRenderer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the whole first line, trimmed, that starts with the English or Chinese heading,
// including whatever follows the heading. The match is case-sensitive, and a plan without such a
// line gets the generic title.
QString findPlanTitle(const QString &planText)
{
    for (const QString &raw : planText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Execution plan")) || line.startsWith(QString::fromUtf8("\u6267\u884c\u8ba1\u5212")))
            return line;
    }
    return PlanCardWidget::tr("Execution plan (confirm to run step by step)");
}

// Returns the first line that starts with a reply heading or contains one of the words, in English
// or Chinese, case-sensitively. An empty result makes setPlan leave out the footer.
QString findPlanReplyHint(const QString &planText)
{
    const QStringList words{QStringLiteral("Start"), QString::fromUtf8("\u5f00\u59cb\u6267\u884c"),
                            QStringLiteral("Cancel"), QString::fromUtf8("\u53d6\u6d88")};
    for (const QString &raw : planText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Reply")) || line.startsWith(QString::fromUtf8("\u56de\u590d")))
            return line;
        for (const QString &word : words) {
            if (line.contains(word))
                return line;
        }
    }
    return QString();
}

// The words are decoded as UTF-8, which the Chinese ones need.
bool containsAny(const QString &text, std::initializer_list<const char *> words, Qt::CaseSensitivity cs)
{
    for (const char *word : words) {
        if (text.contains(QString::fromUtf8(word), cs))
            return true;
    }
    return false;
}

// Picks the tooltip for a step from keywords; an empty result means no tooltip. The tests run in
// order and the first hit wins: "Create variables for Main" gets the variable warning, not the
// program one.
QString skipWarning(const QString &stepText)
{
    const QString text = stepText.trimmed();
    if (containsAny(text, {"\u786c\u4ef6"}, Qt::CaseSensitive) || text.contains(QLatin1String("Hardware"), Qt::CaseInsensitive))
        return PlanCardWidget::tr("Skipping may prevent correct address assignment for IO variables");
    if (containsAny(text, {"\u53d8\u91cf\u8868", "\u53d8\u91cf"}, Qt::CaseSensitive) ||
        text.contains(QLatin1String("variable"), Qt::CaseInsensitive))
        return PlanCardWidget::tr("Skipping may leave program steps without a variable list");
    // Case matters here: "Main" matches, while "domain" does not.
    if (containsAny(text, {"\u7a0b\u5e8f", "FB", "Main"}, Qt::CaseSensitive))
        return PlanCardWidget::tr("Skipping will not generate/modify the corresponding program logic");
    if (containsAny(text, {"\u7f16\u8bd1", "\u6821\u9a8c"}, Qt::CaseSensitive) ||
        containsAny(text, {"compile", "verify"}, Qt::CaseInsensitive))
        return PlanCardWidget::tr("Skipping will not run full-project compile verification");
    return QString();
}

QLabel *wrappedLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QPushButton *decisionButton(const QString &text, const QString &name, const char *style, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setStyleSheet(QString::fromLatin1(style));
    return button;
}

} // namespace

PlanCardWidget::PlanCardWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ChartPlanCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumWidth(0);
    // The object name in the selector confines the border and background to the card; QLabel is a
    // QFrame too, so a plain QFrame rule would also style the labels inside.
    setStyleSheet(QStringLiteral("QFrame#ChartPlanCard {  background: #f2f7ff;  border: 1px solid #c5d8f0;  "
                                 "border-radius: 8px;  padding: 2px;}"));
}

// Empties the card so that setPlan can build it afresh. The member pointers are cleared first,
// because the widgets behind them are about to go and other methods use null to tell that a
// control does not exist.
void PlanCardWidget::clearContent()
{
    m_stepList = nullptr;
    m_notes = nullptr;
    m_revise = nullptr;
    m_start = nullptr;
    m_cancel = nullptr;
    if (QLayout *old = layout()) {
        while (QLayoutItem *item = old->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // deleteLater acts only once control returns to the event loop, so the old widget
                // is hidden now to keep it from showing among the new ones.
                widget->hide();
                widget->deleteLater();
            } else if (QLayout *inner = item->layout()) {
                // One nested level is enough: the button row is the only inner layout and holds
                // just buttons and a stretch.
                while (QLayoutItem *child = inner->takeAt(0)) {
                    if (QWidget *widget = child->widget()) {
                        widget->hide();
                        widget->deleteLater();
                    }
                    delete child;
                }
            }
            // For the button row the item is the inner layout itself, so this deletes that layout
            // as well.
            delete item;
        }
        // A widget accepts a new layout only after the old one is gone; otherwise the QVBoxLayout
        // created in setPlan would not be installed.
        delete old;
    }
}

// May be called repeatedly; each call rebuilds everything. The column layout is installed before
// any steps are added, because the add methods reach it through layout().
void PlanCardWidget::setPlan(const QString &planText, bool interactive)
{
    clearContent();
    // A finished card stays finished: after lock(), even setPlan(text, true) builds the read-only
    // form.
    m_interactive = interactive && !m_finished;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto *title = wrappedLabel(findPlanTitle(planText), QStringLiteral("color:#005fb8;font-weight:600;font-size:14px;"), this);
    title->setObjectName(QStringLiteral("ChartPlanTitle"));
    column->addWidget(title);
    if (m_interactive) {
        addInteractiveSteps(planText);
        addDecisionControls();
        // Start depends on the list and Revise on the notes, so both must exist by now. A plan
        // from which no steps were parsed leaves Start disabled and Cancel usable.
        updateButtonStates();
        if (width() > 8)
            fitToOwnWidth();
        return;
    }
    addReadOnlySteps(planText);
    const QString footer = findPlanReplyHint(planText);
    if (!footer.isEmpty())
        column->addWidget(wrappedLabel(footer, QStringLiteral("color:#666;font-size:12px;margin-top:4px;"), this));
}

// Adds one checkable row per parsed step, all checked at first, so pressing Start without changes
// confirms the whole plan.
void PlanCardWidget::addInteractiveSteps(const QString &planText)
{
    m_stepList = new QListWidget(this);
    // Object names tie the widgets to their style sheet selectors; renaming this one without the
    // rules below would lose the styling.
    m_stepList->setObjectName(QStringLiteral("ChartPlanStepList"));
    m_stepList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stepList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stepList->setUniformItemSizes(false);
    m_stepList->setWordWrap(true);
    m_stepList->setFrameShape(QFrame::NoFrame);
    m_stepList->setFocusPolicy(Qt::NoFocus);
    m_stepList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_stepList->setStyleSheet(QStringLiteral(
        "QListWidget#ChartPlanStepList { background: transparent; border: none; outline: none; }"
        "QListWidget#ChartPlanStepList::item {  padding: 3px 0; border: none; color: #222; font-size: 14px; }"
        "QListWidget#ChartPlanStepList::indicator { width: 16px; height: 16px; }"));
    const QVector<ChartRichRenderer::PlanStep> steps = ChartRichRenderer::parsePlanSteps(planText);
    for (int i = 0; i < steps.size(); ++i) {
        const ChartRichRenderer::PlanStep &step = steps.at(i);
        // The arg overload with several strings replaces all markers in one pass, so a "%1" inside
        // the step text stays as it is.
        auto *item = new QListWidgetItem(QStringLiteral("%1 %2. %3").arg(step.mark, QString::number(step.number), step.text));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
        // Keeps the step's position in the parsed list, which is what confirmed reports, apart
        // from the number shown: a first step numbered 1 stores 0.
        item->setData(Qt::UserRole, i);
        const QString warning = skipWarning(step.text);
        if (!warning.isEmpty())
            item->setToolTip(warning);
        m_stepList->addItem(item);
    }
    // itemChanged reports any data change, not just check marks, so the size hints set by
    // fitStepList also raise it. The call below does so before the buttons exist, and
    // updateButtonStates then returns on its null m_start.
    connect(m_stepList, &QListWidget::itemChanged, this, &PlanCardWidget::onStepItemChanged);
    layout()->addWidget(m_stepList);
    // The 20 pixels are the column's left and right margins of 10 each: a card 400 wide gives the
    // list 380.
    fitStepList(qMax(width() - 20, 40));
}

// Builds plain label rows instead of a QListWidget, so m_stepList stays null and the fitting
// methods skip the list.
void PlanCardWidget::addReadOnlySteps(const QString &planText)
{
    for (const ChartRichRenderer::PlanStep &step : ChartRichRenderer::parsePlanSteps(planText)) {
        auto *row = new QWidget(this);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        // The label renders rich text, so the step text is escaped; otherwise a "<" in it could be
        // taken for the start of a tag.
        auto *label = wrappedLabel(QStringLiteral("<span style=\"color:%1;font-weight:bold;\">%2</span> "
                                                  "<span style=\"color:#555;\">%3.</span> %4")
                                       .arg(ChartRichRenderer::planStepColor(step.mark), step.mark,
                                            QString::number(step.number), ChartRichRenderer::escapeHtml(step.text)),
                                   QStringLiteral("font-size:14px;color:#222;"), row);
        label->setTextFormat(Qt::RichText);
        rowLayout->addWidget(label, 1);
        layout()->addWidget(row);
    }
}

// Adds the hint, the notes field and the three buttons below the steps. setPlan must have
// installed the column layout first.
void PlanCardWidget::addDecisionControls()
{
    QLayout *column = layout();
    column->addWidget(wrappedLabel(tr("Uncheck steps to skip them; enter revision notes then click \"Revise plan\", "
                                      "or click \"Start\" / \"Cancel\"."),
                                   QStringLiteral("color:#666;font-size:12px;margin-top:4px;"), this));
    column->addWidget(wrappedLabel(tr("Revision notes (optional)"), QStringLiteral("color:#444;font-size:12px;margin-top:2px;"), this));
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("ChartPlanRevisionNotes"));
    m_notes->setPlaceholderText(
        tr("e.g. Step 3 should write Main first; do not create enum types alone; merge steps 2 and 4\u2026"));
    m_notes->setMaximumHeight(72);
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { background:#fff;border:1px solid #c5d8f0;border-radius:6px;"
                                          "padding:6px;font-size:13px; }"));
    connect(m_notes, &QPlainTextEdit::textChanged, this, &PlanCardWidget::onFeedbackChanged);
    column->addWidget(m_notes);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_revise = decisionButton(tr("Revise plan"), QStringLiteral("ChartPlanReviseButton"),
                              "QPushButton { background:#fff;color:#005fb8;border:1px solid #005fb8;border-radius:6px;"
                              "padding:6px 16px;font-weight:600; }QPushButton:hover { background:#e8f2ff; }"
                              "QPushButton:disabled { color:#aac4e0;border-color:#aac4e0; }",
                              this);
    m_start = decisionButton(tr("Start"), QStringLiteral("ChartPlanStartButton"),
                             "QPushButton { background:#005fb8;color:#fff;border:none;border-radius:6px;"
                             "padding:6px 16px;font-weight:600; }QPushButton:hover { background:#004a94; }"
                             "QPushButton:disabled { background:#aac4e0;color:#eee; }",
                             this);
    m_cancel = decisionButton(tr("Cancel"), QStringLiteral("ChartPlanCancelButton"),
                              "QPushButton { background:#fff;color:#444;border:1px solid #ccc;border-radius:6px;"
                              "padding:6px 16px; }QPushButton:hover { background:#f5f5f5; }"
                              "QPushButton:disabled { color:#aaa; }",
                              this);
    connect(m_revise, &QPushButton::clicked, this, &PlanCardWidget::onReviseClicked);
    connect(m_start, &QPushButton::clicked, this, &PlanCardWidget::onStartClicked);
    connect(m_cancel, &QPushButton::clicked, this, &PlanCardWidget::onCancelClicked);
    buttons->addWidget(m_revise);
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    // addLayout belongs to the box layout, not to QLayout. The cast holds because setPlan installs
    // a QVBoxLayout before calling this.
    static_cast<QVBoxLayout *>(column)->addLayout(buttons);
}

// Collects the stored positions of the checked rows in list order: three steps with the second
// unchecked give 0 and 2. Without a list, as on a read-only card, the result is empty.
QVector<int> PlanCardWidget::selectedSteps() const
{
    QVector<int> selected;
    if (!m_stepList)
        return selected;
    for (int row = 0; row < m_stepList->count(); ++row) {
        const QListWidgetItem *item = m_stepList->item(row);
        if (item->checkState() == Qt::Checked)
            selected << item->data(Qt::UserRole).toInt();
    }
    return selected;
}

// Start needs at least one checked step, and Revise needs notes that are more than white space.
// The m_finished test keeps a late change from enabling the buttons again after lock().
void PlanCardWidget::updateButtonStates()
{
    if (!m_start || m_finished)
        return;
    m_start->setEnabled(!selectedSteps().isEmpty());
    m_revise->setEnabled(m_notes && !m_notes->toPlainText().trimmed().isEmpty());
    m_cancel->setEnabled(true);
}

void PlanCardWidget::onStepItemChanged(QListWidgetItem *)
{
    updateButtonStates();
}

void PlanCardWidget::onFeedbackChanged()
{
    updateButtonStates();
}

// Checks the selection again rather than relying on the button state, which upholds the promise
// that confirmed never carries an empty list.
void PlanCardWidget::onStartClicked()
{
    if (m_finished)
        return;
    const QVector<int> selected = selectedSteps();
    if (selected.isEmpty())
        return;
    // Locking comes before the signal, so a receiver already sees a finished card and a further
    // click has no effect. The selection was copied beforehand, so it survives if the receiver
    // rebuilds the card.
    lock();
    emit confirmed(selected);
}

// Sends the trimmed notes only; the check marks are not part of a revision request.
void PlanCardWidget::onReviseClicked()
{
    if (m_finished || !m_notes)
        return;
    const QString feedback = m_notes->toPlainText().trimmed();
    if (feedback.isEmpty())
        return;
    lock();
    emit reviseRequested(feedback);
}

void PlanCardWidget::onCancelClicked()
{
    if (m_finished)
        return;
    lock();
    emit cancelled();
}

// Sets m_finished, which nothing in the class resets, so the card cannot be opened again. Controls
// that were never built are null and are skipped, which lets this run on a read-only or still
// empty card.
void PlanCardWidget::lock()
{
    m_interactive = false;
    m_finished = true;
    for (QWidget *control : {static_cast<QWidget *>(m_revise), static_cast<QWidget *>(m_start),
                             static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_notes),
                             static_cast<QWidget *>(m_stepList)}) {
        if (control)
            control->setEnabled(false);
    }
}

// Sets each row's height from its wrapped text and fixes the list at their sum, since rows beyond
// the list's height could not be scrolled to. The argument is the width available to the list, not
// to the card.
void PlanCardWidget::fitStepList(int width)
{
    if (!m_stepList)
        return;
    const int w = qMax(width, 40);
    m_stepList->setMaximumWidth(w);
    if (m_stepList->count() == 0) {
        m_stepList->setFixedHeight(0);
        return;
    }
    // The 14 pixel size comes from the style sheet's item rule, which the list's own font() does
    // not reflect, so it is repeated here; change both together.
    QFont font = m_stepList->font();
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height() + 6;
    // A list 380 wide measures text at 352; one 60 wide would give 32 and is raised to 40.
    const int textWidth = w - 28 <= 40 ? 40 : w - 28;
    int sum = 0;
    for (int row = 0; row < m_stepList->count(); ++row) {
        const QListWidgetItem *item = m_stepList->item(row);
        if (item->isHidden())
            continue;
        const QRect box = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft,
                                               item->text());
        // With a font height of 18, a row takes at least 24. A one-line step at 24 and a two-line
        // step with a box of 36, hence 42, sum to 66 and give a list height of 70.
        const int itemHeight = qMax(lineHeight, box.height() + 6);
        sum += itemHeight;
        m_stepList->item(row)->setSizeHint(QSize(textWidth, itemHeight));
    }
    m_stepList->setFixedHeight(qMax(lineHeight, sum + 4));
}

// Makes the present width the maximum as well, so the card can grow beyond it only after
// fitToWidth has set a larger maximum.
void PlanCardWidget::fitToOwnWidth()
{
    setMaximumWidth(width());
    fitStepList(qMax(width() - 20, 40));
    layout()->activate();
    updateGeometry();
}

// Leaves 8 pixels beside the card: 500 gives a maximum of 492 and a list of 472. Widths below 9
// are ignored, and small ones are raised to a card of 80.
void PlanCardWidget::fitToWidth(int width)
{
    if (width < 9 || !layout())
        return;
    setMaximumWidth(qMax(width - 8, 80));
    // Uses the new maximum rather than width(), which may still hold the size from before the
    // change.
    if (m_stepList)
        fitStepList(qMax(maximumWidth() - 20, 40));
    layout()->activate();
    updateGeometry();
}

void PlanCardWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (width() >= 9 && layout())
        fitToOwnWidth();
}

// Activates the layout first so that heights just set by fitStepList count. Before the first
// setPlan there is no layout, and QFrame's own hint is used.
QSize PlanCardWidget::sizeHint() const
{
    if (QLayout *column = layout()) {
        column->activate();
        const QSize hint = column->sizeHint();
        if (hint.height() > 1)
            return hint;
    }
    return QFrame::sizeHint();
}
