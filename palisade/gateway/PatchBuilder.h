#pragma once

#include <palisade/engine/ViewSnapshot.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Hmi {

// The "patch" messages of the display channels, composed from the web forms
// the engine keeps beside its element views. A channel gets all its elements
// when it is new, is resynchronised or its layers changed; otherwise only the
// elements whose form changed since its last patch, marked "delta". Each
// message is composed once per view for every channel it suits.
class PatchBuilder
{
public:
    QString message(const QString &channel, const ViewSnapshot &snapshot, bool full);
    void forget(const QString &channel) { m_sent.remove(channel); }

private:
    // What a channel was last sent: the view's number, its layers and element versions.
    struct Sent
    {
        quint64 viewId = 0;
        QString screenId;
        QStringList screenIds;
        QStringList popupIds;
        QVector<quint64> versions;
    };

    void encode(const ViewSnapshot &snapshot);
    // Numbers the layer's elements from `first` of `m_versions`: an element keeps its number while its form does not change.
    void follow(const ElementTexts &now, const ElementTexts &before, int first, bool sameLayout,
                const QVector<quint64> &versionsBefore);
    QString fullText();
    QString deltaText(const Sent &sent);
    // The message of the elements at these positions of the view encoded last.
    QString wrap(const QVector<int> &elements, bool delta) const;

    quint64 m_nextVersion = 0;
    // The view encoded last.
    quint64 m_viewId = 0;
    bool m_encodedOnce = false;
    QString m_screenId;
    ElementTexts m_screen;
    ElementTexts m_popup;
    QVector<quint64> m_versions;
    QString m_fullText;
    // Deltas of the view encoded last, by the view a channel was sent before.
    QHash<quint64, QString> m_deltas;
    QHash<QString, Sent> m_sent;
};

} // namespace Hmi
