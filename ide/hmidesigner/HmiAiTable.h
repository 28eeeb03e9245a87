#pragma once

#include <QStringList>
#include <QTableWidget>

#include <functional>

// A table of the HMI frame whose rows can be dragged into the AI chat as
// tool paths, once both callbacks are set.
class HmiAiTable : public QTableWidget
{
    Q_OBJECT
public:
    HmiAiTable(int columns, QWidget *parent);
    ~HmiAiTable() override;

    std::function<QStringList()> pathsProvider;
    std::function<bool()> canDrag;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

namespace Hmi {
// The MIME format of path references dropped on the AI chat, and the
// four-character separator between them.
QString aiPathsMimeType();
QString aiPathSeparator();
QByteArray aiPathsPayload(const QStringList &paths);
} // namespace Hmi
