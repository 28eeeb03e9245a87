#pragma once

// The designer's commands on the HMI project, in one table: each with its name and a sampler that, from a project
// and a random generator, draws one concrete use of it (the command called as the designer calls it, on things the
// project holds), or none when the project holds nothing to use it on. Each command class lists its own commands
// beside their declarations; an entry cannot be made without its sampler, so whatever walks the table (the
// store's generated history test) walks every command added later.

#include <tavrel/TavrelModelExport.h>

#include <tavrel/model/HmiModel.h>

#include <QRandomGenerator>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class HmiProjectStore;

// One use of a command, drawn on one project.
struct HmiCommandUse
{
    // What it does, for a trail: "duplicate Main".
    QString what;
    // Calls the command on that project; why it was refused, empty when taken.
    std::function<QString(HmiProjectStore &)> run;
};

using HmiCommandSampler = std::function<std::optional<HmiCommandUse>(const HmiProjectStore &, QRandomGenerator &)>;

class TAVREL_MODEL_EXPORT HmiProjectCommand
{
public:
    HmiProjectCommand(QString name, HmiCommandSampler sampler) : m_name(std::move(name)), m_sampler(std::move(sampler)) {}
    const QString &name() const { return m_name; }
    std::optional<HmiCommandUse> sample(const HmiProjectStore &project, QRandomGenerator &random) const
    {
        return m_sampler(project, random);
    }

private:
    QString m_name;
    HmiCommandSampler m_sampler;
};

// Every command of the store: the screens', the tags', the pictures', the assistant's table write, the table
// pages' and the editors' writes of a screen.
TAVREL_MODEL_EXPORT const std::vector<HmiProjectCommand> &hmiProjectCommands();

// The command of the table of that name; null when none is.
TAVREL_MODEL_EXPORT const HmiProjectCommand *hmiProjectCommandNamed(const QString &name);

// One of the items, drawn; the list must not be empty.
template <class List>
const typename List::value_type &hmiDrawn(const List &items, QRandomGenerator &random)
{
    return items.at(int(random.bounded(quint32(items.size()))));
}

// What the samplers draw on: a listed screen, a tag, a picture of the project (empty when it holds none), and a
// few new elements of a screen (labels, numerics bound to the project's tags, images of its pictures), their
// ids free on the screen.
TAVREL_MODEL_EXPORT QString hmiDrawnScreen(const HmiProjectStore &project, QRandomGenerator &random);
TAVREL_MODEL_EXPORT QString hmiDrawnTag(const HmiProjectStore &project, QRandomGenerator &random);
TAVREL_MODEL_EXPORT QString hmiDrawnPicture(const HmiProjectStore &project, QRandomGenerator &random);
TAVREL_MODEL_EXPORT QVector<HmiElement> hmiDrawnElements(const HmiProjectStore &project, const QString &screenId,
                                                         QRandomGenerator &random);

// The command lists of each kind, beside their commands.
std::vector<HmiProjectCommand> hmiScreenCommandTable();
std::vector<HmiProjectCommand> hmiTagCommandTable();
std::vector<HmiProjectCommand> hmiPictureCommandTable();
std::vector<HmiProjectCommand> hmiTableWriteCommandTable();
