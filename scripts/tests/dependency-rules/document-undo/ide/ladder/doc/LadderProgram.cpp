#include <QUndoStack>
#include <QPushButton>
#include <QtWidgets/QLabel>
