/*
 * Lets the agent observe and operate a running HMI simulation through its HTTP and WebSocket
 * gateway. Each action first resolves an HMI root to its frame and derives the base URL from that
 * frame's runtime settings. Snapshot and interact go through reachRuntime, whose RunningRuntime
 * carries root, URL and health answer to the later steps; the environment action probes health
 * itself, because to it an idle simulation is a valid answer. Reads are HTTP GETs reduced to
 * capped summaries, while an interaction is one short WebSocket exchange whose port comes from the
 * health answer. Failures travel back as JSON error objects through the error out-parameters.
 */
#include "HmiSimCommandActions.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolUtil.h>

#include <agent/ChartNestedLoopGuard.h>
#include <agent/llm/AgentHttp.h>
#include <hmidesigner/HmiManagerFrame.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

namespace {

// Bounds a single GET, not a whole action: a snapshot makes up to four in a row (health, tags,
// index, screen), so its worst case is a multiple of this.
constexpr int kHttpTimeoutMs = 3000;
// A gateway answer past this is refused rather than held in memory.
constexpr qint64 kHttpReplyCap = 16 * 1024 * 1024;
// Limit for connecting and receiving the hello. Once the action is sent, the shorter reaction wait
// replaces it, so an exchange lasts about 4.8 seconds at most.
constexpr int kWebSocketTimeoutMs = 4000;
constexpr int kReactionWaitMs = 800;
// The runtime's beat when its hello names none.
constexpr double kDefaultBeatMs = 2000;
// These caps keep the answers to the agent small. Entries past them are left out without a mark in
// the result.
constexpr int kTagValueCap = 80;
constexpr int kSceneDriverCap = 24;
constexpr int kDefaultHttpPort = 8080;

QString tr(const char *text)
{
    return QCoreApplication::translate("HmiSimCommandActions", text);
}

QString idleHint(const QString &root)
{
    return tr("Use ask_user(offer_hmi_simulate=true, hmi_root=%1), then retry.").arg(root);
}

QString loginHint(const QUrl &baseUrl)
{
    return tr("Ask the user to log in on the simulation's page at %1, or to clear \"Require login\" in the HMI's "
              "user settings and simulate again; then retry.")
        .arg(baseUrl.toString());
}

// A missing key and a non-string value both come back as an empty string, so callers need only an
// isEmpty test to detect an absent argument.
QString argument(const QJsonObject &arguments, const char *key)
{
    return arguments.value(QLatin1String(key)).toString().trimmed();
}

// Tells three outcomes apart: a health answer gives state sim, a failure without an HTTP status
// gives state idle, and a failure with a status becomes an error. Idle is still reported with ok
// true, unlike in reachRuntime, where it stops the action.
class HmiRuntimeEnvAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("hmi_runtime_env"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        using namespace HmiSimCommandActions;
        QJsonObject error;
        QString root;
        const HmiManagerFrame *frame = resolveHmiRoot(context, name(), arguments, &error, &root);
        if (!frame)
            return compactJson(error);
        QJsonObject health;
        QString detail;
        int status = 0;
        QUrl base;
        if (!httpBaseUrl(frame, name(), &base, &error))
            return compactJson(error);
        const QString path = QStringLiteral("/api/health");
        QJsonObject result{{QStringLiteral("ok"), true}, {QStringLiteral("action"), name()}, {QStringLiteral("hmi_root"), root}};
        if (httpGetJson(base.resolved(QUrl(path)), &health, &detail, &status)) {
            result.insert(QStringLiteral("state"), QStringLiteral("sim"));
            result.insert(QStringLiteral("health"), health);
            result.insert(QStringLiteral("note"), tr("palisade simulation is reachable. Use hmi_interact then "
                                                     "hmi_snapshot. Do not use screenshots."));
            return compactJson(result);
        }
        // A nonzero status proves that something answered on the port, so calling the simulation
        // idle would be wrong; a 401, for example, becomes login_required.
        if (status != 0)
            return compactJson(runtimeRefusal(name(), base, path, status, detail));
        result.insert(QStringLiteral("state"), QStringLiteral("idle"));
        result.insert(QStringLiteral("note"),
                      tr("HMI simulation is idle. Use ask_user(offer_hmi_simulate=true, hmi_root=%1) so the user "
                         "starts palisade --sim, then call hmi_runtime_env again.")
                          .arg(root));
        if (!detail.isEmpty())
            result.insert(QStringLiteral("detail"), detail);
        return compactJson(result);
    }
};

