/*
 * Shows a modal, frameless message box with its own title bar, and gives static calls in the
 * manner of QMessageBox that block until it is answered. The constructors let build() create the
 * widgets, then buttons are added to the button box it made. A click on a button, or reject() for
 * the title bar's close button and Escape, records the answer in m_result or m_clickedButton
 * before the dialog ends, so that run() can read it after exec(). The text's height is fitted
 * again whenever the text changes or the box is resized or shown.
 */
#include "ModernMessageBox.h"

#include "DesktopCompositing.h"

#include <foundation/widgets/FramelessWindowDrag.h>

#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMinWidth = 420;
// Bounds for adjustTextHeight(): a longer text scrolls inside the view instead of making the box
// taller.
constexpr int kMinTextHeight = 28;
constexpr int kMaxTextHeight = 120;
constexpr int kTextHeightExtra = 6;
constexpr int kButtonHeight = 28;

// The selector names the panel's object name, so the white background stays off the child widgets;
// a renamed object would lose its style.
const char *const kPanelStyle = "#modernMessagePanel {background-color: #FFFFFF;border-radius: 2px;}";
const char *const kCloseButtonStyle =
    "QToolButton#modernMessageTitleCloseButton {  border: none;  background: transparent;  color: #FFFFFF;  "
    "font-size: 16px;  font-weight: bold;  padding: 0;}QToolButton#modernMessageTitleCloseButton:hover {  "
    "background: rgba(255, 255, 255, 0.16);  border-radius: 2px;}QToolButton#modernMessageTitleCloseButton:pressed "
    "{  background: rgba(255, 255, 255, 0.24);}";
const char *const kSecondaryButtonStyle =
    "QPushButton {background-color: #F4F6F8;border: 1px solid #D9DEE4;border-radius: 6px;padding: 2px "
    "12px;color: #1F2328;}QPushButton:hover { background-color: #EDEFF2; }QPushButton:pressed { "
    "background-color: #E1E5EA; }";
const char *const kPrimaryButtonStyle =
    "QPushButton {background-color: #2F7CF6;border: 1px solid #2F7CF6;border-radius: 6px;padding: 2px "
    "12px;color: #FFFFFF;}QPushButton:hover { background-color: #256CE0; }QPushButton:pressed { "
    "background-color: #1F60C8; }";

// The flags setStandardButtons() looks for. Bits that name no button, such as
// QMessageBox::Default, are not listed and so never reach the button box.
const QMessageBox::StandardButton kAllStandard[] = {
    QMessageBox::Ok,       QMessageBox::Open,     QMessageBox::Save,  QMessageBox::Cancel,
    QMessageBox::Close,    QMessageBox::Discard,  QMessageBox::Apply, QMessageBox::Reset,
    QMessageBox::RestoreDefaults, QMessageBox::Help, QMessageBox::SaveAll, QMessageBox::Yes,
    QMessageBox::YesToAll, QMessageBox::No,       QMessageBox::NoToAll, QMessageBox::Abort,
    QMessageBox::Retry,    QMessageBox::Ignore,
};

