#include "TitleForm.h"

#include "WindowStyles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>

TitleForm::TitleForm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("widget"));
    band->setStyleSheet(QStringLiteral("background-color: %1;").arg(QStringLiteral("#004098")));
    grid->addWidget(band, 0, 0);
    auto *row = new QHBoxLayout(band);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(5, 0, 5, 0);
    titleButton = new QPushButton(band);
    titleButton->setObjectName(QStringLiteral("Tilebutton_2"));
    titleButton->setMinimumSize(48, 30);
    titleButton->setFlat(true);
    titleButton->setStyleSheet(
        QStringLiteral("QPushButton{font-family:'Segoe UI';font-size:15px;font-weight:600;color:#FFFFFF;}"));
    row->addWidget(titleButton);
    row->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const struct {
        QPushButton **button;
        const char *name;
        const char *icon;
    } buttons[] = {{&maxButton, "maxbutton", ":/new/prefix1/img/normal.png"},
                   {&closeButton, "closebutton", ":/new/prefix1/img/close.png"}};
    for (const auto &b : buttons) {
        *b.button = new QPushButton(band);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setMaximumSize(50, 30);
        (*b.button)->setIcon(QIcon(QLatin1String(b.icon)));
        (*b.button)->setIconSize(QSize(28, 28));
        (*b.button)->setStyleSheet(bandButtonStyleSheet());
        (*b.button)->setFlat(true);
        row->addWidget(*b.button);
    }
    QMetaObject::connectSlotsByName(this);
}

TitleForm *TitleForm::forDialog(QWidget *dialog, const char *objectName, const QString &iconFile, const QString &text)
{
    auto *title = new TitleForm(dialog);
    title->setObjectName(QLatin1String(objectName));
    title->hideMaxButton();
    if (!iconFile.isEmpty())
        title->setTitleIcon(QIcon(iconFile));
    title->setHostWindow(dialog);
    if (!text.isEmpty())
        title->setTitleText(text);
    return title;
}

void TitleForm::setHostWindow(QWidget *window)
{
    hostWindow = window;
    if (hostWindow && !titleText().isEmpty())
        hostWindow->setWindowTitle(titleText());
}

// The frameless window is named to the window system as in its bar.
void TitleForm::setTitleText(const QString &text)
{
    titleButton->setText(text);
    if (hostWindow)
        hostWindow->setWindowTitle(text);
}

QString TitleForm::titleText() const { return titleButton->text(); }

void TitleForm::setTitleIcon(const QIcon &icon)
{
    titleButton->setIcon(icon);
    titleButton->setIconSize(QSize(32, 30));
}

void TitleForm::setTitleIconSize(const QSize &size) { titleButton->setIconSize(size); }

void TitleForm::hideMaxButton() { maxButton->hide(); }

void TitleForm::toggleMaximized() { on_maxbutton_clicked(); }

void TitleForm::on_maxbutton_clicked()
{
    if (!hostWindow)
        return;
    if (hostWindow->isMaximized()) {
        maximizedState = 0;
        maxButton->setIcon(QIcon(QStringLiteral(":/new/prefix1/img/normal.png")));
        hostWindow->showNormal();
    } else {
        hostWindow->showMaximized();
        maximizedState = 1;
        maxButton->setIcon(QIcon(QStringLiteral(":/new/prefix1/img/max.png")));
    }
    maxButton->setIconSize(QSize(30, 30));
}

void TitleForm::on_closebutton_clicked()
{
    if (hostWindow)
        hostWindow->close();
}

void TitleForm::mousePressEvent(QMouseEvent *event)
{
    if (hostWindow && event->button() == Qt::LeftButton)
        dragOffset = event->globalPos() - hostWindow->pos();
}

void TitleForm::mouseMoveEvent(QMouseEvent *event)
{
    if (hostWindow && maximizedState != 1 && (event->buttons() & Qt::LeftButton))
        hostWindow->move(event->globalPos() - dragOffset);
}

void TitleForm::mouseDoubleClickEvent(QMouseEvent *)
{
    if (hostWindow)
        on_maxbutton_clicked();
}
