#pragma once

#include <frames/commands/PluginFrameAiCommands.h>

#include <QJsonObject>
#include <QString>

class Fieldbusplugins;
class PLC_Project;
class QWidget;
struct UserVarTabSnapshot;
struct FieldbusAiCheckpoint;

// The plug-in frame's answers to the assistant: each operation goes to the plug-in with the frame's widget after the
// PLC's services are bound, every answer's version and metadata are checked, and for the EtherNet/IP master a write
// or delete is one transaction over the plug-in's checkpoint and the tab "EtherNetIP_var", read back into that tab
// and undone on any failure.
class PluginFrameAi
{
public:
    static AiFrameCapabilities capabilities(PluginFramebase *frame);
    static AiFrameReadResult read(PluginFramebase *frame, int startUnit, int endUnit, const AiFrameContext &context);
    static AiFrameWriteResult write(PluginFramebase *frame, const QString &content, const AiFrameContext &context);
    static AiFrameDeleteResult remove(PluginFramebase *frame);
    static AiFrameWriteResult importEds(PluginFramebase *frame, const QString &edsPath);
    static AiFrameWriteResult unloadEds(PluginFramebase *frame, const QString &edsKey);
    static AiFrameReadResult listEds(PluginFramebase *frame, const QString &queryJson);
};

// Registers the bridge's operations as the plug-in frames' commands; the
// second removes them again.
void registerPluginFrameAiCommands();
void unregisterPluginFrameAiCommands();

extern const char kEipMasterKey[];
extern const char kEipVarTab[];

bool isEipMaster(const Fieldbusplugins *plugin);
// A blank text is the empty object; anything but a JSON object is refused.
bool parsePluginAiMetadata(const QString &text, QJsonObject *metadata);
// The index view, or the detail view of the requested element ids, of a successful EtherNet/IP read.
void eipElementView(AiFrameReadResult &result, const AiFrameContext &context);
QString eipElementIndexLine(const QJsonObject &element);
// Restores the plug-in's checkpoint and the tab snapshot; false with the failed steps' messages joined by "; ".
bool rollbackEipTransaction(Fieldbusplugins *plugin, QWidget *widget, const FieldbusAiCheckpoint &checkpoint,
                            PLC_Project *plc, const UserVarTabSnapshot &snapshot, QString *message);
