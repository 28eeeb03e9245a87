// A fieldbus plug-in built as a separate library against the interface
// header, as a vendor's would be. Its key, connect command and version come
// from the build; every operation appends its slot number to the root
// object's property "calls", so a host can see which slot it reached.
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QDomElement>
#include <QWidget>

class TestFieldbusPlugin : public QObject, public Fieldbusplugins
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.corvid.Fieldbusplugins/2.0" FILE "TestFieldbusPlugin.json")
    Q_INTERFACES(Fieldbusplugins)
public:
    TestFieldbusPlugin() { m_connectCommand = TEST_PLUGIN_COMMAND; }
    ~TestFieldbusPlugin() override = default;

    QString addActionText() const override { return call(1, QStringLiteral("Add ") + TEST_PLUGIN_KEY); }
    QString pluginKey() const override { return call(2, QStringLiteral(TEST_PLUGIN_KEY)); }
    QString displayName() const override { return call(3, QStringLiteral(TEST_PLUGIN_FILE)); }
    bool initialize(QObject *, QString *) override { return call(4, true); }
    QWidget *createConfigWidget(QWidget *parent) override { return call(5, new QWidget(parent)); }
    QString sectionName() const override { return call(6, QStringLiteral("testbus")); }
    void onActive(QWidget *, bool) override { call(7); }
    void aboutToClose(QWidget *) override { call(8); }
    void open(QWidget *, const QDomElement &, const QString &) override { call(9); }
    void save(QWidget *, QDomDocument *, QDomElement *, const QString &) override { call(10); }
    QString checkConfig(QWidget *, bool *hasError) override
    {
        *hasError = false;
        return call(11, QString());
    }
    bool supportsDownload() const override { return call(12, true); }
    bool supportsScan() const override { return call(13, true); }
    QList<FieldbusPluginAction> customActions() const override { return call(14, QList<FieldbusPluginAction>()); }
    void triggerCustomAction(QWidget *, const QString &) override { call(15); }
    quint8 connectCommand() const override { return call(16, m_connectCommand); }
    bool scanDevices(QWidget *, QWidget *) override { return call(17, false); }
    QByteArray downloadData(QWidget *) override { return call(18, QByteArray("data")); }
    QWidget *createDownloadOptionsWidget(QWidget *, QWidget *) override { return call(19, nullptr); }
    void downloadAttachedDevices(QWidget *) override { call(20); }
    int prepareUpload(QWidget *) override { return call(21, 0); }
    int upload(QWidget *) override { return call(22, 0); }
    void applyUpload(QWidget *) override { call(23); }
    void onConnectionChanged(QWidget *, bool, QObject *) override { call(24); }
    void copy(QWidget *) override { call(25); }
    void paste(QWidget *) override { call(26); }
    void cut(QWidget *) override { call(27); }
    void deleteItem(QWidget *) override { call(28); }
    void setLanguage(const QLocale &locale) override
    {
        call(29);
        setProperty("locale", locale.name());
    }
    void setMapService(QWidget *, IFieldbusMapService *service) override
    {
        call(30);
        m_map = service;
    }
    IFieldbusMapService *mapService(QWidget *) const override { return call(31, m_map); }
    void setPlcConnectService(QWidget *, IPlcConnectService *service) override
    {
        call(32);
        m_connect = service;
    }
    IPlcConnectService *plcConnectService(QWidget *) const override { return call(33, m_connect); }
    FieldbusAiCapabilities aiCapabilities(QWidget *) override { return call(34, FieldbusAiCapabilities()); }
    FieldbusAiReadResult aiReadContent(QWidget *, int, int, const QString &, int) override
    {
        return call(35, FieldbusAiReadResult());
    }
    FieldbusAiResult aiWriteContent(QWidget *, const QString &, const QString &) override
    {
        return call(36, FieldbusAiResult());
    }
    FieldbusAiClearResult aiClear(QWidget *) override { return call(37, FieldbusAiClearResult()); }
    FieldbusAiStatus aiSaveCheckpoint(QWidget *, FieldbusAiCheckpoint *) override { return call(38, FieldbusAiStatus()); }
    FieldbusAiStatus aiRestoreCheckpoint(QWidget *, const FieldbusAiCheckpoint &) override
    {
        return call(39, FieldbusAiStatus());
    }
    FieldbusAiResult aiImportEds(QWidget *, const QString &) override { return call(40, FieldbusAiResult()); }
    FieldbusAiResult aiUnloadEds(QWidget *, const QString &) override { return call(42, FieldbusAiResult()); }
    FieldbusAiReadResult aiListEds(QWidget *, const QString &) override { return call(43, FieldbusAiReadResult()); }

private:
    void call(int slot) const
    {
        auto *self = const_cast<TestFieldbusPlugin *>(this);
        self->setProperty("calls", property("calls").toString() + QString::number(slot) + QLatin1Char(' '));
    }
    template <typename T>
    T call(int slot, T value) const
    {
        call(slot);
        return value;
    }

    IFieldbusMapService *m_map = nullptr;
    IPlcConnectService *m_connect = nullptr;
};

#ifdef TEST_PLUGIN_VERSION
extern "C" Q_DECL_EXPORT const char *ModuleGetVersion()
{
    return TEST_PLUGIN_VERSION;
}
#endif

#include "TestFieldbusPlugin.moc"
