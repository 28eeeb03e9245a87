#include "UserVarAllocation.h"

#include "UserVarTreeModel.h"
#include "UserVarTreeView.h"
#include <variables/tables/VarTreeOps.h>
#include "Var_formForm.h"

#include <app/HorizontalTabWidget.h>
#include <frames/ProgramEditorFrame.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <ladder/cells/Element.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/TypeCompatibility.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr int kLowestRegister = 100;

QString tr_(const char *text)
{
    return QCoreApplication::translate("UserVarPlaceholderResolver", text);
}

void addOccupiedRange(QList<OccupiedRange> &ranges, const QString &address, const PLC_DataType &type)
{
    if (isUserVarAddressPlaceholder(address))
        return;
    OccupiedRange range;
    if (!parseUserVarAddress(address, range.region, range.first, range.last))
        return;
    if (range.first == range.last)
        range.last = range.first + userVarRegisterSpan(type) - 1;
    if (range.first >= 0 && range.last >= range.first)
        ranges.append(range);
}

// The taken registers of the two numbering spaces (M alone; B and D
// together) as disjoint, non-adjacent spans, so the lowest free block is one
// walk over spans instead of a scan of every taken range at every register.
class TakenRegisters
{
public:
    explicit TakenRegisters(const QList<OccupiedRange> &ranges)
    {
        for (const OccupiedRange &range : ranges)
            add(range.region, range.first, range.last);
    }

    void add(UserVarRegion region, qint64 first, qint64 last)
    {
        std::map<qint64, qint64> *spans = spaceOf(region);
        if (!spans || last < first)
            return;
        auto it = spans->upper_bound(first);
        if (it != spans->begin() && std::prev(it)->second + 1 >= first)
            --it;
        while (it != spans->end() && it->first <= last + 1) {
            first = std::min(first, it->first);
            last = std::max(last, it->second);
            it = spans->erase(it);
        }
        spans->emplace(first, last);
    }

    // The lowest register at or above `from` that starts `span` free registers.
    qint64 lowestFree(UserVarRegion region, int span, qint64 from) const
    {
        const std::map<qint64, qint64> *spans = spaceOf(region);
        qint64 first = from;
        if (!spans)
            return first;
        auto it = spans->upper_bound(first);
        if (it != spans->begin())
            --it;
        for (; it != spans->end() && it->first <= first + span - 1; ++it)
            first = std::max(first, it->second + 1);
        return first;
    }

private:
    std::map<qint64, qint64> *spaceOf(UserVarRegion region)
    {
        return const_cast<std::map<qint64, qint64> *>(std::as_const(*this).spaceOf(region));
    }
    const std::map<qint64, qint64> *spaceOf(UserVarRegion region) const
    {
        switch (region) {
        case UserVarRegion::M:
            return &m_spaces[0];
        case UserVarRegion::B:
        case UserVarRegion::D:
            return &m_spaces[1];
        default:
            return nullptr;
        }
    }

    std::map<qint64, qint64> m_spaces[2];
};

int upperBound(const PLC_Project *plc, UserVarRegion region)
{
    switch (region) {
    case UserVarRegion::M:
        return std::min(plc->mLength(), plc->mapMStart - 1);
    case UserVarRegion::D:
        return std::min(plc->dLength(), plc->mapDStart - 1);
    case UserVarRegion::B:
        return std::min({plc->bLength(), plc->dLength(), plc->mapDStart - 1});
    default:
        return -1;
    }
}

QString regionLetter(UserVarRegion region)
{
    return formatAllocatedAddress(region, 0).left(1);
}

bool findFreeUserVarBlock(TakenRegisters &taken, const PLC_Project *plc, UserVarRegion region, int span, int *start,
                          QString *error)
{
    if (!plc || span < 1) {
        *error = QObject::tr("Invalid allocation request");
        return false;
    }
    if (region != UserVarRegion::M && region != UserVarRegion::B && region != UserVarRegion::D) {
        *error = QObject::tr("Unsupported register region for auto-allocation");
        return false;
    }
    const int bound = upperBound(plc, region);
    if (bound < kLowestRegister) {
        *error = QObject::tr("No free %1 register range below hardware map start").arg(regionLetter(region));
        return false;
    }
    const qint64 first = taken.lowestFree(region, span, kLowestRegister);
    if (first + span - 1 > bound) {
        *error = QObject::tr("No free %1 register block for span %2").arg(regionLetter(region)).arg(span);
        return false;
    }
    taken.add(region, first, first + span - 1);
    *start = int(first);
    return true;
}

