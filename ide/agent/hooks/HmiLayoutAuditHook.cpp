/*
 * Audits the layout of HMI screens in two passes: pixel rules over element boxes, then a picture
 * model that gets the same geometry next to rendered images. run() asks the gate for the records,
 * auditPaths() turns them into screen paths, and audit() loads each screen and merges both result
 * lists into one blocking decision. A screen comes from its manager frame or, when that fails,
 * from its text. Both loaders fill the same HmiDocument, so the geometry rules need not know the
 * source, but only a frame can render an image.
 */
#include "HmiLayoutAuditHook.h"

#include "HmiAuditGate.h"
#include "WrittenCodeEvidence.h"

#include <agent/AgentV2Util.h>
#include <agent/llm/LlmModels.h>
#include <agent/llm/LlmResponse.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolUtil.h>
#include <agent/routing/LlmBlockingRequest.h>
#include <frames/AiFrameAccess.h>
#include <frames/AiFrameRecords.h>
#include <frames/Framebase.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <tavrel/model/HmiModel.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

namespace AgentV2 {

namespace {

constexpr int kMaxElements = 200;
constexpr int kMaxPaths = 4;
constexpr int kMaxImages = 2;
constexpr int kRenderEdge = 1024;
constexpr int kMinTouchHeight = 44;
constexpr int kMinOverlap = 8;
constexpr int kContainSlack = 2;
// Limits the PNG before base64 encoding, which makes the data URL about a third longer, roughly
// 13.3 MiB at the limit.
constexpr qint64 kMaxPngBytes = 10 * 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("HmiLayoutAuditHook", text);
}

bool isScreenKind(int kind)
{
    return kind == 4 || kind == 6 || kind == 8;  // a screen, a template or a dialog with its id
}

// A delete or a rename does not count as a write here, so neither can start an audit through the
// write test nor offer its path to auditPaths().
bool isLandedWrite(const QJsonObject &record)
{
    const QString name = record.value(QStringLiteral("name")).toString();
    return record.value(QStringLiteral("ok")).toBool() && AgentV2Util::isProjectWriteTool(name)
           && !AgentV2Util::isToolNamed(name, "Delete") && !AgentV2Util::isToolNamed(name, "Rename");
}

QString recordPath(const QJsonObject &record)
{
    return AgentV2Util::toolArgPath(record.value(QStringLiteral("arguments")).toString());
}

// The predicate that run() hands to hmiAuditRecords(). It accepts a write to any HMI path, while
// auditPaths() later keeps screen kinds only, so an audit can start and still find no screen to
// check.
bool holdsHmiWrite(const QJsonArray &calls)
{
    for (const QJsonValue &value : calls) {
        if (value.isObject() && isLandedWrite(value.toObject()) && AgentV2Util::isHmiPath(recordPath(value.toObject())))
            return true;
    }
    return false;
}

// The slack applies to each edge on its own. A panel with x=100, w=200 still contains a child with
// x=98, w=204, because 100 <= 98+2 on the left and 300 >= 302-2 on the right.
bool containsBox(const ElementBox &a, const ElementBox &b)
{
    return a.x <= b.x + kContainSlack && a.y <= b.y + kContainSlack && a.x + a.w >= b.x + b.w - kContainSlack
           && a.y + a.h >= b.y + b.h - kContainSlack;
}

// The type has to equal one of these names once trimmed and lower-cased; any other type gets no
// touch height check.
bool isTouchButton(const QString &type)
{
    static const QSet<QString> buttons{"button", "togglebutton", "navbutton", "imagebutton", "backbutton"};
    return buttons.contains(type.trimmed().toLower());
}

// A screen as the checks and the renderer see it.
struct LoadedScreen
{
    HmiDocument document;
    HmiManagerFrame *frame = nullptr;  // set only when the screen came from its frame
};

// The root form selects the owner: 2 looks for an HMI device, 1 for a PLC. Another form, an owner
// that is not found or a frame of another class gives null, and the caller then falls back to the
// text of the screen.
HmiManagerFrame *frameOfRoot(const ProjectMag *project, const AgentV2Util::HmiPathInfo &info)
{
    if (info.rootForm == 2) {
        HmiDevice *device = project->findHmiDevice(info.root);
        return device ? qobject_cast<HmiManagerFrame *>(device->frame) : nullptr;
    }
    if (info.rootForm == 1) {
        PLC_Project *plc = project->findPlc(info.root);
        return plc ? qobject_cast<HmiManagerFrame *>(plc->hmiFrame()) : nullptr;
    }
    return nullptr;
}

// The path as the tools resolved it when they wrote it: the model may spell a root
// loosely ("plc0/hmi/..."), and the stored names find the frame and tell one screen from another.
QString projectPathOf(const ProjectMag *project, const QString &path)
{
    const QString trimmed = path.trimmed();
    if (!project || trimmed.isEmpty())
        return trimmed;
    const ToolPathResolution resolution = ToolUtil::resolvePath(project, trimmed);
    // An ambiguous or empty resolution keeps the trimmed input, so callers always have a path they
    // can parse or use as a key.
    return resolution.ambiguous || resolution.path.isEmpty() ? trimmed : resolution.path;
}

bool loadFromFrame(const ToolContext *toolContext, const QString &path, LoadedScreen *screen)
{
    const ProjectMag *project = ToolUtil::projectMag(toolContext);
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(projectPathOf(project, path));
    HmiManagerFrame *frame = project ? frameOfRoot(project, info) : nullptr;
    if (!frame)
        return false;
    const QString item = info.item.trimmed();
    QString screenId;
    // Takes over the id in the frame's own spelling, since the item in the path may differ in case
    // and screenDocument() is asked with the stored id.
    for (const QString &id : frame->screenIds()) {
        if (!item.isEmpty() && id.compare(item, Qt::CaseInsensitive) == 0)
            screenId = id;
    }
    if (screenId.isEmpty())
        return false;
    HmiDocument document = frame->screenDocument(screenId);
    if (document.screenId.isEmpty())
        document.screenId = screenId;
    // A document without a usable size fails here, which lets audit() try the text loader instead
    // of measuring against an empty canvas.
    if (document.width < 1 || document.height < 1)
        return false;
    // The result is filled only after all checks have passed. A failed attempt thus leaves frame
    // null, and the text loader that runs next on the same object cannot end up with a frame it
    // did not load from.
    screen->document = document;
    screen->frame = frame;
    return true;
}

bool loadFromText(const ToolContext *toolContext, const QString &path, LoadedScreen *screen)
{
    QJsonObject object;
    if (!AgentV2Util::parseJsonObject(hmiLayoutReadScreenText(toolContext, path), &object))
        return false;
    object = aiUnwrapJsonContent(object);
    // Width, height and elements are read from the top level below, so an object that still
    // carries content_shape "json" after the first unwrapping is unwrapped once more.
    if (object.value(QStringLiteral("content_shape")).toString() == QLatin1String("json"))
        object = aiUnwrapJsonContent(object);
    const int width = object.value(QStringLiteral("width")).toInt();
    const int height = object.value(QStringLiteral("height")).toInt();
    const QJsonValue elements = object.value(QStringLiteral("elements"));
    // toInt() gives 0 for a missing value or one that is no integer, so this test rejects those as
    // well as sizes that are zero or negative.
    if (width <= 0 || height <= 0 || !elements.isArray())
        return false;
    QString screenId = object.value(QStringLiteral("screenId")).toString().trimmed();
    if (screenId.isEmpty())
        screenId = AgentV2Util::parseHmiPath(path).item;
    screen->document = HmiDocument::makeEmpty(screenId, width, height);
    const QJsonArray entries = elements.toArray();
    // The limit counts array entries, so an entry that is no object is dropped but still uses up
    // one of the places.
    for (int i = 0; i < entries.size() && i < kMaxElements; ++i) {
        if (entries.at(i).isObject())
            screen->document.elements.append(HmiElement::fromJson(entries.at(i).toObject()));
    }
    return true;
}

// Gives an empty string for a null image, a failed encoding or a PNG above the size limit. audit()
// then sends no image for that screen, while its geometry findings still count.
QString pngDataUrl(const QImage &image)
{
    if (image.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty() || png.size() > kMaxPngBytes)
        return QString();
    return QStringLiteral("data:image/png;base64,%1").arg(QString::fromLatin1(png.toBase64()));
}

// Built from the same boxes as the geometry rules, so the ids in the payload match those in
// machine_findings, including a made-up one such as "#3".
QJsonObject screenGeometry(const QString &path, const HmiDocument &document, const QVector<ElementBox> &boxes)
{
    QJsonArray elements;
    for (const ElementBox &box : boxes)
        elements.append(QJsonObject{{"id", box.id}, {"type", box.type}, {"x", box.x}, {"y", box.y}, {"w", box.w}, {"h", box.h}});
    return {{"path", path},
            {"screenId", document.screenId},
            {"width", document.width},
            {"height", document.height},
            {"elements", elements}};
}

// imageIssues() reads aligned, severity and issues by these exact names, so the prompt and that
// method have to change together. The text passes through tr(), which means a translation must
// keep the JSON keys and the severity words unchanged.
QString imagePrompt()
{
    return tr("You audit HMI screen layout only. You receive a raster of the screen plus geometry (id, type, x, y, w, h) "
              "for that same screen.\n"
              "Score only what the image shows: uneven spacing, misaligned rows/columns, weak contrast, three equal "
              "anonymous cards, or a look region that is visually missing.\n"
              "Do NOT score bindings, tags, scripts, missing features, or process safety.\n"
              "Do NOT treat a panel that fully contains its children as overlap.\n"
              "machine_findings are already decided (out of canvas, partial overlap, touch height). Repeat them only if "
              "you still see them; do not waive them.\n"
              "If the image has no clear visual problem, reply aligned=true, severity=ok, empty issues.\n"
              "Reply with JSON only, no markdown: {\"aligned\":bool,\"issues\":[\"screenId/elementId: what is wrong and "
              "the fix\"],\"severity\":\"ok\"|\"warn\"|\"block\",\"failed_checks\":[\"spacing\"|\"alignment\"|"
              "\"contrast\"|\"shell\"]}.\n"
              "Block only for a clear visual defect. Cite element ids from geometry.");
}

// A reply without a JSON object becomes an empty verdict. It has no severity and no issues, so
// imageIssues() treats it as no objection.
QJsonObject verdictOf(const QString &reply)
{
    QJsonObject verdict;
    if (!AgentV2Util::replyJsonObject(reply, &verdict))
        return {};
    return verdict;
}

} // namespace

