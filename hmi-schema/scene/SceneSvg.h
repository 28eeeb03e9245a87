#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace Hmi {

// The attributes of one SVG element by local name, in document order. Look-up
// and setting ignore case and take the first pair of a name.
class SceneAttrList
{
public:
    QVector<QPair<QString, QString>> pairs;

    bool has(const QString &name) const;
    QString value(const QString &name) const;
    void set(const QString &name, const QString &value);
    void removeLast(const QString &name);
    // Present, not empty and wholly a decimal number (blanks around allowed).
    bool number(const QString &name, double *out) const;
};

struct SceneDriver
{
    QString node;
    QString var;
    QString map;
    double min = 0;
    double max = 100;
};

struct SceneDriverValue
{
    QString node;
    QString map;
    double value = 0;
    bool on = false;
    double min = 0;
    double max = 100;
};

// The easing memory of one scene element, keyed by node + "/" + map.
struct SceneSmoothState
{
    QMap<QString, double> current;
    QMap<QString, double> from;
    QMap<QString, double> target;
    QMap<QString, qint64> startMs;
};

// A raw-text test that refuses scripts, handlers and external references. A
// drawing that passes is not sanitised: hand it to a browser only rasterised.
bool sceneSvgIsSafe(const QByteArray &svg, QString *error = nullptr);
QStringList sceneSvgNodeIds(const QByteArray &svg);
QStringList sceneAllowedMaps();
QVector<SceneDriver> parseSceneDrivers(const QJsonValue &value);
bool sceneIsAllowedMap(const QString &map);
bool sceneIsPlainIdentifier(const QString &text);
QString sceneFullVarName(const QString &prefix, const QString &var);
double sceneNormalize(double v, double min, double max);
double sceneSmooth(SceneSmoothState *state, const QString &key, double target, qint64 nowMs, int durationMs);
bool sceneHasAnimations(const QByteArray &svg);
QByteArray sceneRender(const QByteArray &svg, const QVector<SceneDriverValue> &values, quint64 nowMs);
// The driver values of a scene view's "drivers" at a time: spin and swap take
// their target, every other map eases towards it over 250 ms.
QVector<SceneDriverValue> hmiSceneDriverValues(const QVariantList &drivers, SceneSmoothState *state, qint64 nowMs);
bool sceneApplyDriversToElement(const QString &name, SceneAttrList &attrs, const QVector<SceneDriverValue> &values,
                                quint64 nowMs);
bool sceneDriverChangesNode(const QByteArray &svg, const QString &node, const QString &map);
void sceneSetRotation(SceneAttrList &attrs, double angle);
bool sceneSetTranslationAxis(SceneAttrList &attrs, QChar axis, double value);

// The animation freeze: every SMIL animation evaluated at the time and written
// into its parent, the animation elements removed.
QByteArray sceneFreezeAnimations(const QByteArray &svg, quint64 nowMs);
void sceneSetRotationAbout(SceneAttrList &attrs, double angle, bool hasCentre, double cx, double cy);
void sceneSetTranslation(SceneAttrList &attrs, double x, double y);
qint64 sceneClockMs(const QString &clock);
double sceneAnimationProgress(qint64 t, const SceneAttrList &attrs);

} // namespace Hmi