// Combines the tag list, the index and one screen document into a single answer. The requests run
// one after another, so the parts are not taken at the same instant, and a failed request discards
// the whole snapshot.
class HmiSnapshotAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("hmi_snapshot"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        using namespace HmiSimCommandActions;
        QJsonObject error;
        RunningRuntime runtime;
        if (!reachRuntime(context, name(), arguments, &runtime, &error))
            return compactJson(error);
        const QString &root = runtime.root;
        // Tag ids are trimmed but keep their case, because filterTagValues compares them exactly.
        // If only blank entries are given, the set stays empty and no filtering takes place.
        QSet<QString> filter;
        for (const QJsonValue &value : arguments.value(QStringLiteral("include_tags")).toArray())
            if (!value.toString().trimmed().isEmpty())
                filter.insert(value.toString().trimmed());
        QJsonObject tags;
        QJsonObject index;
        // The || stops at the first failure, so error holds the refusal of the request that failed
        // and the second GET is not made.
        if (!getRuntimeJson(runtime, name(), QStringLiteral("/api/tags"), &tags, &error)
            || !getRuntimeJson(runtime, name(), QStringLiteral("/api/index"), &index, &error))
            return compactJson(error);
        QString screen = argument(arguments, "screen_id");
        // Without a screen_id the index's startupScreenId is used. If that is empty too, no screen
        // is fetched, the document stays empty and elements becomes an empty array.
        if (screen.isEmpty())
            screen = index.value(QStringLiteral("startupScreenId")).toString().trimmed();
        QJsonObject document;
        // Encoding keeps the id within one path segment: "a/b" is requested as "a%2Fb" and not as
        // a deeper path. The encoded form is pure ASCII, so fromLatin1 loses nothing.
        if (!screen.isEmpty()
            && !getRuntimeJson(runtime, name(), QStringLiteral("/api/screens/") + QString::fromLatin1(QUrl::toPercentEncoding(screen)),
                               &document, &error))
            return compactJson(error);
        return compactJson(QJsonObject{
            {QStringLiteral("ok"), true},
            {QStringLiteral("action"), name()},
            {QStringLiteral("hmi_root"), root},
            {QStringLiteral("state"), QStringLiteral("sim")},
            {QStringLiteral("currentScreenId"), screen},
            {QStringLiteral("values"), filterTagValues(tags.value(QStringLiteral("items")).toArray(), filter)},
            {QStringLiteral("elements"), summarizeElements(document)},
            {QStringLiteral("note"), tr("Structured runtime snapshot only. Scene elements include scene.drivers "
                                        "(var/value/on/nodeFound). Images and screenshots are not provided.")}});
    }
};

// One WebSocket exchange: wait for the runtime's hello, send the action, wait briefly for its reaction.
class RuntimeExchange : public QObject
{
public:
    // An empty screen means "use the one the hello names". Besides the timeout, disconnect and
    // socket error wired here, a reaction seen in onRuntimeMessage also ends the loop.
    RuntimeExchange(QJsonObject message, QString screen) : m_message(std::move(message)), m_screen(std::move(screen))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        connect(&m_socket, &QWebSocket::disconnected, &m_loop, &QEventLoop::quit);
        connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &m_loop, &QEventLoop::quit);
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &RuntimeExchange::onRuntimeMessage);
    }

    // Blocks its caller in a local event loop while other events of the application are still
    // handled, so program state can change before it returns. Success means that the hello came
    // and the action was handed to the socket; the runtime's reaction is not required. A timeout
    // or disconnect after sending therefore still returns true. The flags are never reset, so an
    // object serves for one run.
    bool run(const QUrl &url)
    {
        m_timer.start(kWebSocketTimeoutMs);
        m_socket.open(url);
        ChartNestedLoopScope nested;
        m_loop.exec();
        m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
        return m_greeted && m_sent;
    }

    // Meaningful after run(): the requested screen or, if none was given, the one named by the
    // hello.
    QString screen() const { return m_screen; }