QVector<ElementBox> elementBoxes(const HmiDocument &document)
{
    QVector<ElementBox> boxes;
    for (int i = 0; i < document.elements.size() && i < kMaxElements; ++i) {
        const HmiElement &element = document.elements.at(i);
        const QString id = element.id.trimmed();
        // The substitute id uses the zero-based position in the document's list, which keeps
        // elements without an id apart in the findings.
        boxes.append({id.isEmpty() ? QStringLiteral("#%1").arg(i) : id, element.type.trimmed(), element.x, element.y,
                      element.w, element.h});
    }
    return boxes;
}

// Applies the rules for single elements first and then compares each pair once. A box without
// width or height is left out of both passes, since it covers no area.
QStringList layoutGeometryFindings(const QString &label, const QVector<ElementBox> &boxes, int width, int height)
{
    QStringList findings;
    for (const ElementBox &box : boxes) {
        if (box.w <= 0 || box.h <= 0)
            continue;
        // With a canvas 800 wide, a box at x=700 with w=101 ends at 801 and passes; with w=102 it
        // ends at 802 and is reported.
        if (box.x < -1 || box.y < -1 || box.x + box.w > width + 1 || box.y + box.h > height + 1)
            findings << QStringLiteral("out_of_canvas %1/%2 x=%3 y=%4 w=%5 h=%6 canvas=%7x%8")
                            .arg(label, box.id)
                            .arg(box.x)
                            .arg(box.y)
                            .arg(box.w)
                            .arg(box.h)
                            .arg(width)
                            .arg(height);
        if (isTouchButton(box.type) && box.h < kMinTouchHeight)
            findings << QStringLiteral("touch_height %1/%2 type=%3 h=%4 need>=%5")
                            .arg(label, box.id, box.type)
                            .arg(box.h)
                            .arg(kMinTouchHeight);
    }
    for (int i = 0; i < boxes.size(); ++i) {
        const ElementBox &a = boxes.at(i);
        for (int j = i + 1; j < boxes.size(); ++j) {
            const ElementBox &b = boxes.at(j);
            // A pair with a line in it is skipped, so a line drawn across the edge of another
            // element gives no finding.
            if (AgentV2Util::isToolNamed(a.type, "line") || AgentV2Util::isToolNamed(b.type, "line") || a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0)
                continue;
            // Computes the shared rectangle. Boxes at x=0, w=100 and x=90, w=100 give left=90 and
            // right=100, so they share 10 px across and count as overlapping if they also share at
            // least 8 px down. For boxes that lie apart the difference is negative and fails the
            // test.
            const int left = qMax(a.x, b.x);
            const int top = qMax(a.y, b.y);
            const int right = qMin(a.x + a.w, b.x + b.w);
            const int bottom = qMin(a.y + a.h, b.y + b.h);
            // Containment is tested both ways because a pair is visited in list order only, and
            // either of the two may be the panel around the other.
            if (right - left >= kMinOverlap && bottom - top >= kMinOverlap && !containsBox(a, b) && !containsBox(b, a))
                findings << QStringLiteral("overlap %1/%2 x %3").arg(label, a.id, b.id);
        }
    }
    return findings;
}

