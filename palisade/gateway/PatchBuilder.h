#pragma once

#include <palisade/engine/ViewSnapshot.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>
#include <QVector>

namespace Hmi {

// The "patch" messages of the display channels. Each element view is encoded
// once for every channel. A channel gets all its elements when it is new, is
// resynchronised or its layers changed; otherwise only the elements whose view
// changed since its last patch, marked "delta". A large rebuilt screen is
// encoded in parts by a few workers.
class PatchBuilder
{
public:
    PatchBuilder();
    QString message(const QString &channel, const ViewSnapshot &snapshot, bool full);
    void forget(const QString &channel) { m_sent.remove(channel); }

private:
    struct Encoded
    {
        QVariantMap view;
        QByteArray text;
        quint64 version = 0;
    };
    // What a channel was last sent: the view's number, its layers and element versions.
    struct Sent
    {
        quint64 viewId = 0;
        QString screenId;
        QStringList keys;
        QVector<quint64> versions;
    };

    // An element of the view being encoded: its cached encoding and, where the
    // view was rebuilt, its new text.
    struct Pending
    {
        Encoded *encoded = nullptr;
        QVariantMap element;
        const char *layer = nullptr;
        bool rebuilt = false;
        bool changed = false;
        QByteArray text;
    };

    // What an encoding replaced, freed off the gateway's thread.
    struct Replaced
    {
        QVector<QVariantMap> views;
        QVector<QByteArray> texts;
    };

    void encode(const ViewSnapshot &snapshot);
    void collectLayer(const QVariantMap &view, const char *layer, QStringList *keys, QVector<int> *rebuilt);
    // Encodes the rebuilt elements at these positions of `m_pending`, on the workers when there are many.
    void encodeRebuilt(const QVector<int> &rebuilt);
    QString fullText();
    QString deltaText(const Sent &sent);
    // The message of the elements at these positions of the view encoded last.
    QString wrap(const QVector<int> &elements, bool delta) const;

    // Element encodings by layer and id, over the views seen lately.
    QHash<QString, Encoded> m_encoded;
    quint64 m_nextVersion = 0;
    // The view encoded last.
    quint64 m_viewId = 0;
    bool m_encodedOnce = false;
    QString m_screenId;
    QStringList m_keys;
    QVector<QByteArray> m_texts;
    QVector<quint64> m_versions;
    QString m_fullText;
    // Deltas of the view encoded last, by the view a channel was sent before.
    QHash<quint64, QString> m_deltas;
    QHash<QString, Sent> m_sent;
    QVector<Pending> m_pending;
    QThreadPool m_workers;
};

} // namespace Hmi
