#pragma once

#include <frames/AiFrameAccess.h>
#include <project/UserTypeFrame.h>

#include <QPair>
#include <QUndoStack>

class HorizontalTabWidget;
class ProjectMag;
class QPushButton;
class TypeEditForm;

// One of the project's two user type frames (structures or enumerations):
// one tab per type, each a TypeEditForm; types are stored as DefTypes
// elements of the project file and one ".st" file each.
class UserTypeForm : public UserTypeFrame, public UserTypeAccess
{
    Q_OBJECT
public:
    UserTypeForm(ProjectMag *project, bool enumeration, QWidget *parent = nullptr);
    ~UserTypeForm() override;

    ProjectMag *project() const { return m_project; }
    bool isEnumeration() const override { return m_enumeration; }
    QStringList visibleTypeNames() const override;
    bool saveTypeFiles(const QString &folder, const QStringList &names, QString *error = nullptr) override;
    void collectTypeDefinitions(TypeDefinitionMap &entries) const override;
    void markFailedTypes(const QStringList &failed) override;
    // What the AI paths of the project reach.
    bool isEnumerationForm() const override { return m_enumeration; }
    QWidget *ensureTypeTab(const QString &typeName, bool *created) override;
    AiFrameRenameResult aiRenameType(const QString &typeName, const QString &newName) override;
    bool exportTypeFiles(const QString &folder, const QStringList &names) override;
    void importTypeFile(const QString &typeFolder, const QString &name, bool overwrite) override;
    bool removeType(const QString &name) override;

    // The assistant's contract: types as TYPE ... END_TYPE text, one type or a batch.
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;
    bool aiSetTypeLocked(const QString &name, bool locked, QString *errorCode, QString *errorMessage) override;
    // The page of the visible tab of exactly that (trimmed) name.
    TypeEditForm *findTypePage(const QString &name) const;
    TypeEditForm *findOrCreateTypePage(const QString &name, bool *created);
    QJsonObject typeSnapshotJson(const QString &name) const override;
    bool setTypeNameLocked(const QString &name, bool locked) override;
    QString typeMemberCommentText(const QString &name) const;

    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;
    void copy() override;
    void paste() override;
    void cut() override;
    void deleteItem() override;
    void showFrame(const QString &text) override;

    // The name is handed back when a default was chosen.
    TypeEditForm *addType(QString &name, bool notify);
    bool importTypesFromStText(const QByteArray &bytes);
    bool isTypeNameValid(const QString &name, int tabIndex) const;
    void setTypeLocked(TypeEditForm *page, bool locked);
    void requestTypeLock(TypeEditForm *page, bool locked);
    void switchView(int view);
    void updateToolButtons();
    void setViewButtons(bool textView);
    void refreshLockButton(int index);
    void showPage(TypeEditForm *page);
    HorizontalTabWidget *tabWidget() const { return m_tabs; }
    QString typeNameOf(const TypeEditForm *page) const;
    TypeEditForm *pageAt(int index) const;
    TypeEditForm *currentPage() const;
    void notifyTypesChanged() override;
    void setTypeSyncEnabled(bool enabled);
    void renameTypeTab(int index, const QString &newName, const QString &oldName);
    void closeTypeTab(int index);
    QUndoStack *typeUndoStack() { return &m_undoStack; }
    QPushButton *toolButton(const char *name) const;
    // The folder of this frame's ".st" files below a project folder.
    QString typeFolder(const QString &projectFolder) const;

    // The name rule of types, which also keeps a type's file inside its folder.
    static bool isTypeNameText(const QString &name);
    // folder + name + ".st" when the name is a type name and the file stays
    // in the folder; empty otherwise.
    static QString typeFilePath(const QString &folder, const QString &name);
    // TYPE blocks whose "TYPE" and "END_TYPE" stand alone on their lines.
    static QList<QPair<QString, QString>> splitTypeBlocks(const QString &text);

public slots:
    void on_btnLadder_clicked();
    void on_btnSt_clicked();
    void on_btnUndo_clicked();
    void on_btnRedo_clicked();
    void on_pushButton_addrow_clicked();
    void on_pushButton_delRow_clicked();
    void on_btnExport_clicked();
    void on_btnImport_clicked();
    void on_tabWidget_currentChanged(int index);

private:
    QString typePath(const QString &name) const;
    // The text a page stands for: its editor's text, or its table's in table view.
    static QString pageText(TypeEditForm *page);
    AiFrameWriteResult aiWriteBatch(const QList<QPair<QString, QString>> &declarations);
    QString defaultTypeName() const;
    QStringList otherFrameTypeNames() const;
    bool pageMatchesTypeFolder(TypeEditForm *page, const QString &folder);
    void showTypeLockedMessage();
    void addTabFromButton();

    QUndoStack m_undoStack;
    ProjectMag *m_project;
    bool m_enumeration;
    HorizontalTabWidget *m_tabs = nullptr;
    QWidget *m_titleWidget = nullptr;
};
