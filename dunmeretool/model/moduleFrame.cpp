/*
 * Makes one module entry serve as a picture in the strip, a row in the tree and the holder of
 * parameter pages. The picture's labels wait for the first show event, so the caption state is
 * kept in members until then; pages are made when a call needs them. showPages puts the pages into
 * the tabs of pageHost after clearing it, and hidePages takes them out without deleting them.
 * Deleting a frame with a showForm deletes that form but not the frames in it.
 */
#include "moduleFrame.h"

#include "menubase.h"
#include "moduleshowform.h"

#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Every entry of a type shows the same picture: each file is read once and
// again only when it changed on disk.
QPixmap picture(const QString &path)
{
    static QHash<QString, QPair<FileStamp, QPixmap>> read;
    const FileStamp stamp = fileStamp(path);
    if (!stamp.isFile()) {
        read.remove(path);
        return QPixmap(path);
    }
    auto found = read.find(path);
    if (found == read.end() || found->first != stamp)
        found = read.insert(path, {stamp, QPixmap(path)});
    return found->second;
}

} // namespace

moduleFrame::moduleFrame(const QString &moduleName, const QString &moduleFolder, QWidget *parent)
    : QWidget(parent), modulebase(moduleName, moduleFolder), QTreeWidgetItem(QStringList{showName}, RowType)
{
    setObjectName(QStringLiteral("moduleFrame"));
    setWindowTitle(QStringLiteral("Form"));
    resize(68, 379);
    const QSize shown = picture(pixmapPath).size();
    // The 45 extra pixels hold the band (at most 20) and the name (at most 25) that makeFace adds
    // later, so the size is right before there are labels: a 60 by 300 picture gives 61 by 345.
    setFixedSize(shown.width() + 1, shown.height() + 45);
}

// An entry's band, name and picture are made when it is first shown: of the
// entries of every coupler only the shown coupler's are drawn at the opening.
void moduleFrame::makeFace()
{
    // ipLabel doubles as the mark that the face exists, so later shows return at once and other
    // methods test it before touching a label.
    if (ipLabel)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    ipLabel = new QLabel(this);
    ipLabel->setObjectName(QStringLiteral("IP"));
    ipLabel->setMaximumHeight(20);
    // The band's look is the label's: a number in rich text would make each
    // band a text document.
    ipLabel->setStyleSheet(
        QStringLiteral("background-color: rgb(0, 64, 152); color: #FFFFFF; font-size: 12pt; font-weight: bold;"));
    ipLabel->setTextFormat(Qt::PlainText);
    ipLabel->setAlignment(Qt::AlignCenter);
    ipLabel->setWordWrap(false);
    ipLabel->setText(QString::number(bandNumber));
    ipLabel->setHidden(bandHidden);
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setMaximumHeight(25);
    QFont nameFont(QStringLiteral("Arial Narrow"), 8);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    nameLabel->setFont(nameFont);
    nameLabel->setAlignment(Qt::AlignCenter);
    nameLabel->setText(showName);
    nameLabel->setHidden(nameHidden);
    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("label"));
    pictureLabel->setScaledContents(true);
    layout->addWidget(ipLabel);
    layout->addWidget(nameLabel);
    layout->addWidget(pictureLabel);
    const QPixmap shown = picture(pixmapPath);
    pictureLabel->setPixmap(shown);
    pictureLabel->setFixedSize(shown.size());
    pictureLabel->show();
}

void moduleFrame::showEvent(QShowEvent *event)
{
    // Its labels are shown with it: made now, they are not in the show that comes down from the strip.
    makeFace();
    QWidget::showEvent(event);
}

moduleFrame::~moduleFrame()
{
    if (showForm) {
        // The frames in the strip are its child widgets and would be deleted with it, this frame a
        // second time if it is among them, so they are released first.
        for (moduleFrame *frame : showForm->findChildren<moduleFrame *>())
            frame->setParent(nullptr);
        showForm->setParent(nullptr);
        delete showForm;
    }
}

// The type check makes the cast valid: null or a row of another type gives null. The cast also
// shifts the address, as the tree item is not the first base class.
moduleFrame *moduleFrame::fromItem(QTreeWidgetItem *item)
{
    return item && item->type() == RowType ? static_cast<moduleFrame *>(item) : nullptr;
}

// Text that is no number gives slot 0. The number drawn on the band is separate and set by
// showBandNumber.
void moduleFrame::setSlotNumber(const QString &text) { slot = text.toInt(); }

void moduleFrame::showBandNumber(int number)
{
    bandNumber = number;
    if (ipLabel)
        ipLabel->setText(QString::number(number));
}

int moduleFrame::slotNumber() const { return slot; }

void moduleFrame::highlight()
{
    highlighted = true;
    setStyleSheet(QStringLiteral("QWidget{border:1px solid #FF3030;border-radius:3px;}"));
}

void moduleFrame::unhighlight()
{
    highlighted = false;
    setStyleSheet(QString());
}

// showCaption brings back only the band, so the name stays hidden after this.
void moduleFrame::hideCaption()
{
    bandHidden = nameHidden = true;
    if (ipLabel) {
        ipLabel->hide();
        nameLabel->hide();
    }
}

