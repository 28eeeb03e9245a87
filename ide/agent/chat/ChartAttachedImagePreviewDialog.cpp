/*
 * Shows one screenshot in a modal dialog, lets the user mark or crop it, and hands back the edited
 * copy. The constructor creates the view first and then the buttons around it, whose clicks mostly
 * go straight to the view. The view holds the image, the marks and the crop until acceptEdited or
 * copyToClipboard asks it to render them. An accepted image waits in m_result, which the two free
 * functions at the end read once the dialog has closed. The button icons are painted in code by
 * the helpers in the unnamed namespace.
 */
#include "ChartAttachedImagePreviewDialog.h"

#include "ChartDroppedImages.h"
#include "ChartImageEditView.h"
#include "ChartPathTokens.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kSlate(51, 65, 85);

const char kButtonStyle[] = "QToolButton { padding: 4px; border-radius: 6px; border: 1px solid transparent; }"
                            "QToolButton:checked { background: #e8f1ff; border-color: #93c5fd; }"
                            "QToolButton:hover { background: #f1f5f9; }";

using IconPainter = void (*)(QPainter &, double side);

// Icons are drawn at four times their size and scaled down smoothly.
QIcon paintedIcon(int size, IconPainter draw)
{
    // The callbacks get this large side, not the final size. A size of 20 gives 80, and the pen of
    // 80 / 12, about 6.7, shrinks to about 1.7 pixels in the finished icon.
    const int big = size * 4;
    QPixmap pixmap(big, big);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kSlate, big / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter, big);
    painter.end();
    return QIcon(pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The drawing functions take their positions as fractions of the side s, so a shape serves any
// icon size. They may leave the pen, brush, font or transform changed, because paintedIcon makes a
// fresh painter for each icon.
void drawCrop(QPainter &p, double s)
{
    p.drawPolyline(QPolygonF({{s * .1, s * .35}, {s * .1, s * .1}, {s * .35, s * .1}}));
    p.drawPolyline(QPolygonF({{s * .65, s * .9}, {s * .9, s * .9}, {s * .9, s * .65}}));
    // Copying the current pen keeps its width and colour, so the dashed frame matches the two
    // solid corners.
    QPen dashed = p.pen();
    dashed.setStyle(Qt::DashLine);
    p.setPen(dashed);
    p.drawRect(QRectF(s * .25, s * .25, s * .5, s * .5));
}
void drawPen(QPainter &p, double s)
{
    QPainterPath path({s * .15, s * .8});
    path.cubicTo(s * .35, s * .3, s * .6, s * .9, s * .85, s * .2);
    p.drawPath(path);
    p.setBrush(kSlate);
    p.drawEllipse(QPointF(s * .85, s * .2), s * .06, s * .06);
}
void drawRectangle(QPainter &p, double s) { p.drawRoundedRect(QRectF(s * .15, s * .25, s * .7, s * .5), s * .08, s * .08); }
void drawArrow(QPainter &p, double s)
{
    p.drawLine(QPointF(s * .15, s * .85), QPointF(s * .75, s * .25));
    p.setBrush(kSlate);
    p.drawPolygon(QPolygonF({{s * .85, s * .15}, {s * .5, s * .28}, {s * .72, s * .5}}));
}
void drawText(QPainter &p, double s)
{
    QFont font = p.font();
    font.setBold(true);
    // A size in pixels scales with the bitmap; a point size would also depend on the screen's
    // resolution.
    font.setPixelSize(int(s * .8));
    p.setFont(font);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("A"));
}
void drawRedact(QPainter &p, double s)
{
    // Without this the slate pen set by paintedIcon would outline both bars.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(s * .1, s * .25, s * .8, s * .5), s * .08, s * .08);
    p.setBrush(QColor(80, 80, 80));
    p.drawRect(QRectF(s * .1, s * .45, s * .8, s * .1));
}
void drawUndo(QPainter &p, double s)
{
    QPainterPath path({s * .3, s * .4});
    path.cubicTo(s * .6, s * .2, s * .95, s * .5, s * .6, s * .85);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({{s * .3, s * .15}, {s * .3, s * .4}, {s * .55, s * .4}}));
}
void drawClear(QPainter &p, double s)
{
    // The origin moves to the centre first, so the rotation turns the shape about its own middle.
    p.translate(s / 2, s / 2);
    p.rotate(40);
    p.drawRoundedRect(QRectF(-s * .35, -s * .15, s * .7, s * .3), s * .05, s * .05);
    p.drawLine(QPointF(0, -s * .15), QPointF(0, s * .15));
}
void drawCopy(QPainter &p, double s)
{
    p.drawRoundedRect(QRectF(s * .15, s * .15, s * .45, s * .55), s * .06, s * .06);
    p.drawRoundedRect(QRectF(s * .4, s * .3, s * .45, s * .55), s * .06, s * .06);
}
void drawCheck(QPainter &p, double s) { p.drawPolyline(QPolygonF({{s * .15, s * .5}, {s * .4, s * .75}, {s * .85, s * .25}})); }

