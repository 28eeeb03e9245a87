#include <QUndoCommand>
#include <QString>
