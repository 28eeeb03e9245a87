/*
 * Puts networks in a checkable list with a zoom slider and lays the checked ones out over printed
 * pages. The constructor builds the widgets by hand and names them, since the button and slider
 * slots are found by those names. Printing opens a modal preview whose paint requests come back to
 * paintPages, which reads the check marks and the slider afresh at each call. m_pageRect links the
 * two: it holds the page measured before the preview opens and is cleared once it closes. The list
 * items carry plain pointers, so the networks must outlive the dialog's use of them.
 */
#include "PrtSetSeletDlg.h"

#include "LDEditbaseForm.h"
#include "LDScene.h"
#include "LadderParams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// Lets the pointer travel in a QVariant, as the list items' user data needs.
Q_DECLARE_METATYPE(LDEditbaseForm *)

PrtSetSeletDlg::PrtSetSeletDlg(const QList<LDEditbaseForm *> &networks, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrtSetSeletDlg"));
    setFixedSize(374, 439);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setGeometry(10, 10, 251, 385);
    listWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *zoomRow = new QWidget(this);
    zoomRow->setObjectName(QStringLiteral("layoutWidget"));
    zoomRow->setGeometry(10, 400, 251, 31);
    auto *h = new QHBoxLayout(zoomRow);
    h->setObjectName(QStringLiteral("horizontalLayout"));
    h->setContentsMargins(0, 0, 0, 0);
    auto *zoomCaption = new QLabel(tr("Zoom"), zoomRow);
    zoomCaption->setObjectName(QStringLiteral("label"));
    h->addWidget(zoomCaption);
    ZoomSlider = new QSlider(Qt::Horizontal, zoomRow);
    ZoomSlider->setObjectName(QStringLiteral("ZoomSlider"));
    ZoomSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    h->addWidget(ZoomSlider);
    labelZoom = new QLabel(zoomRow);
    labelZoom->setObjectName(QStringLiteral("labelZoom"));
    h->addWidget(labelZoom);
    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("layoutWidget1"));
    buttons->setGeometry(270, 10, 95, 170);
    auto *v = new QVBoxLayout(buttons);
    v->setObjectName(QStringLiteral("verticalLayout"));
    v->setContentsMargins(0, 0, 0, 0);
    // Each name must match its slot, on_<name>_clicked; a renamed button would lose its slot
    // without a compile error.
    const struct
    {
        const char *name;
        QString text;
    } names[] = {{"btnPrt", tr("Print")},
                 {"btnSel", tr("Select All")},
                 {"btnClear", tr("Clear Selection")},
                 {"btnRevert", tr("Invert Selection")},
                 {"btnCancel", tr("Close")}};
    for (const auto &b : names) {
        auto *button = new QPushButton(b.text, buttons);
        button->setObjectName(QLatin1String(b.name));
        // The column is 95 pixels wide: a smaller font keeps every caption whole.
        QFont font = button->font();
        // The 14 pixels allow for the button's frame, so a caption may take 81 pixels. The
        // shrinking stops at 6 points; a font sized in pixels reports -1 here and is left alone.
        while (QFontMetrics(font).horizontalAdvance(b.text) + 14 > 95 && font.pointSizeF() > 6)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        button->setFont(font);
        v->addWidget(button);
    }
    setWindowTitle(tr("Program printing"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    for (LDEditbaseForm *network : networks) {
        auto *item = new QListWidgetItem(network->networkLabel(), listWidget);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, QVariant::fromValue(network));
    }
    // The range comes before the value: a slider starts with a maximum of 99, which would clamp
    // 100.
    ZoomSlider->setRange(10, 200);
    ZoomSlider->setSingleStep(1);
    ZoomSlider->setValue(100);
    labelZoom->setText(QStringLiteral("100%"));
    // Must follow the creation and naming of the children, because it searches the existing ones
    // by object name.
    QMetaObject::connectSlotsByName(this);
}

PrtSetSeletDlg::~PrtSetSeletDlg() = default;

void PrtSetSeletDlg::on_ZoomSlider_actionTriggered(int)
{
    // actionTriggered arrives before the slider's value changes, so the new figure is in
    // sliderPosition(), not value(). Setting the value from code does not trigger it, hence the
    // constructor's own "100%".
    labelZoom->setText(QString::number(ZoomSlider->sliderPosition()) + QLatin1Char('%'));
}

void PrtSetSeletDlg::on_btnSel_clicked()
{
    for (int i = 0; i < listWidget->count(); ++i)
        listWidget->item(i)->setCheckState(Qt::Checked);
}

void PrtSetSeletDlg::on_btnClear_clicked()
{
    for (int i = 0; i < listWidget->count(); ++i)
        listWidget->item(i)->setCheckState(Qt::Unchecked);
}