// Drawn at the final size, unlike paintedIcon, so width is the thickness of the line in icon
// pixels.
QIcon strokeIcon(int size, double width)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kSlate, width, Qt::SolidLine, Qt::RoundCap));
    // The margin leaves room for the round caps. At size 18 the line starts at 3.24, and a width
    // of 5.5 adds a cap of 2.75, which still ends inside the pixmap.
    painter.drawLine(QPointF(size * .18, size / 2.0), QPointF(size * .82, size / 2.0));
    return QIcon(pixmap);
}

// The outer size is fixed at 30 by 30, so a caller may enlarge the icon afterwards, as the
// constructor does with 20, without shifting the row.
QToolButton *toolButton(QWidget *parent, const QIcon &icon, const QString &tip, bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(30, 30);
    button->setStyleSheet(QLatin1String(kButtonStyle));
    return button;
}

} // namespace

// insertMode matters only together with editable: it changes the hint, the tip of the accept
// button and what acceptEdited demands. Without editable there is no accept button, so the
// dialog's own controls can only close it as rejected.
ChartAttachedImagePreviewDialog::ChartAttachedImagePreviewDialog(const QImage &image, bool editable, QWidget *parent,
                                                                 bool insertMode)
    : QDialog(parent), m_insertMode(insertMode)
{
    setWindowTitle(editable ? tr("Preview & edit screenshot") : tr("Preview screenshot"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The primary screen may be null, and then an area of 1280 by 800 is assumed. That gives a
    // window of 1000 by 720: the width of 1200 is capped, the height of 720 is not.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(qMin(available.width() - 80, 1000), qMin(available.height() - 80, 760));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    QString hint;
    if (!editable)
        hint = tr("Copy puts the image on the clipboard for Ctrl+V in chat. Esc closes.");
    else if (insertMode)
        hint = tr("Mark or crop if needed, then OK to insert into chat. Esc cancels without inserting.");
    else
        hint = tr("Mark or crop, then Apply to replace the attachment. Copy puts the image on the clipboard for Ctrl+V in "
                  "chat. Esc cancels.");
    auto *hintLabel = new QLabel(hint, this);
    hintLabel->setObjectName(QStringLiteral("ChartImagePreviewHint"));
    hintLabel->setWordWrap(true);
    hintLabel->setStyleSheet(QStringLiteral("color:#5a6a80; font-size:12px;"));
    layout->addWidget(hintLabel);

    // The view has to exist before addEditTools runs and before the undo and clear buttons are
    // connected, since both use m_view.
    m_view = new ChartImageEditView(this);
    m_view->setObjectName(QStringLiteral("ChartImageEditView"));
    m_view->setImage(image);
    m_view->setEditable(editable);
    layout->addWidget(m_view, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    if (editable)
        addEditTools(row);
    // The stretch pushes the actions to the right edge, whether or not tools stand on the left.
    row->addStretch();
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    // Returns the button so that the caller can connect it in the same expression. The order of
    // the calls is the order on screen: undo, clear, copy, accept.
    auto addAction = [&](IconPainter icon, const QString &tip) {
        QToolButton *button = toolButton(this, paintedIcon(20, icon), tip, false);
        button->setIconSize(QSize(20, 20));
        actions->addWidget(button);
        return button;
    };
    if (editable) {
        connect(addAction(drawUndo, tr("Undo last mark")), &QToolButton::clicked, m_view, &ChartImageEditView::undoLastMark);
        connect(addAction(drawClear, tr("Clear all marks")), &QToolButton::clicked, m_view, &ChartImageEditView::clearMarks);
    }
    connect(addAction(drawCopy, tr("Copy image — paste into chat with Ctrl+V")), &QToolButton::clicked, this,
            &ChartAttachedImagePreviewDialog::copyToClipboard);
    if (editable) {
        const QString tip = insertMode ? tr("OK") : tr("Apply — replace the attachment with the edited image");
        connect(addAction(drawCheck, tip), &QToolButton::clicked, this, &ChartAttachedImagePreviewDialog::acceptEdited);
    }
    row->addLayout(actions);
    layout->addLayout(row);
}

void ChartAttachedImagePreviewDialog::addEditTools(QHBoxLayout *row)
{
    struct Tool {
        int id;
        IconPainter icon;
        QString tip;
    };
    const Tool tools[] = {{Pen, drawPen, tr("Pen — freehand draw")},
                          {Rectangle, drawRectangle, tr("Rectangle outline")},
                          {Arrow, drawArrow, tr("Arrow")},
                          {Text, drawText, tr("Text label")},
                          {Redact, drawRedact, tr("Redact — black out a region")},
                          {Crop, drawCrop, tr("Crop")}};
    auto *toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    for (const Tool &tool : tools) {
        QToolButton *button = toolButton(this, paintedIcon(18, tool.icon), tool.tip, true);
        // The tool's value doubles as its button id, so idClicked passes setTool the right number
        // and button(Pen) below finds its button.
        toolGroup->addButton(button, tool.id);
        row->addWidget(button);
    }
    // Checking a button from code emits no clicked signal, so the view is told the starting tool
    // separately.
    toolGroup->button(Pen)->setChecked(true);
    m_view->setTool(Pen);
    connect(toolGroup, &QButtonGroup::idClicked, m_view, &ChartImageEditView::setTool);

    row->addSpacing(8);
    auto *swatches = new QButtonGroup(this);
    swatches->setExclusive(true);
    const QColor colours[] = {{255, 59, 48}, {255, 149, 0}, {255, 204, 0}, {52, 199, 89}, {0, 122, 255}, {255, 255, 255}};
    for (const QColor &colour : colours) {
        auto *swatch = new QToolButton(this);
        swatch->setCheckable(true);
        swatch->setAutoRaise(true);
        swatch->setFixedSize(22, 22);
        // The colour travels on the button itself, so one connection on the group serves every
        // swatch.
        swatch->setProperty("swatchColor", colour);
        swatch->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 11px; "
                                             "background: %1; }QToolButton:checked { border-color: #0f172a; }"
                                             "QToolButton:hover { border-color: #64748b; }")
                                  .arg(colour.name()));
        swatches->addButton(swatch);
        row->addWidget(swatch);
    }
    // The checked swatch is the first one added and so belongs to colours[0]; reordering the array
    // changes both together.
    swatches->buttons().first()->setChecked(true);
    m_view->setColour(colours[0]);
    connect(swatches, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this, [this](QAbstractButton *button) {
        const QColor colour = button->property("swatchColor").value<QColor>();
        if (colour.isValid())
            m_view->setColour(colour);
    });

    row->addSpacing(8);
    auto *strokes = new QButtonGroup(this);
    strokes->setExclusive(true);
    // iconWidth shapes only the picture on the button, while width goes to the view: the thin
    // choice is drawn 1.5 wide but sets 2.0.
    const struct {
        QString tip;
        double iconWidth;
        double width;
    } widths[] = {{tr("Thin stroke"), 1.5, 2.0}, {tr("Medium stroke"), 3, 3.5}, {tr("Thick stroke"), 5.5, 6.0}};
    for (const auto &stroke : widths) {
        QToolButton *button = toolButton(this, strokeIcon(18, stroke.iconWidth), stroke.tip, true);
        strokes->addButton(button);
        row->addWidget(button);
        // Copied into the lambda by value, because the array is gone when this function returns
        // and the click comes later.
        const double width = stroke.width;
        connect(button, &QToolButton::clicked, this, [this, width] { m_view->setStrokeWidth(width); });
    }
    strokes->buttons().at(1)->setChecked(true);
    m_view->setStrokeWidth(3.0);
}

void ChartAttachedImagePreviewDialog::acceptEdited()
{
    // Replacing an attachment needs a real change, so without marks or a crop the dialog explains
    // this and stays open. In insert mode an untouched screenshot is a valid result and goes on.
    if (!m_insertMode && m_view->marks().isEmpty() && !m_view->hasCrop()) {
        QMessageBox::information(this, tr("Apply"),
                                 tr("Make a crop or mark first. Or Copy and paste with Ctrl+V. Esc keeps the original."),
                                 QMessageBox::Ok);
        return;
    }
    const QImage edited = m_view->renderEdited();
    // A failed render also leaves the dialog open, with the marks still there.
    if (edited.isNull())
        return;
    m_result = edited;
    accept();
}

void ChartAttachedImagePreviewDialog::copyToClipboard()
{
    // Renders the current marks and crop without touching m_result or closing the dialog, so
    // copying never counts as accepting.
    const QImage edited = m_view->renderEdited();
    if (!edited.isNull())
        QApplication::clipboard()->setImage(edited);
}

QImage previewScreenshotForInsert(const QImage &image, QWidget *parent)
{
    if (image.isNull())
        return QImage();
    // The dialog lives on the stack and exec blocks until it closes, so its result is copied out
    // before it is destroyed.
    ChartAttachedImagePreviewDialog dialog(image, true, parent, true);
    return dialog.exec() == QDialog::Accepted ? dialog.resultImage() : QImage();
}

QString editAttachedImage(const QString &fileToken, bool editable, QWidget *parent, const QString &sessionId)
{
    // A token that gives no local path ends quietly with an empty result; only a file that can't
    // be read brings up the warning below.
    const QString path = localPathOfFileToken(fileToken);
    if (path.isEmpty())
        return QString();
    QImageReader reader(path);
    // The format is taken from the file's bytes, so an image with a wrong or missing extension
    // still loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        QMessageBox::warning(parent, QObject::tr("Preview"), QObject::tr("Unable to load this image. It may have been deleted."),
                             QMessageBox::Ok);
        return QString();
    }
    ChartAttachedImagePreviewDialog dialog(image, editable, parent, false);
    // A dialog opened with editable false ends here, as nothing in it accepts; a caller that only
    // wants to show the image can ignore the return value.
    if (dialog.exec() != QDialog::Accepted || dialog.resultImage().isNull())
        return QString();
    return saveDroppedImage(dialog.resultImage(), QStringLiteral("screenshot"), sessionId);
}