QString hmiLayoutReadScreenText(const ToolContext *toolContext, const QString &path)
{
    const QString trimmed = path.trimmed();
    const ProjectMag *project = toolContext ? ToolUtil::projectMag(toolContext) : nullptr;
    if (!project || trimmed.isEmpty())
        return QString();
    const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, trimmed);
    if (!resolved.ok || !resolved.target.frame)
        return QString();
    AiFrameContext read;
    read.target = resolved.target.subTarget;
    // For a screen the full content is requested, because loadFromText() has to parse the result
    // as one JSON object and a cut text would not parse.
    read.fullContent = isScreenKind(AgentV2Util::parseHmiPath(trimmed).kind);
    const AiFrameReadResult result = resolved.target.frame->aiReadContent(1, 0, read);
    return result.ok ? result.content.trimmed() : QString();
}

HookDecision HmiLayoutAuditHook::run(HookContext &context)
{
    QJsonArray records;
    if (!hmiAuditRecords(context, m_stage, holdsHmiWrite, &records))
        return {};
    // Stage 1 also stands before plan_advance. There the target stays empty, and the screens come
    // from the recorded writes and the changed paths alone.
    const bool subStepAdvance = m_stage == 1 && AgentV2Util::isToolNamed(context.toolName, "plan_substep_advance");
    return audit(records, subStepAdvance ? currentSubStepTarget(context) : QString());
}

