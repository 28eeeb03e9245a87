#include "VTextForm.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>

VTextForm::VTextForm(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VTextForm"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(20, 50);
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    graphicsView = new QGraphicsView(this);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    layout->addWidget(graphicsView, 0, 0);
    textScene = new QGraphicsScene(this);
    graphicsView->setScene(textScene);
    graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView->rotate(-90);
    textScene->addText(text);
}

void VTextForm::setTextBackground(const QBrush &brush) { textScene->setBackgroundBrush(brush); }
