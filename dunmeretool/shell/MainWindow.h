#pragma once

#include <dunmeretool/ToolParameter.h>
#include <dunmeretool/model/DeviceDirectory.h>
#include <dunmeretool/model/modulebase.h>

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <memory>

class CustomTabStyle;
class ModuleTreeWidget;
class QAction;
class SCANDialog;
class QGroupBox;
class QPushButton;
class QTabWidget;
class SlicedSteps;
class TitleForm;
class module;
struct ScanReply;
class moduleFrame;
class moduleinfoForm;
class submodule;

// The device tool's window: the module tree on the left, the current
// coupler's picture and information on the right, the highlighted module's
// pages below. It owns the couplers and hands them back to the host.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // 0 Chinese, 1 English; another value loads the Chinese translation.
    void setLanguage(int language);
    int language() const { return languageCode; }
    bool addCoupler(const QString &type, const QString &address, const QString &number, const QByteArray &params,
                    bool askAddress);
    // The host's couplers, each as addCoupler without an address dialog; the last one loaded ends up shown.
    // Shows the coupler at index shown at the end, or the last one when there is none there.
    void addHostCouplers(const QList<ModuleParameter> &modules, int shown = -1);
    // The tool's opening over the host's list: the host's couplers added as addHostCouplers adds them, the
    // baseline of what is unsaved taken from them as they loaded, and the coupler at index shown selected, done a
    // slice at a time between the window's events (see SlicedSteps). Input to the window first completes it.
    void openHostCouplers(const QList<ModuleParameter> &modules, int shown);
    bool isOpening() const;
    void selectCouplerAt(int index);
    submodule *addSubmodules(module *coupler, const QStringList &types);
    const QList<module *> &couplerList() const { return couplers; }
    module *currentCoupler() const;
    moduleFrame *highlightedModule() const;
    const DeviceDirectory &deviceDirectory() const { return directory; }

    QList<ModuleParameter> currentModuleParameters() const;
    void setHostModules(const QList<ModuleParameter> &modules);
    void resetBaseline();
    bool saveToHost(bool ask);

public slots:
    void Startnewscan(const QString &startPort);
    void Getmoduleinfo(const QByteArray &moduleinfo, modulebase::CONNEST_TYPE type);
    void GetmoduleinfoPrm(const QByteArray &moduleinfo);

signals:
    void modulesSaved(const QList<ModuleParameter> &modules);
    void hostDialogFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_treeWidget_itemSelectionChanged();
    void on_treeWidget_customContextMenuRequested(const QPoint &pos);
    void on_pushButton_save_clicked();
    void on_pushButton_help_clicked();
    void on_actionAddCoupler_triggered();
    void on_actionAddSubmodule_triggered();
    void on_actionDeleteModule_triggered();
    void on_actionSetConnAddr_triggered();
    void on_scanmodule_clicked();
    void on_pushButton_down_clicked();
    void on_pushButton_Firmware_clicked();
    void on_pushButton_rev_clicked();
    void on_pushButton_dhcp_clicked();

private:
    void buildForm();
    void retranslate();
    QMap<int, QString> loadSubmoduleIdentifierMap();
    void information(const QString &text);
    // withPages false when a sub-module's pages take their place at once.
    void showCoupler(module *coupler, bool withPages = true);
    void clearCouplerPages();
    void setHighlighted(moduleFrame *entry);
    void appendCoupler(module *coupler);
    void showAdded(module *coupler);
    void queueHostCouplers(const QList<ModuleParameter> &modules, int shown);
    void updateActionButtons();
    module *targetCoupler() const;
    module *findCoupler(const QString &name, const QString &address, const module *except) const;
    module *matchScannedCoupler(const QString &type, modulebase::CONNEST_TYPE connection, const QString &address) const;
    // Each slot where the scanned station's modules are not the coupler's: empty when they are alike.
    QString stationDifference(const module *coupler, const ScanReply &reply) const;
    void deleteSubmodule(submodule *sub);
    void deleteCoupler(module *coupler);

    TitleForm *titleBar;
    QPushButton *pushButton_save;
    QPushButton *pushButton_dhcp;
    QPushButton *scanmodule;
    QPushButton *pushButton_down;
    QPushButton *pushButton_rev;
    QPushButton *pushButton_help;
    QPushButton *pushButton_Firmware;
    ModuleTreeWidget *treeWidget;
    QTabWidget *tabWidget_main;
    QTabWidget *tabWidget_3;
    QTabWidget *tabWidget;
    QGroupBox *groupBox_3;
    moduleinfoForm *moduleInfo;
    QAction *actionAddCoupler;
    QAction *actionAddSubmodule;
    QAction *actionDeleteModule;
    QAction *actionSetConnAddr;
    CustomTabStyle *tabStyle;

    QList<module *> couplers;
    QPointer<module> current;
    // The coupler whose module reply came last: the parameter reply that follows is its.
    QPointer<module> replied;
    QPointer<moduleFrame> highlighted;
    int languageCode = 0;
    DeviceDirectory directory;
    QString scanLink;
    QSet<module *> matched;
    QPointer<SCANDialog> runningScan;
    bool ignoreParameterReplies = false;
    QList<ModuleParameter> savedState;
    bool loadingHostCouplers = false;
    SlicedSteps *hostLoad;
    // While the host's couplers load: each reads its family's files as they were when the load began.
    std::unique_ptr<FileStampMemo> loadStamps;
    QFont hostToolTipFont;
};
