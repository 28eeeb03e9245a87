/*
 * Shows a reasoning text folded to a few lines, with a button that opens and closes it. The
 * constructor only stores the text and flags as properties; layoutThoughtBlock fills the label,
 * sets its height and decides whether the button shows, so it has to run with a usable width
 * before the text appears. It also stores that width, and a click flips the expanded flag and lays
 * the block out again with it. Folding and height both rest on wrappedLines, so they agree on what
 * a line is.
 */
#include "ChartThoughtBlock.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTextLayout>
#include <QLabel>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {

constexpr int kFoldedLines = 3;

QString paneTr(const char *text)
{
    return QCoreApplication::translate("ChartSessionPane", text);
}

// Lines of the text wrapped at the width as a word-wrapped label wraps it.
int wrappedLines(const QString &text, int width, const QFont &font)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    // QTextLayout wraps one paragraph, so the text is split at its line feeds and the counts are
    // added up.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width fixes where this line ends and with it where the next createLine starts.
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

int lineHeight(const QFont &font)
{
    const QFontMetrics metrics(font);
    // A font with negative leading has a line spacing below its height; the larger value keeps
    // lines from being clipped.
    return qMax(metrics.lineSpacing(), metrics.height());
}

} // namespace

ChartThoughtBlock::ChartThoughtBlock(const QString &text, bool archived, QWidget *parent)
    : QFrame(parent)
{
    // The object name serves both the style sheet's selector and the check in layoutThoughtBlock,
    // so all three must change together.
    setObjectName(QStringLiteral("ChartSessionThoughtBlock"));
    setProperty("thoughtFullText", text.trimmed());
    setProperty("thoughtExpanded", false);
    setProperty("archivedThought", archived);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setStyleSheet(QStringLiteral("QFrame#ChartSessionThoughtBlock { background: #f6f6f6; border-left: 3px solid "
                                 "#d4d4d4; border-radius: 4px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 8, 6);
    layout->setSpacing(2);
    m_body = new QLabel(this);
    m_body->setObjectName(QStringLiteral("ChartSessionThoughtBody"));
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->setStyleSheet(QStringLiteral("color: #777; font-size: 12px; background: transparent; border: none;"));
    // Ignored keeps long text from widening the block; the height comes from layoutThoughtBlock.
    m_body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(m_body);
    m_expand = new QToolButton(this);
    m_expand->setObjectName(QStringLiteral("ChartSessionThoughtExpandBtn"));
    m_expand->setAutoRaise(true);
    m_expand->setCursor(Qt::PointingHandCursor);
    m_expand->setStyleSheet(QStringLiteral("QToolButton { border: none; color: #005fb8; font-size: 12px; padding: 0; "
                                           "background: transparent; }"));
    m_expand->hide();
    layout->addWidget(m_expand, 0, Qt::AlignLeft);
    connect(m_expand, &QToolButton::clicked, this, [this] {
        const bool expanded = !property("thoughtExpanded").toBool();
        setProperty("thoughtExpanded", expanded);
        // The layout runs before the signal, so a listener that measures the row gets the new
        // height.
        layoutThoughtBlock(this, property("thoughtWidth").toInt(), 0);
        emit expandedChanged(expanded);
    });
}

void layoutThoughtBlock(QWidget *block, int width, int fallbackWidth)
{
    if (!block || block->objectName() != QLatin1String("ChartSessionThoughtBlock"))
        return;
    auto *body = block->findChild<QLabel *>(QStringLiteral("ChartSessionThoughtBody"));
    const QString text = block->property("thoughtFullText").toString();
    if (!body || text.isEmpty())
        return;
    const int blockWidth = width > 8 ? width : fallbackWidth;
    const QMargins margins = block->layout() ? block->layout()->contentsMargins() : QMargins();
    // With the constructor's margins a width of 300 leaves 300 - 10 - 8 = 282 for the text.
    const int w = blockWidth - margins.left() - margins.right();
    if (w < 9)
        return;
    // Polishing applies the style sheet's 12px font; without it the text could be measured with
    // another font.
    body->ensurePolished();
    const QFont font = body->font();
    const int lines = qMax(1, wrappedLines(text, w, font));
    const bool collapsible = !block->property("archivedThought").toBool() && lines > kFoldedLines;
    const bool expanded = block->property("thoughtExpanded").toBool();
    const QString shown = collapsible && !expanded ? elideToLines(text, kFoldedLines, w, font) : text;
    // The full block width is kept, not w, since the next layout subtracts the margins again.
    block->setProperty("thoughtWidth", blockWidth);
    body->setText(shown);
    body->setFixedHeight(wrappedLines(shown, w, font) * lineHeight(font) + 2);
    if (auto *expand = block->findChild<QToolButton *>(QStringLiteral("ChartSessionThoughtExpandBtn"))) {
        expand->setText(expanded ? paneTr("Collapse") : paneTr("Expand"));
        expand->setVisible(collapsible);
    }
    if (block->layout())
        block->layout()->activate();
}

QString elideToLines(const QString &text, int lines, int width, const QFont &font)
{
    if (text.isEmpty() || lines <= 0 || width <= 8)
        return text;
    if (wrappedLines(text, width, font) <= lines)
        return text;
    // Binary search for the longest fitting prefix: a prefix of length low fits, and one longer
    // than high does not.
    int low = 0;
    int high = text.size();
    while (low < high) {
        // Rounding up makes low advance: with low 3 and high 4 the probe is 4, while rounding down
        // would try 3 forever.
        const int probe = (low + high + 1) / 2;
        if (wrappedLines(text.left(probe), width, font) > lines)
            high = probe - 1;
        else
            low = probe;
    }
    const QString prefix = text.left(low).trimmed();
    return low < text.size() && !prefix.isEmpty() ? prefix + QStringLiteral("\u2026") : prefix;
}
