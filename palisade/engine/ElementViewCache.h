#pragma once

#include "ElementText.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QtGlobal>

namespace Hmi {

// The element views of the layers last drawn. A view stays valid until a tag
// it read changes; what every view reads besides tags (session, alarms,
// recipes, the pack, the configuration) clears them all.
class ElementViewCache
{
public:
    struct Entry
    {
        QVariantMap view;
        // The element's properties before any state is applied, once per pack.
        QVariantMap base;
        bool baseKnown = false;
        QStringList tags;
        quint64 stamp = 0;
        bool reusable = false;
        // A tag change refreshes only the value-dependent properties of `view`.
        bool valueOnly = false;
        // The web form of `view`, kept up to date once its layer is read `withTexts`; empty until then.
        ElementText text;
        // Whether the layer's `views` holds this `view`.
        bool listed = false;
    };

    // The entries of one layer (screen, side, language), one per element, and
    // the union of their tags while `tagsKnown`.
    struct Layer
    {
        QVector<Entry> entries;
        QSet<QString> tags;
        bool tagsKnown = false;
        // The elements' ids and whether a display reads the web forms.
        QStringList ids;
        bool withTexts = false;
        // The entries' views as a view of the screen lists them, kept so that a change rewrites
        // only what changed instead of building and freeing a list of the whole screen.
        QVariantList views;
        // Entries whose view is not in `views`.
        QVector<int> unlisted;
        // Which entries read each tag, and which are drawn anew at every view; valid while `indexKnown`.
        QHash<QString, QVector<int>> byTag;
        QVector<int> volatileEntries;
        bool indexKnown = false;
        // Every entry that can be reused was fresh at `checkedStamp`.
        bool checked = false;
        quint64 checkedStamp = 0;
        QVector<quint32> marks;
        quint32 mark = 0;
        // The entries' web forms as a display is given them, while `withTexts`, with their serial,
        // revision and the positions changed in the latest revision (see ElementTexts).
        QVector<ElementText> texts;
        quint64 textsSerial = 0;
        quint64 textsRevision = 0;
        QVector<int> textsChanged;
    };

    void noteTagsChanged(const QStringList &ids);
    void clear();
    // A layer's entries are emptied when the element count differs.
    Layer &layer(const QString &key, int elementCount);
    // The layer drawn last under this key with this many elements, or none.
    Layer *findLayer(const QString &key, int elementCount);
    bool isEmpty() const { return m_layers.isEmpty(); }
    bool fresh(const Entry &entry) const;
    // Lets go of the listed view of the entry at `index` before its view is written again, so
    // that the view is not shared and is changed in place.
    static void unlist(Layer &layer, int index);
    // The entries that may be stale or are not listed, in order: those of the tags changed since the
    // layer was last checked, and those drawn anew at every view. False when every entry needs a look.
    bool candidates(Layer &layer, QVector<int> *entries) const;
    // After every entry of the layer had its look: builds the index if it is not known.
    void checked(Layer &layer) const;
    // Brings the layer's `texts` up to its entries' forms, of which only those at `relisted` can have
    // changed since; a changed form starts a new revision.
    void syncTexts(Layer &layer, const QVector<int> &relisted);
    quint64 stamp() const { return m_stamp; }

private:
    // Layers kept at most: navigation over many screens must not grow the cache without bound.
    static constexpr int kMaxLayers = 16;

    // The tag changes by stamp, so that a layer finds the entries they touch; they go back to `m_logFloor`.
    struct Logged
    {
        quint64 stamp = 0;
        QStringList ids;
    };
    static constexpr int kMaxLogged = 128;
    static constexpr int kMaxLoggedIds = 200000;

    QHash<QString, Layer> m_layers;
    QHash<QString, quint64> m_tagStamps;
    quint64 m_stamp = 0;
    QVector<Logged> m_log;
    int m_loggedIds = 0;
    quint64 m_logFloor = 0;
    quint64 m_textsSerial = 0;
};

} // namespace Hmi
