#pragma once

#include <tavrel/TavrelModelExport.h>

#include <hmi-schema/scene/SceneSvg.h>

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

// A project's pictures and scenes as bytes and facts, which the checks and the
// pack save read without painting.

// Files read for an asset: regular files only, at most this many bytes.
constexpr qint64 kHmiSvgAssetCap = 512 * 1024;
constexpr qint64 kHmiRasterAssetCap = 32 * 1024 * 1024;

// The asset's bytes from the asset map, an absolute file, the built-in
// resources or the map's component and gallery folders; empty when none.
// Relative paths never reach the working folder.
TAVREL_MODEL_EXPORT QByteArray hmiLoadAssetBytes(const QHash<QString, QByteArray> *assets, const QString &path);

// The scene operations under the library's own names; each forwards unchanged.
TAVREL_MODEL_EXPORT bool hmiSceneSvgIsSafe(const QByteArray &svg, QString *error = nullptr);
TAVREL_MODEL_EXPORT QStringList hmiSceneSvgNodeIds(const QByteArray &svg);
TAVREL_MODEL_EXPORT QStringList hmiSceneAllowedMaps();
TAVREL_MODEL_EXPORT QVector<Hmi::SceneDriver> hmiParseSceneDrivers(const QJsonValue &value);
