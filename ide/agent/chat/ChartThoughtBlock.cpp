#include "ChartThoughtBlock.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kFoldedLines = 3;

QString paneTr(const char *text)
{
    return QCoreApplication::translate("ChartSessionPane", text);
}

int wrappedHeight(const QString &text, int width, const QFont &font)
{
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height();
}

} // namespace

ChartThoughtBlock::ChartThoughtBlock(const QString &text, bool archived, QWidget *parent)
    : QFrame(parent)
{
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
    const int w = blockWidth - margins.left() - margins.right();
    if (w < 9)
        return;
    body->ensurePolished();
    const QFont font = body->font();
    const int lineSpacing = qMax(1, QFontMetrics(font).lineSpacing());
    const int lines = qMax(1, int(std::ceil(double(wrappedHeight(text, w, font)) / lineSpacing)));
    const bool collapsible = !block->property("archivedThought").toBool() && lines > kFoldedLines;
    const bool expanded = block->property("thoughtExpanded").toBool();
    const QString shown = collapsible && !expanded ? elideToLines(text, kFoldedLines, w, font) : text;
    block->setProperty("thoughtWidth", blockWidth);
    body->setText(shown);
    body->setFixedHeight(wrappedHeight(shown, w, font) + 2);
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
    const int lineSpacing = QFontMetrics(font).lineSpacing();
    const int limit = lines * (lineSpacing < 2 ? 1 : lineSpacing);
    if (wrappedHeight(text, width, font) <= limit)
        return text;
    int low = 0;
    int high = text.size();
    while (low < high) {
        const int probe = (low + high + 1) / 2;
        if (wrappedHeight(text.left(probe), width, font) > limit)
            high = probe - 1;
        else
            low = probe;
    }
    const QString prefix = text.left(low).trimmed();
    return low < text.size() && !prefix.isEmpty() ? prefix + QStringLiteral("\u2026") : prefix;
}