QStringList HmiLayoutAuditHook::auditPaths(const QJsonArray &calls, const QString &subStepTarget) const
{
    QStringList offered;
    for (const QJsonValue &value : calls) {
        if (value.isObject() && isLandedWrite(value.toObject()))
            offered << recordPath(value.toObject());
    }
    // The order matters because of the limit below: recorded writes come first, then the changed
    // paths, and the sub-step target last. When four distinct screens precede it, the target is
    // not audited in this run.
    offered << changedPaths(m_toolContext);
    offered << subStepTarget;
    const ProjectMag *project = ToolUtil::projectMag(m_toolContext);
    QStringList paths;
    QSet<QString> seen;
    for (const QString &path : offered) {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty() || !isScreenKind(AgentV2Util::parseHmiPath(trimmed).kind))
            continue;
        // Two spellings of one screen share this resolved, lower-cased key and take one place. The
        // list keeps the first spelling as it was offered, and loadFromFrame() resolves it again.
        const QString key = projectPathOf(project, trimmed).toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        paths << trimmed;
        if (paths.size() == kMaxPaths)
            break;
    }
    return paths;
}

HookDecision HmiLayoutAuditHook::audit(const QJsonArray &calls, const QString &subStepTarget) const
{
    const QStringList paths = auditPaths(calls, subStepTarget);
    QStringList findings;
    QJsonArray screens;
    QStringList images;
    for (const QString &path : paths) {
        LoadedScreen screen;
        // The frame goes first because only it can render. A screen that neither loader can read
        // is skipped without a finding.
        if (!loadFromFrame(m_toolContext, path, &screen) && !loadFromText(m_toolContext, path, &screen))
            continue;
        const QVector<ElementBox> boxes = elementBoxes(screen.document);
        if (boxes.isEmpty())
            continue;
        const QString label = screen.document.screenId.trimmed().isEmpty() ? QStringLiteral("screen")
                                                                            : screen.document.screenId.trimmed();
        findings << layoutGeometryFindings(label, boxes, screen.document.width, screen.document.height);
        screens.append(screenGeometry(path, screen.document, boxes));
        // The limit counts finished images, so a failed render leaves its place to a later screen.
        // Screens beyond the limit still get the geometry rules and still appear in the payload.
        if (screen.frame && images.size() < kMaxImages) {
            const QString url = pngDataUrl(screen.frame->renderScreenImage(screen.document, kRenderEdge));
            if (!url.isEmpty())
                images << url;
        }
    }
    if (screens.isEmpty())
        return {};
    const QJsonObject payload{
        {"audit_scope", "hmi_layout"},
        {"screens", screens},
        {"machine_findings", QJsonArray::fromStringList(findings)},
        {"note", "Geometry matches the attached image(s). Contained children inside a larger panel are not overlaps."}};
    QStringList reported = findings;
    // Only an identical text is dropped as a repeat; the model's own wording of a defect the rules
    // already found is listed as a further entry.
    for (const QString &issue : imageIssues(payload, images)) {
        if (!reported.contains(issue))
            reported << issue;
    }
    if (reported.isEmpty())
        return {};
    // Only the stage 1 text forbids plan_advance, since at the turn end there is no advance to
    // hold back.
    const QString text = m_stage == 1
                             ? tr("[Layout audit] Screen layout failed. Upsert only the listed element ids (position, "
                                  "size, or spacing). Do not rewrite the whole page. Do NOT plan_advance:\n- %1")
                             : tr("[Layout audit] Screen layout failed. Upsert only the listed element ids (position, "
                                  "size, or spacing). Do not rewrite the whole page:\n- %1");
    return HookDecision::block(QStringLiteral("hmi_layout_misaligned"), text.arg(reported.join(QStringLiteral("\n- "))));
}

