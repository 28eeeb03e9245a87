// The thumbnail views of the Screens, Templates and Dialogs pages: view
// mode, shared zoom, the lazily rendered thumbnails and their signatures.
#include "HmiManagerFrame.h"
#include "HmiAiTable.h"
#include "HmiScreenEditor.h"
#include "HmiScreenGallery.h"

#include <tavrel/editor/HmiScreenCapture.h>

#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {
const char kThumbPercentKey[] = "hmi/managerView/thumbPercent";
// Added to the template's signature before the XOR in thumbnailSignature. Without it, a screen and
// a template with equal signatures would cancel out to 0.
const quint64 kTemplateMix = 0x9E3779B97F4A7C15ULL;
// Caps the renders of one processThumbnailQueue run. Five stale thumbnails take three runs (2, 2,
// 1), with the event loop free in between.
const int kRendersPerRun = 2;

bool isTemplate(const HmiDocument &document)
{
    return document.kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0;
}
} // namespace

QString HmiManagerFrame::managerViewKey(QTableWidget *table) const
{
    // A table without a page key shares the settings entry of the Screens page.
    const QString key = pageKeyOfTable(table);
    return QStringLiteral("hmi/managerView/") + (key.isEmpty() ? QStringLiteral("screens") : key);
}

void HmiManagerFrame::initManagerViews()
{
    // Every page starts in the preview; the stored mode is written, not read back.
    for (QTableWidget *table : {static_cast<QTableWidget *>(screenTable), static_cast<QTableWidget *>(templateTable),
                                static_cast<QTableWidget *>(dialogTable)}) {
        if (!table)
            continue;
        QSettings().setValue(managerViewKey(table), QStringLiteral("preview"));
        setManagerViewMode(table, true, false);
    }
    // A missing setting reads as 100 and gives 1.0; setThumbZoom snaps whatever else was stored.
    // Nothing is written back here.
    setThumbZoom(QSettings().value(QLatin1String(kThumbPercentKey), 100).toInt() / 100.0, false);
}

void HmiManagerFrame::setManagerViewMode(QTableWidget *table, bool preview, bool persist)
{
    const ManagerView view = managerViews.value(table);
    if (!view.stack || !view.listButton || !view.previewButton || viewModeGuard)
        return;
    // setChecked emits signals, so a handler that calls back into this method meets the raised
    // guard and returns at the check above.
    viewModeGuard = true;
    view.listButton->setChecked(!preview);
    view.previewButton->setChecked(preview);
    // Stack page 1 is the preview and page 0 the list. The thumbnail methods test for index 1, so
    // the two must stay in step.
    view.stack->setCurrentIndex(preview ? 1 : 0);
    viewModeGuard = false;
    if (persist)
        QSettings().setValue(managerViewKey(table), preview ? QStringLiteral("preview") : QStringLiteral("list"));
    // Must follow the switch of the stack, because the refresh skips views that are not on their
    // preview page.
    if (preview)
        refreshGalleryThumbnails();
}

void HmiManagerFrame::setThumbZoom(double zoom, bool persist)
{
    const double snapped = HmiScreenGallery::snapZoom(zoom);
    // Steps below 0.01 count as no change and leave the galleries alone. thumbZoom is set before
    // they are told, so a nested call with the same zoom finds nothing to do.
    if (std::fabs(snapped - thumbZoom) >= 0.01) {
        thumbZoom = snapped;
        zoomGuard = true;
        for (const ManagerView &view : qAsConst(managerViews)) {
            if (view.gallery)
                view.gallery->setZoom(snapped);
        }
        zoomGuard = false;
    }
    // Runs even when the zoom did not change. Rounding matters: 1.15 * 100 is slightly below 115
    // in floating point, and plain truncation would store 114.
    if (persist)
        QSettings().setValue(QLatin1String(kThumbPercentKey), int(std::lround(snapped * 100)));
}

HmiDocument HmiManagerFrame::currentScreenDocument(const QString &screenId) const
{
    // An open editor wins over the stored copy, so a thumbnail shows what the editor holds at this
    // moment. An id known to neither yields an empty 800 x 480 page, never a failure.
    if (HmiScreenEditor *editor = screenEditors.value(screenId))
        return editor->currentDocument();
    if (store.documents().contains(screenId))
        return store.documents().value(screenId);
    return HmiDocument::makeEmpty(screenId, 800, 480);
}

// The template a screen is drawn over: none for a dialog, a page naming
// itself, or an id that is no template.
bool HmiManagerFrame::appliedTemplate(const HmiDocument &document, HmiDocument *templateDocument) const
{
    const QString templateId = hmiResolveTemplateScreenId(document, store.runtime());
    if (templateId.isEmpty() || templateId.compare(document.screenId, Qt::CaseInsensitive) == 0)
        return false;
    // Fetched the same way as a screen, so changes in an open template editor reach the thumbnails
    // of the screens drawn over it. The output is written only when true is returned.
    HmiDocument found = currentScreenDocument(templateId);
    if (!isTemplate(found))
        return false;
    if (found.screenId.isEmpty())
        found.screenId = templateId;
    *templateDocument = found;
    return true;
}

