#include "moduleshowform.h"

moduleshowform::moduleshowform(QWidget *parent) : QWidget(parent) {}

void moduleshowform::setModuleFrames(const QList<QWidget *> &) {}

QList<QWidget *> moduleshowform::moduleFrames() const { return {}; }