private:
    void onRuntimeMessage(const QString &text)
    {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString kind = message.value(QStringLiteral("t")).toString();
        // The hello is the signal to send, and the m_sent test keeps a repeated hello from sending
        // the action twice.
        if (!m_sent && kind == QLatin1String("hello")) {
            m_greeted = true;
            if (m_screen.isEmpty())
                m_screen = message.value(QStringLiteral("screenId")).toString();
            // A momentary message goes out without a screenId. For goto this insertion supplies
            // the destination, since the message built by HmiInteractAction holds only its kind.
            if (m_message.value(QStringLiteral("t")) != QLatin1String("momentary"))
                m_message.insert(QStringLiteral("screenId"), m_screen);
            // The runtime carries out a timed input only by the time it names on the runtime's clock: the
            // hello's, two beats on, as a page gives it.
            const QJsonValue at = message.value(QStringLiteral("at"));
            // For at = 10000 and no beatMs, until becomes 10000 + 2 * 2000 = 14000. A hello
            // without a numeric at leaves until out of the message.
            if (at.isDouble())
                m_message.insert(QStringLiteral("until"),
                                 at.toDouble() + 2 * message.value(QStringLiteral("beatMs")).toDouble(kDefaultBeatMs));
            m_socket.sendTextMessage(compactJson(m_message));
            m_socket.flush();
            m_sent = true;
            // Restarting the running timer replaces what remains of the connection limit: a hello
            // arriving after 3900 ms still leaves the full 800 ms for a reaction.
            m_timer.start(kReactionWaitMs);
            return;
        }
        // Messages of these kinds that arrive before the action was sent are ignored, as they
        // cannot be a reaction to it. Other kinds leave the loop waiting for the timer.
        if (m_sent && (kind == QLatin1String("tags") || kind == QLatin1String("nav") || kind == QLatin1String("patch")))
            m_loop.quit();
    }

    QJsonObject m_message;
    QString m_screen;
    QWebSocket m_socket{QString(), QWebSocketProtocol::Version13};
    QEventLoop m_loop;
    QTimer m_timer;
    bool m_greeted = false;
    bool m_sent = false;
};

// Translates an event into one gateway message and sends it through a RuntimeExchange. The runtime
// is reached before the arguments are checked, so an idle simulation is reported ahead of a
// missing event or element.
class HmiInteractAction : public CommandAction
{
public:
    QString name() const override { return QStringLiteral("hmi_interact"); }
    QString execute(ToolContext *context, const QJsonObject &arguments) override
    {
        using namespace HmiSimCommandActions;
        QJsonObject error;
        RunningRuntime runtime;
        if (!reachRuntime(context, name(), arguments, &runtime, &error))
            return compactJson(error);
        const QString &root = runtime.root;
        const QString event = argument(arguments, "event").toLower();
        const QString element = argument(arguments, "element_id");
        const QString screen = argument(arguments, "screen_id");
        if (event.isEmpty())
            return compactJson(errorResult(name(), QStringLiteral("missing_event"),
                                           tr("event is required (click, press, release, or goto).")));
        // No spelling of a write reaches the runtime: the model operates the bound widget instead.
        if (event.contains(QLatin1String("write")))
            return compactJson(errorResult(name(), QStringLiteral("direct_write_forbidden"),
                                           tr("Direct tag writes are not allowed. Click the bound widget instead."),
                                           tr("Use event=click with element_id of the button or input.")));
        // goto is the one event that addresses a screen instead of an element, hence the two
        // opposite requirements below. For the others screen_id is optional.
        const bool gotoScreen = event == QLatin1String("goto");
        if (gotoScreen && screen.isEmpty())
            return compactJson(errorResult(name(), QStringLiteral("missing_screen_id"),
                                           tr("screen_id is required for goto.")));
        if (!gotoScreen && element.isEmpty())
            return compactJson(errorResult(name(), QStringLiteral("missing_element_id"),
                                           tr("element_id is required for click, press, and release.")));
        QJsonObject message;
        // Press and release share the momentary message and differ only in its phase, which is the
        // lower-cased event word itself.
        if (event == QLatin1String("press") || event == QLatin1String("release"))
            message = QJsonObject{{QStringLiteral("t"), QStringLiteral("momentary")},
                                  {QStringLiteral("elementId"), element},
                                  {QStringLiteral("phase"), event}};
        else if (gotoScreen)
            message = QJsonObject{{QStringLiteral("t"), QStringLiteral("goto")}};
        else
            message = QJsonObject{{QStringLiteral("t"), QStringLiteral("action")},
                                  {QStringLiteral("event"), QStringLiteral("click")},
                                  {QStringLiteral("elementId"), element}};
        // Uses the health answer fetched by reachRuntime, where the runtime can name its WebSocket
        // port.
        const QUrl url = webSocketUrl(runtime.baseUrl, runtime.health);
        RuntimeExchange exchange(message, screen);
        if (!exchange.run(url))
            return compactJson(errorResult(name(), QStringLiteral("ws_failed"),
                                           tr("Could not send the action to palisade WebSocket."),
                                           tr("Tried %1.").arg(url.toString())));
        QJsonObject result{{QStringLiteral("ok"), true},
                           {QStringLiteral("action"), name()},
                           {QStringLiteral("hmi_root"), root},
                           {QStringLiteral("event"), event},
                           {QStringLiteral("screen_id"), exchange.screen()},
                           {QStringLiteral("note"), tr("Action sent. Call hmi_snapshot to read tags and the current page.")}};
        // element_id is optional for goto, so the key is left out rather than returned empty.
        if (!element.isEmpty())
            result.insert(QStringLiteral("element_id"), element);
        return compactJson(result);
    }
};

} // namespace