QString rowName(const UserVarTreeModel *model, int row)
{
    return cellDataByHeader(model, model->index(row, 0), model->nameColumnTitle(), Qt::EditRole).toString().trimmed();
}

// The frame's visible tabs as (title, model), in tab order.
QList<QPair<QString, UserVarTreeModel *>> visibleTabModels(const Var_formForm *frame)
{
    QList<QPair<QString, UserVarTreeModel *>> tabs;
    const QTabWidget *widget = frame ? frame->getTab() : nullptr;
    for (int i = 0; widget && i < tabPageCount(widget); ++i) {
        UserVarTreeView *view = frame->tabView(i);
        auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
        if (widget->isTabVisible(i) && model)
            tabs.append({widget->tabText(i).trimmed(), model});
    }
    return tabs;
}

QList<OccupiedRange> collectOccupiedUserVarRanges(PLC_Project *project, Var_formForm *frame,
                                                  const QString &ownerTabName)
{
    QList<OccupiedRange> ranges;
    QSet<QString> ownerNames;
    const QString owner = ownerTabName.trimmed();
    if (!owner.isEmpty()) {
        for (const auto &tab : visibleTabModels(frame)) {
            if (tab.first.compare(owner, Qt::CaseInsensitive) != 0)
                continue;
            for (int r = 0; r < tab.second->rowCount(); ++r)
                ownerNames.insert(rowName(tab.second, r).toUpper());
        }
    }
    for (const std::vector<PLC_VAR_PTR> *list : {&project->globalVars, &project->systemVars}) {
        for (const PLC_VAR_PTR &var : *list) {
            if (var && !var->address().trimmed().isEmpty() && !ownerNames.contains(var->name().trimmed().toUpper()))
                addOccupiedRange(ranges, var->address(), var->dataType());
        }
    }
    forEachUserVarRowAddress(frame, owner, [&ranges](const QString &address, const QString &, const PLC_DataType &type) {
        addOccupiedRange(ranges, address, type);
    });
    // A register that a subroutine or an interrupt program names directly is
    // as taken as one of the main program.
    forEachLadderOperandAddress(
        project,
        [&ranges](const QString &address, const QString &name, const PLC_DataType &type) {
            addOccupiedRange(ranges, address.trimmed().isEmpty() ? name : address, type);
        },
        LadderOperandBlocks::Every);
    for (const FieldbusMapAllocatedBinding &binding : project->fieldbusMapAllocations()) {
        if (binding.region >= 1 && binding.region <= 3 && binding.start >= 0 && binding.end >= binding.start)
            ranges.append({UserVarRegion(binding.region), int(binding.start), int(binding.end)});
    }
    return ranges;
}

QString baseSymbol(const QString &symbol)
{
    QString base = symbol;
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char('^')})
        base = base.section(stop, 0, 0);
    return base.trimmed();
}

QString conflictMessage(const QString &name, const PLC_DataType &existing, const QString &tab,
                        const PLC_DataType &requested)
{
    return tr_("Variable '%1' already exists as %2%3, but the write requested %4. Use the existing variable or "
               "choose a different name.")
        .arg(name, existing.toText(), tab.isEmpty() ? QString() : tr_(" (in tab '%1')").arg(tab),
             requested.toText());
}

} // namespace

void forEachUserVarRowAddress(const Var_formForm *frame, const QString &ownerTabName, const UsedAddressVisitor &visit)
{
    const QString owner = ownerTabName.trimmed();
    for (const auto &tab : visibleTabModels(frame)) {
        if (!owner.isEmpty() && tab.first.compare(owner, Qt::CaseInsensitive) == 0)
            continue;
        UserVarTreeModel *model = tab.second;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex row = model->index(r, 0);
            visit(cellDataByHeader(model, row, model->userAddressTitle, Qt::EditRole).toString(), rowName(model, r),
                  varTypeAt(model, row));
        }
    }
}

