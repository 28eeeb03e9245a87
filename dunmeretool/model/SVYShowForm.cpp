#include "SVYShowForm.h"

#include "moduleFrame.h"

#include <dunmeretool/shell/VTextForm.h>

#include <QHBoxLayout>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char kPlain[] = "QWidget{border:0px solid #B0C4DE;border-radius:0px;}";
const char kBordered[] = "QWidget{border:1px solid #B0C4DE;border-radius:3px;}";

} // namespace

SVYShowForm::SVYShowForm(QWidget *parent) : moduleshowform(parent)
{
    setObjectName(QStringLiteral("SVYShowForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(847, 163);
    setMinimumSize(30, 0);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_4"));
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(widget);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    const char *names[] = {"horizontalLayout", "horizontalLayout_2", "horizontalLayout_3"};
    for (int i = 0; i < 3; ++i) {
        rows[i] = new QHBoxLayout;
        rows[i]->setObjectName(QLatin1String(names[i]));
        rows[i]->setSpacing(0);
        rows[i]->setContentsMargins(0, 0, 0, 0);
        column->addLayout(rows[i]);
    }
    column->addItem(new QSpacerItem(30, 100, QSizePolicy::Minimum, QSizePolicy::Expanding));
    widget->setStyleSheet(moduleFrameStyleSheet());
    outer->addWidget(widget);
    outer->addItem(new QSpacerItem(797, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

SVYShowForm::~SVYShowForm()
{
    for (VTextForm *form : blank)
        delete form;
    for (int i = 0; i < 2; ++i) {
        delete number[i];
        delete label[i];
    }
}

void SVYShowForm::addModuleFrame(QWidget *frame)
{
    auto *entry = qobject_cast<moduleFrame *>(frame);
    if (frameCount == 0) {
        for (VTextForm *&form : blank) {
            form = new VTextForm(QString());
            form->setStyleSheet(QLatin1String(kPlain));
            rows[0]->addWidget(form);
        }
        rows[0]->addWidget(frame);
    } else if (frameCount <= 2 && entry) {
        const int row = frameCount;
        entry->hideCaption();
        const QPixmap picture(entry->pixmapPath);
        frame->setFixedSize(picture.width() + 1, picture.height() - 1);
        number[row - 1] = new VTextForm(QString::number(frameCount));
        label[row - 1] = new VTextForm(entry->showName);
        number[row - 1]->setTextBackground(QColor(0, 64, 152));
        label[row - 1]->setStyleSheet(QLatin1String(kBordered));
        if (row == 1)
            number[0]->setStyleSheet(
                QStringLiteral("QWidget{background-color: rgb(0, 64, 152);border:1px solid #B0C4DE;border-radius:3px;}"));
        rows[row]->addWidget(number[row - 1]);
        rows[row]->addWidget(label[row - 1]);
        rows[row]->addWidget(frame);
    }
    ++frameCount;
}
