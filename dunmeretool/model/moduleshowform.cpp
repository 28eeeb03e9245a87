/*
 * Supplies the strip's defaults, which ignore a given frame list and report none, and the shared
 * frame style.
 */
#include "moduleshowform.h"

moduleshowform::moduleshowform(QWidget *parent) : QWidget(parent) {}

void moduleshowform::setModuleFrames(const QList<QWidget *> &) {}

QList<QWidget *> moduleshowform::moduleFrames() const { return {}; }

QString moduleFrameStyleSheet()
{
    return QStringLiteral("moduleFrame,moduleFrame QWidget{border:0px solid #B0C4DE;border-radius:0px;}");
}
