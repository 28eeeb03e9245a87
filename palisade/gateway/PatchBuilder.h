#pragma once

#include "TrendStep.h"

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
// message is composed once per view for every channel it suits. A channel
// given a budget gets what changed up to about that many bytes, the latest
// changes first, marked "held": the rest is owed to its next patches. A trend
// is sent to a channel as the step from the form that channel holds, however
// many changes it missed (TrendStep); the forms are taken apart once each.
class PatchBuilder
{
public:
    // budgetBytes: 0 for no bound; a full patch is never bounded. Empty when nothing changed for the channel.
    QString message(const QString &channel, const ViewSnapshot &snapshot, bool full, int budgetBytes = 0);
    void forget(const QString &channel) { m_sent.remove(channel); }
    // Whether elements that changed are still owed to the channel.
    bool owes(const QString &channel) const { return !m_sent.value(channel).owed.isEmpty(); }

private:
    // A trend's form as a channel holds it: the encode in which it came, and its text.
    struct HeldTrend
    {
        quint64 at = 0;
        QByteArray form;
    };
    // What a channel was last sent: the encode it came from, and the view's layers.
    struct Sent
    {
        quint64 encoded = 0;
        QString screenId;
        int screenWidth = 0;
        int screenHeight = 0;
        QString screenBackground;
        QStringList screenIds;
        QStringList popupIds;
        // Positions that changed and were left out of a bounded patch.
        QVector<int> owed;
        // The trends' forms it holds, by position.
        QHash<int, HeldTrend> trends;
    };
    // The engine's list and revision a layer's forms were last taken from.
    struct Source
    {
        quint64 serial = 0;
        quint64 revision = 0;
    };

    void encode(const ViewSnapshot &snapshot);
    // Takes the layer's changed forms into `kept`, the layer's elements sitting from `first` on. When
    // the engine tells which forms changed since the revision taken last, only those are looked at.
    void follow(const ElementTexts &now, ElementTexts &kept, Source &source, int first);
    void changedAt(int position);
    QString fullText();
    QString deltaText(const Sent &sent);
    QVector<int> changedSince(quint64 encoded) const;
    // The changes since the channel's last patch and what it is owed, the latest first, up to the
    // budget; what is left out becomes owed.
    QString boundedText(Sent &sent, int budgetBytes);
    // The message of the elements at these positions of the view encoded last; the steps given stand for their
    // elements' forms.
    QString wrap(const QVector<int> &elements, bool delta, bool held = false,
                 const QHash<int, ElementText> &steps = QHash<int, ElementText>()) const;
    const ElementText &formAt(int position) const;
    // The trend steps for the channel, of the elements at these positions, from the forms it holds.
    QHash<int, ElementText> trendSteps(const QVector<int> &elements, const Sent &sent);
    // The channel now holds the forms of the trends among these positions, as encoded last.
    void holdTrends(Sent &sent, const QVector<int> &elements) const;
    // A trend's form taken apart, kept while a channel holds it.
    const TrendForm &takenApart(int position, quint64 at, const QByteArray &form);
    // Forgets the forms taken apart that neither a channel holds nor the view has.
    void forgetForms();

    // Encodes so far; the view encoded last.
    quint64 m_encoded = 0;
    quint64 m_viewId = 0;
    bool m_encodedOnce = false;
    QString m_screenId;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    QString m_screenBackground;
    // The forms of the view encoded last, in lists of this builder's own, so that the engine's stay unshared.
    ElementTexts m_screen;
    ElementTexts m_popup;
    Source m_screenSource;
    Source m_popupSource;
    // The latest encode in which a form changed.
    quint64 m_lastChangeAt = 0;
    // By position: the encode in which the element's form last changed; the positions changed in the latest.
    QVector<quint64> m_changedAt;
    // By position: whether the element is a trend; the positions of the view's trends.
    QVector<bool> m_isTrend;
    QVector<int> m_trends;
    // The trend steps of the view encoded last, by position and the encode the form they start from came in; an
    // empty form for none.
    QHash<QPair<int, quint64>, ElementText> m_steps;
    // The trends' forms taken apart, by position and the encode they came in.
    QHash<QPair<int, quint64>, TrendForm> m_taken;
    QVector<int> m_changedNow;
    QString m_fullText;
    // Deltas of the view encoded last, by the encode a channel was sent before.
    QHash<quint64, QString> m_deltas;
    QHash<QString, Sent> m_sent;
};

} // namespace Hmi
