/*
 * Builds the common frame of the simulator's dialogs: a transparent frameless window holding a
 * rounded surface with a title bar above a content area. The base constructor creates all of this,
 * so a derived constructor can add its widgets to the content layout and set its title straight
 * away. One style sheet set on the dialog also reaches widgets added later and finds the parts by
 * object name.
 */
#include "SimStyledDialog.h"

#include <foundation/widgets/FramelessWindowDrag.h>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The '#' selectors must match the names given with setObjectName below; a renamed widget silently
// loses its style. The SimStyledDialog selector also matches derived classes.
const char kStyle[] =
    "SimStyledDialog { background: transparent; }"
    "#windowSurface { background: rgb(120, 120, 120); border: 1px solid rgb(120, 120, 120); border-radius: 12px; }"
    "#titleBar { background: #004098; border-top-left-radius: 12px; border-top-right-radius: 12px; }"
    "#titleLabel { color: #f1f3f7; font-weight: 600; }"
    "QToolButton { color: #e4e8ef; background: transparent; border: none; padding: 6px 8px; border-radius: 6px; }"
    "QToolButton:hover { background: #3a4150; }"
    "QToolButton#closeButton:hover { background: #d9534f; color: white; }"
    "#dialogContent { background: rgb(120, 120, 120); }"
    "#dialogContent QTableWidget { background: rgb(190, 190, 190); color: #202020; gridline-color: #909090; }"
    "#dialogContent QHeaderView::section { background: rgb(170, 170, 170); color: #202020; padding: 4px;"
    " border: 1px solid #909090; }"
    "#dialogContent QPlainTextEdit, #dialogContent QLineEdit { background: rgb(190, 190, 190); color: #202020;"
    " min-height: 22px; }"
    "#dialogContent QComboBox { background: rgb(190, 190, 190); color: #202020; min-height: 22px; min-width: 160px;"
    " padding: 1px 6px; border: 1px solid #909090; }"
    "#dialogContent QComboBox::drop-down { width: 22px; border-left: 1px solid #909090; }"
    "#dialogContent QComboBox QAbstractItemView { background: rgb(190, 190, 190);"
    " selection-background-color: rgb(160, 160, 160); }"
    "#dialogContent QLabel { color: #f1f3f7; background: transparent; }"
    "#dialogContent QPushButton { background: rgb(190, 190, 190); color: #202020; padding: 4px 12px;"
    " border: 1px solid #909090; border-radius: 4px; }"
    "#dialogContent QPushButton:hover { background: rgb(210, 210, 210); }"
    "#dialogContent QDialogButtonBox QPushButton { min-width: 72px; }";
} // namespace

// Returns an empty bar and, through row, the layout the caller fills; row must not be null. The
// parent owns the bar, and the bar owns its layout.
QWidget *createSimTitleBar(QWidget *parent, QHBoxLayout **row)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("titleBar"));
    // Makes the plain widget paint the background given by the style sheet.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(36);
    *row = new QHBoxLayout(bar);
    (*row)->setContentsMargins(12, 0, 6, 0);
    (*row)->setSpacing(8);
    return bar;
}

SimStyledDialog::SimStyledDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint)
{
    // Without translucency the margin around the surface and the corners outside its 12 pixel
    // radius would be painted as an opaque rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    // The 8 pixel margin leaves room inside the window for the shadow, which cannot be drawn
    // beyond the window's edge.
    outer->setContentsMargins(8, 8, 8, 8);
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("windowSurface"));
    m_surface->setAttribute(Qt::WA_StyledBackground);
    auto *shadow = new QGraphicsDropShadowEffect(m_surface);
    shadow->setBlurRadius(24);
    shadow->setColor(QColor(0, 0, 0, 120));
    shadow->setOffset(0, 4);
    m_surface->setGraphicsEffect(shadow);
    outer->addWidget(m_surface);

    auto *surfaceLayout = new QVBoxLayout(m_surface);
    // Zero margins and spacing let the title bar meet the surface's edges, where both have the
    // same upper corner radius.
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->setSpacing(0);
    QHBoxLayout *titleLayout = nullptr;
    m_titleBar = createSimTitleBar(m_surface, &titleLayout);
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_closeButton = new QToolButton(m_titleBar);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setText(QStringLiteral("×"));
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_closeButton);
    surfaceLayout->addWidget(m_titleBar);

    auto *content = new QWidget(m_surface);
    content->setObjectName(QStringLiteral("dialogContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(12, 12, 12, 12);
    m_contentLayout->setSpacing(8);
    // The stretch gives all extra height to the content, while the title bar keeps its fixed 36
    // pixels.
    surfaceLayout->addWidget(content, 1);

    setStyleSheet(QString::fromUtf8(kStyle));
    // Closing by the button counts as a cancel. reject() also deletes the dialog where
    // WA_DeleteOnClose is set.
    connect(m_closeButton, &QToolButton::clicked, this, &QDialog::reject);
    (new FramelessWindowDrag(this))->addHandle(m_titleBar);
}

// Sets the title twice: for the system, such as the task bar, and for the label drawn here.
// QWidget's function is not virtual, so a call through a QWidget or QDialog pointer bypasses this
// one and leaves the label unchanged.
void SimStyledDialog::setWindowTitle(const QString &title)
{
    QDialog::setWindowTitle(title);
    m_titleLabel->setText(title);
}
