/*
 * Resolves the function block instances and functions an ST source uses into BlockCall records for
 * the build. stSourceBlockCalls gets the names from the outline and passes them to stBlockCalls,
 * which looks each one up in the project and then in the instruction catalogue. Function blocks
 * come first in the result, functions after them. Each returned call shares its userFunInfo with
 * the entries list, so a change to the record is seen through both.
 */
#include "StBlockCalls.h"

#include <ladder/cells/userFunInfo.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/userfunbase.h>
#include <project/ProjectMag.h>
#include <st/widget/StCallOutline.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

// The texts are the ST editor's, as its catalogue has them.
QString tr_(const char *text)
{
    return QCoreApplication::translate("StEditor", text);
}

} // namespace

QList<BlockCall> stBlockCalls(ProjectMag *project, PLC *plc,
                              const std::vector<std::tuple<QString, QString, QString>> &instances,
                              const std::list<QString> &functions, const QString &plcName, const QString &path,
                              std::list<std::shared_ptr<userFunInfo>> &entries)
{
    QList<BlockCall> result;
    entries.clear();
    // The catalogue is tried only when the project has no block of that name. Without a project
    // the list is empty, so instances are reported as not found and functions are skipped.
    auto pathsOf = [project, plc](const QString &name, int programType, quint32 family) {
        QStringList paths = project ? project->blockPathsOfType(name, programType, plc) : QStringList();
        if (paths.isEmpty() && project) {
            if (PLCFun *definition = findInstruction(name, family))
                if (userfunbase *builtIn = project->blockForInstruction(definition, programType == 3))
                    paths << builtIn->fullPath(true);
        }
        return paths;
    };
    auto report = [&](const QString &text) {
        BuildMessage message;
        message.setText(text);
        reportBuildMessage(plcName, path, message);
    };
    for (const auto &instance : instances) {
        const QString &type = std::get<1>(instance);
        const QString &name = std::get<2>(instance);
        const QStringList paths = pathsOf(type, 3, 2);
        // An ambiguous type is reported but still resolved, to the first path. Only a type with no
        // path is dropped.
        if (paths.size() > 1)
            report(tr_("Function block not unique: %1").arg(type));
        if (paths.isEmpty()) {
            report(tr_("Function block not found: %1").arg(type));
            continue;
        }
        auto entry = std::make_shared<userFunInfo>();
        entry->isFB = true;
        entry->funpath = paths.first();
        entry->instname = name;
        // Added before the duplicate test, so a repeated instance gets a second record here but no
        // second call in the result. The two lists can therefore differ in length.
        entries.push_back(entry);
        // Both path and instance name must match: two instances of one block under different names
        // remain separate calls.
        auto same = std::find_if(result.begin(), result.end(), [&](const BlockCall &c) {
            return c.info && c.info->funpath == entry->funpath && c.instanceName == name;
        });
        if (same != result.end())
            continue;
        BlockCall call;
        call.instanceName = name;
        call.info = entry;
        // The block may be null, in which case the call is still returned, with members left
        // unfilled.
        call.block = project ? project->findProgramBlock(entry->funpath) : nullptr;
        if (call.block)
            call.members = call.block->variables();
        result << call;
    }
    int n = 0;
    for (const QString &called : functions) {
        const QStringList paths = pathsOf(called, 4, 4);
        // Unlike instances, functions that are missing or ambiguous are passed over without a
        // message.
        if (paths.size() != 1 || paths.first().startsWith(QLatin1String("INNER")))
            continue;
        auto entry = std::make_shared<userFunInfo>();
        entry->isFB = false;
        entry->funpath = paths.first();
        // The counter moves only for functions that are kept: if the second of three names is
        // skipped, the others become FC_0 and FC_1. Names are not deduplicated here, so a repeated
        // one gets its own number.
        entry->instname = QStringLiteral("FC_%1").arg(n++);
        entries.push_back(entry);
        BlockCall call;
        call.instanceName = entry->instname;
        call.info = entry;
        call.block = project ? project->findProgramBlock(entry->funpath) : nullptr;
        result << call;
    }
    return result;
}

QList<BlockCall> stSourceBlockCalls(const QString &source, int programType, StCallOutline &outline, ProjectMag *project,
                                    PLC *plc, const QString &path, std::list<std::shared_ptr<userFunInfo>> &entries)
{
    // An empty source never reaches the outline. In that case, or when the update fails,
    // stBlockCalls still runs with empty lists, which clears entries of the records from an
    // earlier call.
    const bool parsed = !source.isEmpty() && outline.update(programType, source);
    const QStringList called = parsed ? outline.calledNames() : QStringList();
    const auto instances = parsed ? functionBlockInstances(outline, project, plc)
                                  : std::vector<std::tuple<QString, QString, QString>>();
    return stBlockCalls(project, plc, instances, std::list<QString>(called.cbegin(), called.cend()),
                        plc ? plc->name : QStringLiteral("Global"), path, entries);
}
