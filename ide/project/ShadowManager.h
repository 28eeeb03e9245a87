#pragma once

#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class PLC_Project;
class QDomDocument;
class QDomElement;
class QMenu;
class QTreeWidgetItem;

// A PLC's reference to a global interrupt program, with its own interrupt
// number. It owns no program: compiling, showing and protection are the
// global program's; while the PLC is online it shows a private copy.
class Shadow : public Framebase
{
    Q_OBJECT
public:
    Shadow(PLC_Project *plc, const QString &referencedPath, qint16 irqId);
    ~Shadow() override;

    // The path of the PLC's shadow of the program at referencedPath: its folder of shadows and the program's name.
    static QString pathOf(const QString &plcName, const QString &referencedPath);

    QString referencedPath() const { return m_referencedPath; }
    QString targetPath() const { return m_referencedPath; }
    qint16 irqId() const { return m_irqId; }
    void setIrqId(qint16 id) { m_irqId = id; }
    // The global program the path names; null when it no longer exists.
    ProgramEditorFrame *targetBlock() const;
    // The monitor copy when there is one, else the target block.
    Framebase *targetFrame() const;
    ProgramEditorFrame *monitorCopy() const { return m_monitorCopy; }

    QString compile(bool *error, PLC_Project *plc, int mode) override;
    void setMonitor(bool enable) override;
    bool isPasswordProtected() const override;
    QString name() const override;
    QString title() const override;
    // The assistant reads the shadow's metadata and may delete it, nothing else.
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context) override;
    // Deletes this frame when it succeeds.
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;

private:
    PLC_Project *m_plc;
    QString m_referencedPath;
    qint16 m_irqId;
    QPointer<ProgramEditorFrame> m_monitorCopy;
};

// One shadow as the PLC's "Shadow" element holds it.
struct SavedShadow
{
    QString referencedPath;
    qint16 irqId = 0;
};

// The interrupt shadows of a PLC, shown as a folder at the top of its
// interrupt branch and stored in the PLC's "Shadow" element.
class ShadowManager : public QObject
{
    Q_OBJECT
public:
    explicit ShadowManager(PLC_Project *plc);
    ~ShadowManager() override;

    // The shadows of a "Shadow" element, in their order; an item without a program path is left out, an
    // unreadable interrupt number read as 0.
    static std::vector<SavedShadow> readShadows(const QDomElement &element);

    // A new shadow with the smallest free interrupt number of the PLC; null for an empty path.
    Shadow *addShadow(const QString &programPath);
    Shadow *findShadow(const QString &path) const;
    QList<Shadow *> shadows() const { return m_shadows; }
    QStringList shadowNames() const;
    bool removeShadowByPath(const QString &path);
    int removeShadowsByTarget(const QString &targetPath);
    void clear();
    void clearAndNotify();
    void open(const QDomElement &element);
    void save(QDomDocument *document, QDomElement &element) const;
    void setMonitorAll(bool enable);
    void refreshIcons();
    void refresh() { refreshIcons(); }

    // The folder node and its shadow nodes, placed first under the PLC's
    // interrupt branch; nothing while the PLC has no shadow.
    void addTreeItems(QTreeWidgetItem *interruptBranch);
    QTreeWidgetItem *folderItem() const { return m_folderItem; }
    void forgetTreeItems() { m_folderItem = nullptr; }
    static QString shadowIconPath(const Shadow *shadow);
    // The menus of the folder and of a shadow; null while the PLC is online.
    QMenu *createFolderMenu();
    QMenu *createShadowMenu();

public slots:
    void sltAddShadow(bool checked = false);
    void removeShadow(bool checked = false);

private:
    void changed();
    bool takeShadow(Shadow *shadow);

    PLC_Project *m_plc;
    QList<Shadow *> m_shadows;
    QTreeWidgetItem *m_folderItem = nullptr;
};