// A kind other than the three named gets the information icon, so an unknown number still shows
// one.
QIcon kindIcon(QStyle *style, int kind)
{
    switch (kind) {
    case ModernMessageBox::Question: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case ModernMessageBox::Warning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case ModernMessageBox::Critical: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
}

// The style's close icon drawn white, for the dark title bar.
QIcon whiteCloseIcon(QStyle *style)
{
    QIcon source = style->standardIcon(QStyle::SP_TitleBarCloseButton);
    if (source.isNull())
        source = style->standardIcon(QStyle::SP_DialogCloseButton);
    // A null icon tells build() to write an "x" on the button instead.
    if (source.isNull())
        return QIcon();
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    source.paint(&painter, pixmap.rect());
    // SourceIn keeps the alpha already painted and replaces the colour, so the white fill takes
    // the shape of the icon; in the default mode it would cover the whole square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), Qt::white);
    // The painter must let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

ModernMessageBox::ModernMessageBox(int kind, QWidget *parent, const QString &title, const QString &text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
    : QDialog(parent)
{
    // build() has to come first: it creates m_buttons, which setStandardButtons() fills.
    build(kind, title, text);
    setStandardButtons(buttons, defaultButton);
}

ModernMessageBox::ModernMessageBox(int kind, QWidget *parent, const QString &title, const QString &text)
    : QDialog(parent)
{
    // Starts with no buttons; the caller adds them with setStandardButtons() or addButton(). Until
    // then the title bar's close button and Escape still end the box.
    build(kind, title, text);
}

ModernMessageBox::~ModernMessageBox() = default;

void ModernMessageBox::build(int kind, const QString &title, const QString &text)
{
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The panel's shadow lies on see-through margins; a desktop that composes no window would draw them black.
    const bool seeThrough = desktopComposites();
    // Set before the box is first shown, as the native window gets its alpha channel when it is
    // created.
    setAttribute(Qt::WA_TranslucentBackground, seeThrough);
    setMinimumWidth(kMinWidth);
    setWindowTitle(title);

    auto *outer = new QVBoxLayout(this);
    // Margin and shadow go together: 16 pixels around the panel when see-through, else none, and
    // the panel fills the window to its edge.
    const int margin = seeThrough ? 16 : 0;
    outer->setContentsMargins(margin, margin, margin, margin);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("modernMessagePanel"));
    m_panel->setStyleSheet(QLatin1String(kPanelStyle));
    if (seeThrough) {
        auto *shadow = new QGraphicsDropShadowEffect(m_panel);
        shadow->setBlurRadius(28);
        shadow->setOffset(0, 8);
        shadow->setColor(QColor(0, 0, 0, 45));
        m_panel->setGraphicsEffect(shadow);
    }
    outer->addWidget(m_panel);

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    m_titleBar = new QWidget(m_panel);
    m_titleBar->setObjectName(QStringLiteral("modernMessageTitle"));
    m_titleBar->setFixedHeight(40);
    m_titleBar->setCursor(Qt::SizeAllCursor);
    auto *titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(10, 4, 6, 4);
    titleLayout->setSpacing(6);
    m_iconLabel = new QLabel(m_titleBar);
    m_iconLabel->setFixedSize(24, 24);
    m_iconLabel->setPixmap(kindIcon(style(), kind).pixmap(24, 24));
    m_iconLabel->setCursor(Qt::SizeAllCursor);
    m_titleLabel = new QLabel(m_titleBar);
    // Set to plain text so that a title holding markup is shown as written; a label's default
    // format would guess and might render it.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setText(title);
    m_titleLabel->setObjectName(QStringLiteral("modernMessageTitleLabel"));
    m_titleLabel->setWordWrap(false);
    m_titleLabel->setCursor(Qt::SizeAllCursor);
    m_closeButton = new QToolButton(m_titleBar);
    m_closeButton->setObjectName(QStringLiteral("modernMessageTitleCloseButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_closeButton->setIconSize(QSize(12, 12));
    m_closeButton->setFixedSize(24, 24);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QLatin1String(kCloseButtonStyle));
    const QIcon closeIcon = whiteCloseIcon(style());
    if (closeIcon.isNull())
        m_closeButton->setText(QStringLiteral("x"));
    else
        m_closeButton->setIcon(closeIcon);
    titleLayout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    titleLayout->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
    titleLayout->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    panelLayout->addWidget(m_titleBar);
    connect(m_closeButton, &QToolButton::clicked, this, &ModernMessageBox::reject);
    // The close button is no handle: the drag consumes left presses, so a click on it would never
    // come about. The box owns the drag object, which needs no delete.
    auto *drag = new FramelessWindowDrag(this);
    for (QWidget *handle : {m_titleBar, static_cast<QWidget *>(m_iconLabel), static_cast<QWidget *>(m_titleLabel)})
        drag->addHandle(handle);

    auto *body = new QWidget(m_panel);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 14);
    bodyLayout->setSpacing(14);
    m_text = new QTextBrowser(body);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_text->document()->setDocumentMargin(2);
    m_text->setMinimumHeight(kMinTextHeight);
    m_text->setMaximumHeight(kMaxTextHeight);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_text, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        QMenu *menu = m_text->createStandardContextMenu(position);
        menu->setObjectName(QStringLiteral("blackmenu"));
        // createStandardContextMenu() leaves the menu to its caller and popup() returns at once,
        // so the menu deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    });
    // A link opens only as a web page, never a file or a program the text names.
    m_text->setOpenLinks(false);
    connect(m_text, &QTextBrowser::anchorClicked, this, [](const QUrl &link) {
        if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(link);
    });
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The height is not fitted here: the layout has given the view no final width yet.
    // resizeEvent() and showEvent() do it.
    m_text->setPlainText(text);
    m_buttons = new QDialogButtonBox(body);
    m_buttons->setCenterButtons(false);
    bodyLayout->addWidget(m_text);
    // Takes up spare height, which keeps the buttons at the bottom when the text is short.
    bodyLayout->addStretch();
    bodyLayout->addWidget(m_buttons);
    panelLayout->addWidget(body);

    // The button box emits clicked for custom buttons as well; standardButton() gives NoButton for
    // those.
    connect(m_buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *button) {
        const auto standard = QMessageBox::StandardButton(int(m_buttons->standardButton(button)));
        if (standard == QMessageBox::NoButton)
            return; // a custom button closes through its own connection
        // Recorded before done() ends exec(). The dialog's code is the button's own value, 1024
        // for Ok, so it matches neither Accepted nor Rejected.
        m_result = standard;
        done(int(standard));
    });
}

void ModernMessageBox::styleButton(QAbstractButton *button, bool primary)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(kButtonHeight);
    button->setStyleSheet(QLatin1String(primary ? kPrimaryButtonStyle : kSecondaryButtonStyle));
}