void PrtSetSeletDlg::on_btnRevert_clicked()
{
    for (int i = 0; i < listWidget->count(); ++i) {
        QListWidgetItem *item = listWidget->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Returns the networks in list order, which is also the order they are printed in.
QList<LDEditbaseForm *> PrtSetSeletDlg::checkedNetworks() const
{
    QList<LDEditbaseForm *> networks;
    for (int i = 0; i < listWidget->count(); ++i)
        if (listWidget->item(i)->checkState() == Qt::Checked)
            networks << listWidget->item(i)->data(Qt::UserRole).value<LDEditbaseForm *>();
    return networks;
}

void PrtSetSeletDlg::on_btnPrt_clicked()
{
    QPrinter printer(QPrinter::ScreenResolution);
    // The layout keeps this page even when the preview changes the page set-up.
    m_pageRect = printer.pageRect(QPrinter::DevicePixel);
    // The preview refers to the printer, which is declared first and so outlives it. exec() blocks
    // here while the paint requests run, so the dialog's state stays in place for them.
    QPrintPreviewDialog preview(&printer);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { paintPages(p); });
    preview.exec();
    // An invalid rectangle makes a later direct call of paintPages measure the printer it is
    // given.
    m_pageRect = QRectF();
    close();
}

// Stacks the networks downwards, with cursor as the top of the next one. A network that overruns
// the page is split between rows: the part that fits is drawn, and the rest goes round the loop
// again on a new page.
int PrtSetSeletDlg::paintPages(QPrinter *printer)
{
    const QRectF page = m_pageRect.isValid() ? m_pageRect : printer->pageRect(QPrinter::DevicePixel);
    const double z = ZoomSlider->value() / 100.0;
    const double m = 40 * z;
    const double rowHeight = LadderParams::current().cellHeight * z;
    QPainter painter(printer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter.font();
    // Qt wants a pixel size above zero, so the size is kept at 1 or more.
    font.setPixelSize(std::max(1, int(10 * z)));
    painter.setFont(font);
    // The margin scales with the zoom. With a page 1000 high at 100 %, m is 40, the content starts
    // at 40 and is 920 high, and limit is 959, as QRect::bottom() is top + height - 1.
    const QRect content(0, int(m), int(page.width()), int(page.height() - 2 * m));
    const int limit = content.bottom();
    int pageNumber = 0;
    const auto pageLabel = [&] {
        ++pageNumber;
        painter.drawText(int(content.left() + content.width() / 2), limit, tr("Page %1").arg(pageNumber));
    };
    const auto newPage = [&] {
        printer->newPage();
        pageLabel();
    };
    // The printer starts on its first page, so that page gets its label without newPage(). With
    // nothing checked the result is therefore 1.
    pageLabel();
    double cursor = m;
    for (LDEditbaseForm *network : checkedNetworks()) {
        LDScene *scene = network->ldScene();
        // source (scene units) and target (page pixels) describe the same remaining piece of the
        // network and must be changed together.
        QRectF source = scene->itemsBoundingRect();
        QRectF target(0, cursor, source.width() * z, source.height() * z);
        bool titled = false;
        // Drawn just above the network's first piece, within the margin; the flag keeps
        // continuation pages from repeating it.
        const auto title = [&] {
            if (titled)
                return;
            titled = true;
            painter.drawText(int(5 * z), int(target.top() - 10 * z),
                             network->networkLabel() + QStringLiteral("   ") + network->note());
        };
        for (;;) {
            if (target.top() >= limit) {
                newPage();
                target.moveTop(m);
                continue;
            }
            if (target.bottom() <= limit)
                break;
            QRectF part = target;
            double cut = 0;
            // Takes whole rows off the bottom until the piece fits. With rows of 80, limit 959 and
            // a target from 700 to 1100, the bottom goes to 1020, then 940, leaving cut at 160.
            while (part.bottom() > limit && part.height() > 0) {
                part.setBottom(part.bottom() - rowHeight);
                cut += rowHeight;
            }
            if (part.height() <= 0) {
                // Not even one row fits below the top margin: draw what the page holds.
                if (target.top() <= m)
                    break;
                newPage();
                target.moveTop(m);
                continue;
            }
            title();
            // Dividing by z turns page pixels back into scene units: at 50 % a cut of 80 pixels is
            // 160 units.
            const QRectF sourcePart(source.x(), source.y(), source.width(), source.height() - cut / z);
            scene->render(&painter, part, sourcePart, Qt::KeepAspectRatio);
            // What was cut becomes the new target, at the top margin of the next page.
            target = QRectF(0, m, part.width(), cut);
            source = QRectF(source.x(), sourcePart.bottom(), source.width(), cut / z);
            newPage();
        }
        // Titles a network that was not split; after a split it does nothing.
        title();
        scene->render(&painter, target, source, Qt::KeepAspectRatio);
        cursor = target.bottom() + m;
    }
    return pageNumber;
}