namespace HmiSimCommandActions {

// The registry receives each action as a unique_ptr and with it the ownership; nothing here keeps
// a pointer to them.
void registerHmiSimCommandActions(CommandActionRegistry &registry)
{
    registry.add(std::make_unique<HmiRuntimeEnvAction>());
    registry.add(std::make_unique<HmiSnapshotAction>());
    registry.add(std::make_unique<HmiInteractAction>());
}

// Common shape for the failures in this namespace: the AiOutcome fields plus the name of the
// action that failed.
QJsonObject errorResult(const QString &action, const QString &code, const QString &message, const QString &hint)
{
    QJsonObject result = AiOutcome::failure(code, message, hint).toJson(AiOutcome::Shape::WithMessage);
    result.insert(QStringLiteral("action"), action);
    return result;
}

// A 401 is singled out because the user can resolve it by logging in, so it gets its own code and
// a hint. For the rest, a positive status is quoted in the message, while 0 is worded as no answer
// at all.
QJsonObject runtimeRefusal(const QString &action, const QUrl &baseUrl, const QString &path, int status,
                           const QString &runtimeError)
{
    if (status == 401)
        return errorResult(action, QStringLiteral("login_required"),
                           tr("The HMI simulation requires a login: palisade answered %1 with \"%2\".").arg(path, runtimeError),
                           loginHint(baseUrl));
    const QString message = status > 0 ? tr("palisade answered %1 with HTTP %2: %3").arg(path).arg(status).arg(runtimeError)
                                       : tr("palisade did not answer %1: %2").arg(path, runtimeError);
    return errorResult(action, QStringLiteral("hmi_runtime_error"), message);
}

// For use after reachRuntime has filled the base URL. Here a status of 0 is an hmi_runtime_error
// and not an idle simulation, since the health request had already succeeded.
bool getRuntimeJson(const RunningRuntime &runtime, const QString &action, const QString &path, QJsonObject *answer,
                    QJsonObject *error)
{
    QString detail;
    int status = 0;
    if (httpGetJson(runtime.baseUrl.resolved(QUrl(path)), answer, &detail, &status))
        return true;
    *error = runtimeRefusal(action, runtime.baseUrl, path, status, detail);
    return false;
}

// Looks for the root in a fixed order: the hmi_root argument, the turn's target, then the
// project's only HMI. With two or more HMIs and no name it refuses to choose and lists the
// available roots in the hint. On null, error is filled and rootName is left untouched.
HmiManagerFrame *resolveHmiRoot(ToolContext *context, const QString &action, const QJsonObject &arguments,
                                QJsonObject *error, QString *rootName)
{
    const ProjectMag *project = ToolUtil::projectMag(context);
    if (!project) {
        *error = errorResult(action, QStringLiteral("no_project_opened"), tr("No project is currently opened."));
        return nullptr;
    }
    QString root = argument(arguments, "hmi_root");
    if (root.isEmpty())
        root = ToolUtil::turnTargetHmiRoot(context);
    const QStringList roots = ToolUtil::hmiRootPaths(project);
    const QString hint = tr("Available HMI roots: %1").arg(roots.join(QStringLiteral(", ")));
    if (root.isEmpty()) {
        if (roots.size() != 1) {
            *error = errorResult(action, QStringLiteral("missing_hmi_root"), tr("hmi_root is required."), hint);
            return nullptr;
        }
        root = roots.first();
    }
    // The cast gives null both for an unknown root and for a frame of another class, so the two
    // end in the same hmi_not_found.
    auto *frame = qobject_cast<HmiManagerFrame *>(ToolUtil::hmiFrameForRoot(project, root));
    if (!frame) {
        *error = errorResult(action, QStringLiteral("hmi_not_found"), tr("HMI \"%1\" was not found.").arg(root), hint);
        return nullptr;
    }
    *rootName = frame->hmiRootDir();
    return frame;
}

// Fills root, base URL and health in that order. After false the runtime may be only partly
// filled, so callers must use error and not touch it.
bool reachRuntime(ToolContext *context, const QString &action, const QJsonObject &arguments, RunningRuntime *runtime,
                  QJsonObject *error)
{
    const HmiManagerFrame *frame = resolveHmiRoot(context, action, arguments, error, &runtime->root);
    if (!frame)
        return false;
    if (!httpBaseUrl(frame, action, &runtime->baseUrl, error))
        return false;
    const QString path = QStringLiteral("/api/health");
    QString detail;
    int status = 0;
    if (httpGetJson(runtime->baseUrl.resolved(QUrl(path)), &runtime->health, &detail, &status))
        return true;
    *error = status != 0 ? runtimeRefusal(action, runtime->baseUrl, path, status, detail)
                         : errorResult(action, QStringLiteral("hmi_sim_idle"), tr("HMI simulation is not running."),
                                       idleHint(runtime->root));
    return false;
}

// Success is defined by an empty failure text. On failure answer is overwritten with an empty
// object, so earlier contents do not survive. The three out-parameters may each be null.
bool httpGetJson(const QUrl &url, QJsonObject *answer, QString *error, int *status)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    AgentHttpLimits limits;
    limits.timeoutMs = kHttpTimeoutMs;
    limits.maxReplyBytes = kHttpReplyCap;
    limits.timedOutText = tr("HTTP request timed out.");
    limits.tooLargeText = tr("Runtime reply too large.");
    const AgentHttpResult result = AgentHttp::exchange(request, "GET", QByteArray(), limits);
    QString failure = result.errorText;
    QJsonObject object;
    // Parsed before the status is checked, because a refusal's body can be JSON as well. Invalid
    // JSON gives a null document, whose object() is simply empty.
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    if (result.status >= 400) {
        // The gateway names the cause of a refusal in its answer.
        const QString said = document.object().value(QStringLiteral("error")).toString();
        // The gateway's own text wins over the transport's error, and the bare status number is
        // the last resort. One of the three is always set, so a status of 400 or more cannot pass
        // as success.
        if (!said.isEmpty())
            failure = said;
        else if (failure.isEmpty())
            failure = tr("HTTP status %1.").arg(result.status);
    } else if (result.ok()) {
        // Valid JSON that is an array also fails here, as callers read the answer by key.
        if (!document.isObject())
            failure = tr("Runtime returned invalid JSON.");
        object = document.object();
    }
    if (error)
        *error = failure;
    if (answer)
        *answer = object;
    if (status)
        *status = result.status;
    return failure.isEmpty();
}