QImage HmiManagerFrame::renderThumbnail(const QString &screenId) const
{
    HmiDocument document = currentScreenDocument(screenId);
    // thumbnailSignature fills a blank id in the same way; both must work on the same document, or
    // the stamp would not describe the picture.
    if (document.screenId.isEmpty())
        document.screenId = screenId;
    return renderScreenImage(document, 240);
}

QImage HmiManagerFrame::renderScreenImage(const HmiDocument &document, int maxSide, QString *error) const
{
    HmiDocument templateDocument;
    const bool withTemplate = appliedTemplate(document, &templateDocument);
    // The request holds bare addresses of the document, the local template and the frame's tables.
    // They have to stay alive until the capture returns.
    HmiScreenCaptureRequest request;
    request.document = &document;
    request.templateDocument = withTemplate ? &templateDocument : nullptr;
    request.catalog = &catalog;
    request.theme = &theme;
    request.assets = &store.assets();
    request.alarms = &store.alarms();
    request.recipes = &store.recipes();
    request.trends = &store.trends();
    request.nav = &store.nav();
    request.users = &store.users();
    request.userSettings = &store.userSettings();
    request.tags = &store.tags();
    request.runtime = &store.runtime();
    request.locales = &store.locales();
    request.alarmHistory = &activePreviewAlarms;
    request.maxSide = maxSide;
    return hmiCaptureScreenImage(request, error);
}

quint64 HmiManagerFrame::thumbnailSignature(const QString &screenId) const
{
    HmiDocument document = currentScreenDocument(screenId);
    if (document.screenId.isEmpty())
        document.screenId = screenId;
    // The stamp covers the document, its assets and, when one applies, the template with its
    // assets. A change outside these leaves the stamp equal and the cached picture in use.
    quint64 signature = hmiDocumentSignature(document);
    hmiMixAssetSignature(&signature, document, store.assets(), &assetDigests);
    HmiDocument templateDocument;
    if (appliedTemplate(document, &templateDocument)) {
        signature ^= hmiDocumentSignature(templateDocument) + kTemplateMix;
        hmiMixAssetSignature(&signature, templateDocument, store.assets(), &assetDigests);
    }
    return signature;
}

void HmiManagerFrame::refreshGalleryThumbnails(bool shownOnly)
{
    // While a hold is active nothing is queued or drawn; the flag only records that a refresh was
    // wanted.
    if (galleryHolds > 0) {
        galleryAskedWhileHeld = true;
        return;
    }
    for (const ManagerView &view : qAsConst(managerViews)) {
        if (!view.gallery || !view.stack || view.stack->currentIndex() != 1 || (shownOnly && !view.gallery->isVisible()))
            continue;
        for (const QString &id : view.gallery->screenIds()) {
            const quint64 stamp = thumbnailSignature(id);
            const auto cached = thumbnailCache.constFind(id);
            if (cached == thumbnailCache.constEnd() || cached->first != stamp) {
                const QString trimmed = id.trimmed();
                // A screen already waiting is not queued twice, even when several galleries list
                // it.
                if (!trimmed.isEmpty() && !thumbnailQueue.contains(trimmed))
                    thumbnailQueue.append(trimmed);
            } else if (!cached->second.isNull()) {
                view.gallery->setThumbnail(id, cached->second);
            }
        }
    }
    // A zero delay starts rendering from the event loop, not inside this call. A timer already
    // running is left alone.
    if (!thumbnailQueue.isEmpty() && !thumbnailTimer->isActive())
        thumbnailTimer->start(0);
}

void HmiManagerFrame::processThumbnailQueue()
{
    if (galleryHolds > 0) {
        galleryAskedWhileHeld = true;
        return;
    }
    int budget = kRendersPerRun;
    while (!thumbnailQueue.isEmpty() && budget > 0) {
        const QString id = thumbnailQueue.takeFirst();
        // The gallery is looked up now, not at queueing time, since the user may have switched to
        // the list meanwhile. An id no preview shows is dropped without using budget; returning to
        // the preview refreshes again.
        HmiScreenGallery *gallery = nullptr;
        for (const ManagerView &view : qAsConst(managerViews)) {
            if (!gallery && view.gallery && view.stack && view.stack->currentIndex() == 1
                && view.gallery->containsScreen(id))
                gallery = view.gallery;
        }
        if (!gallery)
            continue;
        // Computed anew because the document may have changed while the id was waiting.
        const quint64 stamp = thumbnailSignature(id);
        const auto cached = thumbnailCache.constFind(id);
        if (cached == thumbnailCache.constEnd() || cached->first != stamp) {
            const QImage image = renderThumbnail(id);
            const QPixmap pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
            // A failed render is cached too: it is retried only after a change.
            thumbnailCache.insert(id, qMakePair(stamp, pixmap));
            if (!pixmap.isNull())
                gallery->setThumbnail(id, pixmap);
            // Only real renders use up the budget; cache hits pass through freely.
            --budget;
        } else if (!cached->second.isNull()) {
            gallery->setThumbnail(id, cached->second);
        }
    }
    if (!thumbnailQueue.isEmpty())
        thumbnailTimer->start(16);
}

void HmiManagerFrame::forgetThumbnail(const QString &screenId)
{
    thumbnailCache.remove(screenId);
    // The queue is purged too, otherwise a waiting entry could put the picture back into the
    // cache.
    thumbnailQueue.removeAll(screenId);
}