void moduleFrame::showCaption()
{
    bandHidden = false;
    if (ipLabel)
        ipLabel->setHidden(false);
}

void moduleFrame::showPages()
{
    if (!pageHost)
        return;
    if (pagesShown()) {
        reshowPages();
        return;
    }
    // This clears the tabs, including pages another entry left there, and sets the group title to
    // None, so the real title has to come after it.
    hidePages();
    showGroupTitle();
    makePages();
    for (menubase *page : qAsConst(pages)) {
        pageHost->addTab(page, page->title);
        page->activatePage();
    }
    pageHost->update();
}

// Pages on screen already stay in their tabs: taking them out and back in
// restyles every widget of each page, the bulk of a coupler's showing. They
// come back as a fresh showing leaves them: restarted, titled, the first one current.
void moduleFrame::reshowPages()
{
    for (menubase *page : qAsConst(pages))
        page->deactivatePage();
    showGroupTitle();
    for (int i = 0; i < pages.size(); ++i) {
        pageHost->setTabText(i, pages.at(i)->title);
        pages.at(i)->activatePage();
    }
    pageHost->setCurrentIndex(0);
    pageHost->update();
}

void moduleFrame::showGroupTitle()
{
    if (auto *group = qobject_cast<QGroupBox *>(pageHost->parentWidget()))
        group->setTitle(QStringLiteral("%1:%2(%3)").arg(slot).arg(showName, description));
}

// True only when the host's tabs are exactly this entry's pages in order. An entry without pages
// gives false, so showPages then clears the host.
bool moduleFrame::pagesShown() const
{
    if (!pageHost || pages.isEmpty() || pageHost->count() != pages.size())
        return false;
    for (int i = 0; i < pages.size(); ++i)
        if (pageHost->widget(i) != pages.at(i))
            return false;
    return true;
}

void moduleFrame::hidePages()
{
    if (!pageHost)
        return;
    for (menubase *page : qAsConst(pages))
        page->deactivatePage();
    // Removing a tab does not delete its widget, and clearing the parent keeps the host from
    // deleting it later. Index 0 is read each time because the remaining tabs move down.
    while (pageHost->count() > 0) {
        QWidget *shown = pageHost->widget(0);
        pageHost->removeTab(0);
        shown->hide();
        shown->setParent(nullptr);
    }
    for (menubase *page : qAsConst(pages)) {
        page->hide();
        page->setParent(nullptr);
    }
    if (auto *group = qobject_cast<QGroupBox *>(pageHost->parentWidget()))
        group->setTitle(QStringLiteral("None"));
}

void moduleFrame::notifyPagesShown()
{
    for (menubase *page : qAsConst(pages))
        page->activatePage();
}

void moduleFrame::setLanguage(int lang)
{
    if (lang == language)
        return;
    loadTranslation(lang);
    for (menubase *page : qAsConst(pages)) {
        page->retranslatePage(lang);
        if (pageHost) {
            // The title is read after retranslatePage, which may have changed it. A page outside
            // the host has index -1 and is skipped.
            const int index = pageHost->indexOf(page);
            if (index >= 0)
                pageHost->setTabText(index, page->title);
        }
    }
    language = lang;
}

void moduleFrame::restoreDefaults()
{
    // Pages are made first, so defaults also reach an entry that was never opened.
    makePages();
    for (menubase *page : qAsConst(pages))
        page->restoreDefaults(highlighted);
}

void moduleFrame::notifyScanFinished()
{
    markScanned();
    // Only pages already made are told; none are made here.
    for (menubase *page : qAsConst(pages))
        page->moduleScanned(this);
}

void moduleFrame::refreshPages()
{
    for (menubase *page : qAsConst(pages))
        page->activatePage();
}

QByteArray moduleFrame::pagesParameterData() const { return shareData(); }

int moduleFrame::setPagesParameterData(const QByteArray &bytes)
{
    makePages();
    return offerToPages(bytes);
}

int moduleFrame::pagesInputSize() const
{
    // When pages add to the image they are made even from this const method; otherwise only those
    // already made are counted, and none gives 0. pagesOutputSize works alike.
    if (pagesAddToImage())
        const_cast<moduleFrame *>(this)->makePages();
    int size = 0;
    for (menubase *page : pages)
        size += page->inputSize();
    return size;
}

int moduleFrame::pagesOutputSize() const
{
    if (pagesAddToImage())
        const_cast<moduleFrame *>(this)->makePages();
    int size = 0;
    for (menubase *page : pages)
        size += page->outputSize();
    return size;
}

void moduleFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        showPages();
        // A frame outside a tree has no treeWidget, so only its pages are shown.
        if (QTreeWidget *tree = treeWidget())
            tree->setCurrentItem(this);
    }
    QWidget::mousePressEvent(event);
}

// A QWidget subclass does not paint a style sheet border by itself; without this, highlight would
// not outline the frame.
void moduleFrame::paintEvent(QPaintEvent *)
{
    // Lets the style sheet draw the frame's border.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