bool httpBaseUrl(const HmiManagerFrame *frame, const QString &action, QUrl *url, QJsonObject *error)
{
    // Builds the address from the frame's stored settings, with loopback standing in for a blank
    // host.
    QString host = frame->store.runtime().runtimeHost.trimmed();
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    // A port below the lowest allowed value counts as not configured and becomes 8080, whereas one
    // above the highest is an error, so a mistyped number is not silently replaced.
    const int port = frame->store.runtime().runtimeHttpPort < HmiRuntimeSettings::kHttpPortLowest
                         ? kDefaultHttpPort
                         : frame->store.runtime().runtimeHttpPort;
    if (port > HmiRuntimeSettings::kHttpPortHighest) {
        *error = errorResult(action, QStringLiteral("hmi_port_invalid"),
                             tr("The HMI's runtime HTTP port %1 is past 65535: no simulation answers on it.").arg(port));
        return false;
    }
    *url = QUrl(QStringLiteral("http://%1:%2").arg(host).arg(port));
    return true;
}

QUrl webSocketUrl(const QUrl &baseUrl, const QJsonObject &health)
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(baseUrl.host());
    url.setPath(QStringLiteral("/"));
    const int wsPort = health.value(QStringLiteral("wsPort")).toInt();
    const int httpPort = health.value(QStringLiteral("httpPort")).toInt();
    // Prefers the port the runtime reports, then the one after its reported HTTP port, then the
    // one after the port already in use. With wsPort missing and httpPort 8080 the result is 8081;
    // missing keys read as 0 and so fail the > 0 tests.
    url.setPort(wsPort > 0 ? wsPort : httpPort > 0 ? httpPort + 1 : baseUrl.port(kDefaultHttpPort) + 1);
    return url;
}

