/*
 * Extends the library fixture with two EDS files already in place and with short calls that write
 * elements and inspect the configuration they leave. SetUp copies the files in and only then scans
 * the library, since the scan yields the keys that write requests carry. The recording map service
 * can take the place of a real one, to show which bindings were asked for or to script the reply.
 */
#pragma once

#include "EipAiFixture.h"

#include <ferrule/ai/EipAiEdsLibrary.h>
#include <ferrule/ai/EipAiRead.h>

#include <hardware/pluginapi/FieldbusServices.h>

#include <QDomDocument>
#include <QJsonArray>

#include <functional>

namespace eiptest {

// A map service that keeps every request and answers them through the inner service, or with the scripted answer.
class RecordingMapService : public IFieldbusMapService
{
public:
    bool handle(const FieldbusMapRequest &request, FieldbusMapReply &reply) override
    {
        requests.append(request);
        // A scripted answer wins over the inner service; with neither set, the reply stays as the
        // caller passed it and the call still returns true.
        if (answer)
            answer(request, reply);
        else if (inner)
            inner->handle(request, reply);
        return true;
    }
    // Batches are declined and not recorded, so requests holds single calls only.
    bool handleBatch(const QVector<FieldbusMapRequest> &, QVector<FieldbusMapReply> &) override { return false; }
    QStringList keysOf(quint8 operation) const
    {
        QStringList keys;
        for (const FieldbusMapRequest &r : requests)
            if (r.operation == operation)
                keys.append(r.bindingKey);
        return keys;
    }

    IFieldbusMapService *inner = nullptr;
    std::function<void(const FieldbusMapRequest &, FieldbusMapReply &)> answer;
    QList<FieldbusMapRequest> requests;
};

// The library with the pump and the adapter, and writes on the plug-in's bus widget as the plug-in frame sends them.
class AiWriteFixture : public AiLibraryFixture
{
protected:
    void SetUp() override
    {
        AiLibraryFixture::SetUp();
        for (const char *name : {"pump", "adapter"}) {
            QFile f(QStringLiteral(FERRULE_FIXTURES "/%1.eds").arg(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            library(QStringLiteral("Acme/%1.eds").arg(QLatin1String(name)), f.readAll());
        }
        // Any product other than "Pump" sets adapterKey, which is right as long as the library
        // holds just these two files.
        for (const EipEdsLibraryEntry &e : eipAiScanEdsLibrary())
            (e.product == QLatin1String("Pump") ? pumpKey : adapterKey) = e.edsKey;
    }
    QJsonObject write(const QString &request)
    {
        // This overload hides the base class's write(path, bytes) here; library still reaches that
        // one.
        return resultJson(plugin.aiWriteContent(widget.get(), request, QString()));
    }
    // add_element of a pump named so at that address; the answer of the write.
    QJsonObject addPump(const QString &name, const QString &ip, const QString &extra = QString())
    {
        // The extra text lands inside the element, right after general, so it has to begin with a
        // comma. The values are pasted in unescaped.
        return write(QStringLiteral(R"({"schema_version":1,"op":"add_element","element":{"eds_key":"%1",)"
                                    R"("name":"%2","general":{"ip":"%3"}%4}})")
                         .arg(pumpKey, name, ip, extra));
    }
    QString config() const { return eipAiExportConfig(widget.get()).toString(-1); }
    QDomElement deviceElement(int uniqueId) const
    {
        // The document is kept in a member so that the returned element's owner stays alive; the
        // next call replaces it.
        exported = eipAiExportConfig(widget.get());
        const QDomElement devices = exported.documentElement().firstChildElement("Devices");
        // A Device without a uniqueId reads as 0 and would match that id.
        for (QDomElement d = devices.firstChildElement("Device"); !d.isNull(); d = d.nextSiblingElement("Device"))
            if (d.attribute("uniqueId").toInt() == uniqueId)
                return d;
        return QDomElement();
    }
    static QStringList mapKeys(const QDomElement &device)
    {
        QStringList keys;
        // A row with key "0:O:0" and address "D10" gives "0:O:0=D10"; a null device gives an empty
        // list.
        for (QDomElement m = device.firstChildElement("IoPlcMapping").firstChildElement("Map"); !m.isNull();
             m = m.nextSiblingElement("Map"))
            keys.append(m.attribute("key") + "=" + m.attribute("address"));
        return keys;
    }

    QString pumpKey;
    QString adapterKey;
    mutable QDomDocument exported;
};

} // namespace eiptest