void ModernMessageBox::setStandardButtons(QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton)
{
    // An empty set becomes a single Ok, so the box has a button to answer with.
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    QDialogButtonBox::StandardButtons wanted;
    // The two button enums are separate types with equal values, so each flag found is carried
    // over by its number: Yes | No here becomes Yes | No of the button box.
    for (QMessageBox::StandardButton flag : kAllStandard) {
        if (buttons & flag)
            wanted |= QDialogButtonBox::StandardButton(int(flag));
    }
    m_buttons->setStandardButtons(wanted);
    // All buttons start in the secondary look; setDefaultButton() below then gives the primary
    // look to one, so it must run after this loop.
    for (QAbstractButton *button : m_buttons->buttons())
        styleButton(button, false);
    // A default that is not among the buttons makes button() return null, which setDefaultButton()
    // ignores.
    if (defaultButton != QMessageBox::NoButton)
        setDefaultButton(m_buttons->button(QDialogButtonBox::StandardButton(int(defaultButton))));
}

// Adds a button with a text of its own. Its click is told apart by the pointer in m_clickedButton,
// since it has no standard value; the box ends with it whatever the role.
QPushButton *ModernMessageBox::addButton(const QString &text, QDialogButtonBox::ButtonRole role)
{
    auto *button = new QPushButton(text, this);
    styleButton(button, false);
    m_buttons->addButton(button, role);
    connect(button, &QPushButton::clicked, this, [this, button] {
        m_clickedButton = button;
        m_result = QMessageBox::NoButton;
        // The code 0 equals QDialog::Rejected, so exec() returns the same as for a dismissed box;
        // m_clickedButton holds the difference. done() does not pass through reject(), so m_result
        // stays NoButton.
        done(0);
    });
    return button;
}

void ModernMessageBox::setDefaultButton(QAbstractButton *button)
{
    // Null and buttons of other classes both fail the cast and change nothing, as only a
    // QPushButton can be a dialog's default.
    auto *push = qobject_cast<QPushButton *>(button);
    if (!push)
        return;
    push->setDefault(true);
    // Return and Space both answer with this button once it has the focus.
    push->setFocus();
    styleButton(push, true);
}

void ModernMessageBox::setText(const QString &text)
{
    m_text->clear();
    // Takes back the link interaction an earlier setHtml() may have switched on.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setPlainText(text);
    adjustTextHeight();
}

void ModernMessageBox::setHtml(const QString &html)
{
    m_text->clear();
    // Makes links clickable; a click arrives at the anchorClicked handler from build(), which
    // opens http and https addresses.
    m_text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_text->setHtml(html);
    adjustTextHeight();
}

// Sets the view's height to that of its text wrapped at the present width. A document 50 high
// gives 50 + 6 = 56; one 200 high gives 206, which is cut to 120 and scrolls; one 10 high gives 16
// and is raised to 28.
void ModernMessageBox::adjustTextHeight()
{
    // Without a width there is nothing to wrap against; a later resize or show measures again.
    const int width = m_text->viewport()->width();
    if (width <= 0)
        return;
    // Must precede size(), whose height depends on where the lines break.
    m_text->document()->setTextWidth(width);
    const int height = int(m_text->document()->size().height()) + kTextHeightExtra;
    m_text->setFixedHeight(qBound(kMinTextHeight, height, kMaxTextHeight));
}

void ModernMessageBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A new width breaks the lines elsewhere, so the old height no longer fits.
    adjustTextHeight();
}

void ModernMessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Fits once more on showing, because a text set while the box was hidden may have been
    // measured at another width.
    adjustTextHeight();
}

// Ends the box without a button click and records the answer that stands for it, so the caller
// gets a button the box offered where one of the candidates is there. The order decides: a Yes |
// No box gives No, one with Ok alone gives Ok.
void ModernMessageBox::reject()
{
    // An answer already recorded is kept.
    if (m_result == QMessageBox::NoButton && !m_clickedButton) {
        // Stays when no candidate is present: a box with just Save and Discard reports Cancel,
        // though it shows no such button.
        m_result = QMessageBox::Cancel;
        for (QMessageBox::StandardButton candidate : {QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::No,
                                                      QMessageBox::Close, QMessageBox::Ignore, QMessageBox::Ok}) {
            if (m_buttons->button(QDialogButtonBox::StandardButton(int(candidate)))) {
                m_result = candidate;
                break;
            }
        }
    }
    // The base class, not this override, closes the dialog; exec() then returns 0 and the answer
    // is in m_result.
    QDialog::reject();
}

// Shared by the four static calls. The box lives on the stack and exec() blocks, so the answer is
// read from the box itself before it is destroyed; the code exec() returns is not used.
QMessageBox::StandardButton ModernMessageBox::run(int kind, QWidget *parent, const QString &title,
                                                  const QString &text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    ModernMessageBox box(kind, parent, title, text, buttons, defaultButton);
    box.exec();
    return box.recordedButton();
}

// This call and the three after it differ in the kind alone, which build() uses to choose the
// icon; buttons and answers work alike in all four.
QMessageBox::StandardButton ModernMessageBox::information(QWidget *parent, const QString &title, const QString &text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::StandardButton defaultButton)
{
    return run(Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ModernMessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return run(Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ModernMessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    return run(Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ModernMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return run(Critical, parent, title, text, buttons, defaultButton);
}