// The cap is tested against the entries kept, so non-objects and filtered tags do not use it up.
// Matching entries are passed on whole and in their original order; an empty id set keeps all
// objects up to the cap.
QJsonArray filterTagValues(const QJsonArray &items, const QSet<QString> &ids)
{
    QJsonArray values;
    for (const QJsonValue &item : items) {
        if (values.size() >= kTagValueCap)
            break;
        if (!item.isObject())
            continue;
        if (!ids.isEmpty() && !ids.contains(item.toObject().value(QStringLiteral("id")).toString()))
            continue;
        values.append(item);
    }
    return values;
}

// Searches the text without parsing the SVG, trying both quote styles. The closing quote is part
// of the pattern, so "pump" does not match id="pump2". Case matters.
bool svgHasElementId(const QString &svg, const QString &id)
{
    const QString wanted = id.trimmed();
    if (wanted.isEmpty() || svg.isEmpty())
        return false;
    return svg.contains(QStringLiteral("id=\"%1\"").arg(wanted)) || svg.contains(QStringLiteral("id='%1'").arg(wanted));
}

// Reduces a scene to its drivers and whether each one's node occurs in the SVG. The SVG text
// itself is not passed on, only hasSvgText.
QJsonObject summarizeScene(const QJsonObject &element)
{
    const QString svg = element.value(QStringLiteral("svgText")).toString();
    QJsonArray drivers;
    for (const QJsonValue &value : element.value(QStringLiteral("drivers")).toArray()) {
        if (drivers.size() >= kSceneDriverCap)
            break;
        if (!value.isObject())
            continue;
        const QJsonObject driver = value.toObject();
        // Going through QVariant turns a numeric node such as 12 into "12"; QJsonValue::toString
        // would give an empty string and nodeFound would be false.
        const QString node = driver.value(QStringLiteral("node")).toVariant().toString();
        // QJsonObject does not store undefined values, so a driver lacking map, value or on yields
        // a summary without that key.
        QJsonObject summary{{QStringLiteral("node"), node},
                            {QStringLiteral("map"), driver.value(QStringLiteral("map"))},
                            {QStringLiteral("value"), driver.value(QStringLiteral("value"))},
                            {QStringLiteral("on"), driver.value(QStringLiteral("on"))},
                            {QStringLiteral("nodeFound"), svgHasElementId(svg, node)}};
        if (driver.contains(QStringLiteral("var")))
            summary.insert(QStringLiteral("var"), driver.value(QStringLiteral("var")));
        drivers.append(summary);
    }
    QJsonObject scene{{QStringLiteral("hasSvgText"), !svg.trimmed().isEmpty()}, {QStringLiteral("drivers"), drivers}};
    if (element.contains(QStringLiteral("sceneTimed")))
        scene.insert(QStringLiteral("sceneTimed"), element.value(QStringLiteral("sceneTimed")));
    return scene;
}

// Lists the screen's top-level elements with id, type and, where present, bindings. An empty
// document, as when no screen was chosen, gives an empty array.
QJsonArray summarizeElements(const QJsonObject &screen)
{
    QJsonArray summary;
    for (const QJsonValue &value : screen.value(QStringLiteral("elements")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject element = value.toObject();
        const QString type = element.value(QStringLiteral("type")).toString();
        QJsonObject entry{{QStringLiteral("id"), element.value(QStringLiteral("id"))}, {QStringLiteral("type"), type}};
        if (element.contains(QStringLiteral("bindings")))
            entry.insert(QStringLiteral("bindings"), element.value(QStringLiteral("bindings")));
        // Accepts "Scene" itself or the prefix with its underscore, in either case: "scene_tank"
        // qualifies, "Scenery" does not.
        if (type.compare(QLatin1String("Scene"), Qt::CaseInsensitive) == 0
            || type.startsWith(QLatin1String("Scene_"), Qt::CaseInsensitive))
            entry.insert(QStringLiteral("scene"), summarizeScene(element));
        summary.append(entry);
    }
    return summary;
}

} // namespace HmiSimCommandActions