void forEachLadderOperandAddress(PLC_Project *project, const UsedAddressVisitor &visit, LadderOperandBlocks blocks)
{
    if (!project)
        return;
    QList<ProgramEditorFrame *> frames = project->programBlockFrames();
    frames.prepend(project->mainProgramFrame());
    for (ProgramEditorFrame *frame : frames) {
        if (!frame)
            continue;
        const bool functionBlockOrFunction = frame->programType() == 3 || frame->programType() == 4;
        if (blocks != LadderOperandBlocks::Every && frame != project->mainProgramFrame() && !functionBlockOrFunction)
            continue;
        auto *ladder = dynamic_cast<ldeditsForm *>(frame->editor());
        if (!ladder)
            continue;
        for (int kind : {LD_TYPE, LDI_TYPE, LDP_TYPE, LDF_TYPE, CC_TYPE, FB_TYPE, COIL_TYPE, USERFB_TYPE}) {
            for (Element *element : ladder->elementsOfKind(kind)) {
                element->bindOperands(project);
                for (const PLC_VAR_PTR &var : element->boundVars) {
                    if (var)
                        visit(var->address().trimmed(), var->name().trimmed(), var->dataType());
                }
            }
        }
    }
}

bool allocateUserVarAddresses(PLC_Project *project, Var_formForm *frame, std::vector<PLC_VAR_PTR> &vars,
                              const QString &ownerTabName, QString *errorOut)
{
    QString error;
    auto fail = [&](const QString &text) {
        if (errorOut)
            *errorOut = text;
        return false;
    };
    if (errorOut)
        errorOut->clear();
    if (vars.empty())
        return true;
    if (!project)
        return fail(QObject::tr("PLC project is null"));
    auto needsAddress = [](const PLC_VAR_PTR &var) {
        return var && var->kind() != PLC_VarKind::Constant && isUserVarAddressPlaceholder(var->address());
    };
    QList<OccupiedRange> ranges = collectOccupiedUserVarRanges(project, frame, ownerTabName);
    for (const PLC_VAR_PTR &var : vars) {
        if (var && var->kind() != PLC_VarKind::Constant && !needsAddress(var))
            addOccupiedRange(ranges, var->address(), var->dataType());
    }
    TakenRegisters taken(ranges);
    for (const PLC_VAR_PTR &var : vars) {
        if (!needsAddress(var))
            continue;
        UserVarRegion region = UserVarRegion::None;
        int span = 0;
        if (!userVarAllocationRegion(var->dataType(), region, span))
            return fail(QObject::tr("Invalid variable type for address allocation"));
        int start = 0;
        if (!findFreeUserVarBlock(taken, project, region, span, &start, &error))
            return fail(error);
        const QString address = formatAllocatedAddress(region, start);
        if (address.isEmpty())
            return fail(QObject::tr("Failed to assign auto-allocated address for variable '%1'").arg(var->name()));
        var->setAddress(address);
    }
    for (const PLC_VAR_PTR &var : vars) {
        if (var && var->kind() != PLC_VarKind::Constant && var->address().trimmed().isEmpty())
            return fail(QObject::tr("Variable '%1' has no address; omit AT to request auto-allocation").arg(var->name()));
    }
    return true;
}

int classifyUserVarName(PLC_Project *project, Var_formForm *frame, const QString &symbol, const PLC_DataType &type,
                        QString *errorOut)
{
    if (errorOut)
        errorOut->clear();
    const QString base = baseSymbol(symbol);
    if (base.isEmpty())
        return 0;
    if (project) {
        if (project->lookupVar(base, type))
            return 1;
        if (const PLC_VAR_PTR existing = project->findVar(base, true)) {
            if (errorOut)
                *errorOut = conflictMessage(base, existing->dataType(), QString(), type);
            return 2;
        }
    }
    for (const auto &tab : visibleTabModels(frame)) {
        UserVarTreeModel *model = tab.second;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (rowName(model, r).compare(base, Qt::CaseInsensitive) != 0)
                continue;
            const PLC_DataType rowType = varTypeAt(model, model->index(r, 0));
            if (!rowType.isValid())
                continue;
            if (checkTypeCompatibility(rowType, type, QString()) == 10)
                return 1;
            if (errorOut)
                *errorOut = conflictMessage(base, rowType, tab.first, type);
            return 2;
        }
    }
    return 0;
}
