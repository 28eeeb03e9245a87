#pragma once

#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class Hardwareconfig;
class Module;
class PLC_Project;

// A QV110 project whose hardware frame reads the catalogue of a fixture
// folder (tests/data/<root>/QV100) or, with an empty root, the installed one.
class HardwareOpsFixture : public ProjectFixture
{
protected:
    void SetUp() override { setUpWithCatalog(QStringLiteral("Rack4")); }
    void setUpWithCatalog(const QString &root, const char *plcName = "PLC0");
    void TearDown() override;
    // Runs after the project is made, before its PLC is.
    virtual void beforePlc() {}

    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    Module *rack = nullptr;
};

// A JSON file of the test data: an array of cases or one object.
QJsonValue testJson(const QString &name);
QString compact(const QJsonValue &value);