QStringList HmiLayoutAuditHook::imageIssues(const QJsonObject &payload, const QStringList &images) const
{
    // The platform's picture model has priority and the model given to the hook is the fallback.
    // Without a client, a model name or an image no request is made, and the geometry findings
    // decide alone.
    QString model = platformPicModelId().trimmed();
    if (model.isEmpty())
        model = m_modelId.trimmed();
    if (!m_client || model.isEmpty() || images.isEmpty())
        return {};
    // The user message starts with the payload as compact JSON, followed by the images in the
    // order their screens were audited.
    QJsonArray parts{QJsonObject{{"type", "text"},
                                 {"text", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))}}};
    for (const QString &url : images)
        parts.append(QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", url}}}});
    LlmRequest request;
    request.messages = QJsonArray{QJsonObject{{"role", "system"}, {"content", imagePrompt()}},
                                  QJsonObject{{"role", "user"}, {"content", parts}}};
    request.model = model;
    // The verdict is parsed from the reply's text, so the model must answer directly and not with
    // a tool call.
    request.toolChoice = QStringLiteral("none");
    request.purpose = QStringLiteral("hmi_layout_audit");
    const AgentV2Util::AuxiliaryOutcome outcome = AgentV2Util::askAuxiliaryModel(m_client, request);
    if (!outcome.ok)
        return {};
    const QJsonObject verdict = verdictOf(outcome.response.content);
    QStringList issues;
    for (const QJsonValue &value : verdict.value(QStringLiteral("issues")).toArray()) {
        // Going through a variant also accepts an issue sent as a number; an object turns into an
        // empty string and is dropped.
        const QString issue = value.toVariant().toString().trimmed();
        if (!issue.isEmpty() && !issues.contains(issue))
            issues << issue;
    }
    // All three conditions must hold. A verdict with aligned false, severity "warn" and one issue
    // returns an empty list, and so does a "block" that names no issue. A missing aligned counts
    // as false, so the severity then decides.
    const bool blocked = !verdict.value(QStringLiteral("aligned")).toBool(false)
                         && verdict.value(QStringLiteral("severity")).toString().trimmed().toLower() == QLatin1String("block")
                         && !issues.isEmpty();
    return blocked ? issues : QStringList();
}

} // namespace AgentV2
