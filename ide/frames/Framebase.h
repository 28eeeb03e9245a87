#pragma once

#include "AiFrameAccess.h"
#include "AiFrameReadResult.h"

#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <QWidget>

#include <vector>

class PLC;
class PLC_Project;
class ProjectMag;
class QDomDocument;
class QDomElement;
class QTreeWidgetItem;
class QUndoStack;

// The base of every document window of the IDE. The main window, the PLC
// project and the project tree drive any frame through these operations
// without knowing its class; every operation has a neutral default.
class Framebase : public QWidget
{
    Q_OBJECT
public:
    Framebase(PLC *ownerPlc, QWidget *parent = nullptr);
    ~Framebase() override;

    virtual QString compile(bool *error, PLC_Project *plc, int mode);
    virtual int uploadFromDevice();
    virtual int downloadToDevice();
    virtual int prepareDownloadData();
    virtual int queryDeviceFile();
    virtual void applyUploadedData();
    virtual void reloadDeviceData();
    virtual void releaseResources();
    virtual void setMonitor(bool enable);
    virtual void open(QDomElement &domnode);
    virtual void save(QDomDocument *domdoc, QDomElement *element);
    virtual void copy();
    virtual void paste();
    virtual void cut();
    virtual void print();
    virtual void deleteItem();
    virtual void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values);
    virtual void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars);
    virtual QWidget *createDownloadOptionsWidget(QWidget *parent);
    virtual bool isDownloadable() const;
    virtual QString protocolName() const;
    // The interrupt programs this frame assigns to interrupt sources (the hardware configuration does).
    virtual QStringList interruptProgramNames() const { return {}; }
    // The I/O map rows this frame gives PLC addresses (the hardware configuration does): module number,
    // entry name, first and last address, main module first.
    struct IoMapEntry
    {
        int module = 0;
        QString name;
        QString first;
        QString last;
    };
    virtual QList<IoMapEntry> ioMapEntries() const { return {}; }
    virtual bool isPasswordProtected() const;
    virtual QString displayPath() const;
    virtual void setFolderPath(const QString &path);
    virtual QString fullPath(bool withName) const;
    virtual void onActive(bool active);
    virtual void onModyfiyTreeName(QTreeWidgetItem *treeItem);
    virtual void showFrame(const QString &showinfo);
    virtual QString name() const;
    virtual QString title() const;
    virtual void setNameAndTitle(const QString &name, const QString &title);
    virtual QWidget *paletteWidget() const;
    virtual QString cursorPositionText() const;
    virtual QString statusInfoText() const;
    virtual QString displayName() const;
    virtual QString auxText() const;
    // The AI assistant's write of content into the frame; frames that take none refuse.
    virtual AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context);
    // The rest of the assistant's contract; each default refuses with its code.
    virtual AiFrameCapabilities aiCapabilities() const;
    virtual AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context);
    // patchArgs is the whole argument object of the assistant's text replacement.
    // EDS files of a fieldbus plug-in frame: import a file, unload one by its key, list the library.
    virtual AiFrameWriteResult aiImportEds(const QString &edsPath, const AiFrameContext &context);
    virtual AiFrameWriteResult aiUnloadEds(const QString &edsKey, const AiFrameContext &context);
    virtual AiFrameReadResult aiListEds(const QString &queryJson, const AiFrameContext &context);
    virtual AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context);
    virtual AiFrameDeleteResult aiDeleteFrame(ProjectMag *project);
    // The frame's whole content as the assistant reads it; empty when the read fails.
    virtual QString aiContentText(const AiFrameContext &context);
    virtual AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context);

    PLC *ownerPlc() const;
    // The owning PLC as the IDE's project PLC; null for global frames.
    PLC_Project *ownerProject() const;
    void setOwnerPlc(PLC *plc);

    virtual QList<QWidget *> toolBars() const { return m_toolBars; }
    void setToolBars(const QList<QWidget *> &bars) { m_toolBars = bars; }
    QString kindText() const { return m_kindText; }
    void setKindText(const QString &text) { m_kindText = text; }
    void setDownloadable(bool on) { m_downloadable = on; }
    bool storedAsWorkspaceFrame() const { return m_storedAsWorkspaceFrame; }
    void setStoredAsWorkspaceFrame(bool on) { m_storedAsWorkspaceFrame = on; }
    bool isPluginFrame() const { return m_isPluginFrame; }
    QString remark() const { return m_remark; }
    void setRemark(const QString &remark) { m_remark = remark; }
    QUndoStack *undoStack() const { return m_undoStack; }

    // Every "//" replaced by "/" until none is left.
    static QString collapsePath(const QString &path);
    // A frame's title as the project shows it: with its remark when the user's settings ask for remarks.
    static QString shownName(const QString &title, const QString &remark);

protected:
    void setPluginFrame(bool on) { m_isPluginFrame = on; }
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }

    QList<QWidget *> m_toolBars;

private:
    QString m_kindText;
    bool m_downloadable = false;
    // Reads as none once the PLC is gone: a frame can be deleted later than its PLC.
    QPointer<PLC> m_ownerPlc;
    bool m_storedAsWorkspaceFrame = true;
    bool m_isPluginFrame = false;
    QString m_frameTitle;
    QString m_frameName;
    QString m_frameFolder;
    QString m_remark;
    QUndoStack *m_undoStack = nullptr;
};
