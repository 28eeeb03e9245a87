#pragma once

#include <plcmodel/PLC_Var.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct userFuncPortItem;

// The pin names of a call box's two sides, over its pins or over a block's
// interface: inputs and in-outs on the left, outputs and the return value on
// the right.
struct CallBoxSides
{
    QStringList in;
    QStringList out;
};
CallBoxSides callBoxSides(const std::vector<std::shared_ptr<userFuncPortItem>> &pins);
CallBoxSides callBoxSides(const std::vector<PLC_VAR_PTR> &variables);

// The grid rows of a call box: one per pin of its longer side and one for its head.
int callBoxRows(const std::vector<std::shared_ptr<userFuncPortItem>> &pins);
int callBoxRows(const std::vector<PLC_VAR_PTR> &variables);

// The grid columns of a call box over a block's interface and a title, as
// whoever shows the box draws them (the font sets the width).
using CallBoxColumns = std::function<int(const std::vector<PLC_VAR_PTR> &variables, const QString &title)>;
