#pragma once

#include <agent/tools/BaseTool.h>

// The "EipImportEds" tool: one attached .eds file into the EDS library through the EtherNet/IP master frame.
class EipImportEdsFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
    // The local file an eds_path names: a "file:" reference or a path, cleaned, "/" separators.
    static QString localEdsPath(const QString &edsPath);
};

// The "EipUnloadEds" tool: one imported EDS out of the library through the EtherNet/IP master frame.
class EipUnloadEdsFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;
};
