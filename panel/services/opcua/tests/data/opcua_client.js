// A node-opcua client driven by the tests: runs the steps of a JSON plan against one endpoint and
// prints "RESULT <json>". A "hold" step prints "READY 0" and waits for a line on standard input
// ("quit" closes the sessions and ends the plan there). Other lines may come before it: node-opcua notes
// on standard output that it creates the client's certificate on its first run on a machine.
const opcua = require("node-opcua-client");
const readline = require("readline");

// Whatever ends a run early is said on standard output, where the test reads the peer's lines; a plan that
// cannot reach its server says so in its RESULT.
const ended = (e) => {
    process.stdout.write("ENDED " + String((e && e.stack) || e).replace(/\n/g, " ") + "\n");
    process.exit(2);
};
process.on("uncaughtException", ended);
process.on("unhandledRejection", ended);

const plan = JSON.parse(process.argv[2]);
const results = [];
const lines = readline.createInterface({ input: process.stdin });
const waiting = [];
lines.on("line", (line) => { const w = waiting.shift(); if (w) w(line.trim()); });
const nextLine = () => new Promise((resolve) => waiting.push(resolve));

function statusName(code) {
    return code ? code.name : "";
}

// Pads the user token secret as open62541's client pads it: the given byte after the server nonce up to
// whole plaintext blocks of the server's key, the length field still naming the unpadded size. Only a
// block that begins with its own length less 4 is a token secret; the channel's messages pass as they are.
// Gives back the function that ends the padding.
function padSecretsWith(byte) {
    const { getCryptoFactory, SecurityPolicy } = require("node-opcua-secure-channel");
    const factory = getCryptoFactory(SecurityPolicy.Basic256Sha256);
    const encrypt = factory.asymmetricEncrypt;
    factory.asymmetricEncrypt = (block, publicKey) => {
        if (block.length < 4 || block.readUInt32LE(0) !== block.length - 4)
            return encrypt(block, publicKey);
        const plainBlock = publicKey.asymmetricKeyDetails.modulusLength / 8 - 42;
        const padded = Buffer.alloc(Math.ceil(block.length / plainBlock) * plainBlock, byte);
        block.copy(padded);
        return encrypt(padded, publicKey);
    };
    return () => { factory.asymmetricEncrypt = encrypt; };
}

function modeOf(name) {
    return { None: opcua.MessageSecurityMode.None, Sign: opcua.MessageSecurityMode.Sign,
             SignAndEncrypt: opcua.MessageSecurityMode.SignAndEncrypt }[name || "None"];
}

async function main() {
    const options = {
        applicationName: "TestClient",
        endpointMustExist: false,
        securityMode: modeOf(plan.mode),
        securityPolicy: plan.policy ? opcua.SecurityPolicy[plan.policy] : opcua.SecurityPolicy.None,
        connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 200 },
        requestedSessionTimeout: 30000,
        keepSessionAlive: false,
    };
    if (plan.pki) {
        // The client's own certificate lives in the test's folder (own/certs/client_certificate.pem).
        const { OPCUACertificateManager } = require("node-opcua-certificate-manager");
        options.clientCertificateManager = new OPCUACertificateManager({
            rootFolder: plan.pki, automaticallyAcceptUnknownCertificate: true });
    }
    const client = opcua.OPCUAClient.create(options);
    client.on("backoff", () => {});
    const sessions = [];
    let session = null;
    try {
        await client.connect(plan.url);
        for (const step of plan.steps) {
            try {
                results.push(await run(client, step));
            } catch (e) {
                results.push({ error: String(e.message || e) });
            }
            if (step.op === "session" && results[results.length - 1].ok) {
                session = results[results.length - 1]._session;
                delete results[results.length - 1]._session;
                sessions.push(session);
            }
            if (step.op === "hold") {
                process.stdout.write("READY 0\n");
                const line = await nextLine();
                if (line === "quit") break;
            }
        }
    } catch (e) {
        results.push({ error: String(e.message || e) });
    }
    for (const s of sessions) {
        try { await s.close(); } catch (e) {}
    }
    try { await client.disconnect(); } catch (e) {}
    process.stdout.write("RESULT " + JSON.stringify(results) + "\n");
    process.exit(0);

    async function run(client, step) {
        switch (step.op) {
        case "endpoints": {
            const endpoints = await client.getEndpoints();
            return endpoints.map((e) => ({
                policy: e.securityPolicyUri.split("#")[1],
                mode: opcua.MessageSecurityMode[e.securityMode],
                tokens: (e.userIdentityTokens || []).map((t) => opcua.UserTokenType[t.tokenType]),
            }));
        }
        case "certificate": {
            // The server certificate of the endpoints, as a client reads it: the names it is made for,
            // and the host of each endpoint URL.
            const { exploreCertificate } = require("node-opcua-crypto");
            const endpoints = await client.getEndpoints();
            const withCertificate = endpoints.find((e) => e.serverCertificate && e.serverCertificate.length);
            if (!withCertificate) return { error: "no server certificate" };
            const names = exploreCertificate(withCertificate.serverCertificate).tbsCertificate.extensions.subjectAltName;
            // IPv4 entries come as eight hexadecimal digits; shown dotted, as a client compares them.
            const dotted = (hex) => hex.length === 8 ? hex.match(/../g).map((b) => parseInt(b, 16)).join(".") : hex;
            return { uri: names.uniformResourceIdentifier || [], dns: names.dNSName || [],
                     ip: (names.iPAddress || []).map(dotted),
                     hosts: [...new Set(endpoints.map((e) => new URL(e.endpointUrl.replace("opc.tcp", "http")).hostname))] };
        }
        case "session": {
            const identity = step.user ? { type: opcua.UserTokenType.UserName, userName: step.user,
                                           password: step.password } : undefined;
            const unpad = step.padSecret === undefined ? () => {} : padSecretsWith(step.padSecret);
            try {
                const s = await client.createSession(identity);
                return { ok: true, _session: s, sessionId: s.sessionId.toString() };
            } catch (e) {
                return { ok: false, error: String(e.message || e) };
            } finally {
                unpad();
            }
        }
        case "browse": {
            const r = await session.browse(step.node);
            return { status: statusName(r.statusCode), refs: r.references.map((x) => ({
                name: x.browseName.name, ns: x.browseName.namespaceIndex, nodeId: x.nodeId.toString(),
                nodeClass: opcua.NodeClass[x.nodeClass], typeDefinition: x.typeDefinition.toString() })) };
        }
        case "read": {
            const dv = await session.read({ nodeId: step.node,
                                            attributeId: step.attribute || opcua.AttributeIds.Value });
            const v = dv.value ? dv.value.value : null;
            return { status: statusName(dv.statusCode),
                     dataType: dv.value ? opcua.DataType[dv.value.dataType] : "",
                     value: (v && typeof v === "object" && v.text !== undefined) ? v.text
                            : (v && typeof v === "object" && v.toString) ? v.toString() : v };
        }
        case "write": {
            const code = await session.write({ nodeId: step.node, attributeId: opcua.AttributeIds.Value,
                value: { value: { dataType: opcua.DataType[step.dataType], value: step.value } } });
            return { status: statusName(code) };
        }
        case "monitor": {
            const sub = await session.createSubscription2({ requestedPublishingInterval: step.publishing || 50,
                requestedLifetimeCount: 100, requestedMaxKeepAliveCount: 10, maxNotificationsPerPublish: 100,
                publishingEnabled: true, priority: 1 });
            const item = await sub.monitor({ nodeId: step.node, attributeId: opcua.AttributeIds.Value },
                { samplingInterval: step.sampling, queueSize: 1, discardOldest: true },
                opcua.TimestampsToReturn.Both);
            const values = [];
            await new Promise((resolve) => {
                const timer = setTimeout(resolve, step.timeoutMs || 15000);
                item.on("changed", (dv) => {
                    values.push(dv.value.value);
                    if (values.length >= step.changes) { clearTimeout(timer); resolve(); }
                });
            });
            const revised = item.monitoringParameters.samplingInterval;
            await sub.terminate();
            return { values, revisedSampling: revised, publishing: sub.publishingInterval };
        }
        case "republish": {
            // Raw subscription calls: a notification kept until acknowledged, then the lifetime.
            const call = (name, request) => new Promise((resolve) => session[name](request, (err, response) =>
                resolve(err ? { fault: String(err.message || err) } : response)));
            const created = await call("createSubscription", { requestedPublishingInterval: 10,
                requestedLifetimeCount: step.lifetime, requestedMaxKeepAliveCount: 1, maxNotificationsPerPublish: 0,
                publishingEnabled: true, priority: 0 });
            const subscriptionId = created.subscriptionId;
            await call("createMonitoredItems", { subscriptionId, timestampsToReturn: opcua.TimestampsToReturn.Both,
                itemsToCreate: [{ itemToMonitor: { nodeId: step.node, attributeId: opcua.AttributeIds.Value },
                                  monitoringMode: opcua.MonitoringMode.Reporting,
                                  requestedParameters: { clientHandle: 7, samplingInterval: 0, queueSize: 1,
                                                         discardOldest: true } }] });
            let first = null;
            for (let i = 0; i < 50 && !(first && first.notificationMessage
                                        && first.notificationMessage.notificationData.length); ++i)
                first = await call("publish", { subscriptionAcknowledgements: [] });
            const message = first.notificationMessage;
            const sequenceNumber = message.sequenceNumber;
            const valueOf = (m) => m.notificationData[0].monitoredItems[0].value.value.value;
            const again = await call("republish", { subscriptionId, retransmitSequenceNumber: sequenceNumber });
            const acked = await call("publish", { subscriptionAcknowledgements: [
                { subscriptionId, sequenceNumber }, { subscriptionId, sequenceNumber: sequenceNumber + 100 },
                { subscriptionId: subscriptionId + 1000, sequenceNumber }] });
            const gone = await call("republish", { subscriptionId, retransmitSequenceNumber: sequenceNumber });
            await new Promise((resolve) => setTimeout(resolve, step.idleMs));
            const expired = await call("publish", { subscriptionAcknowledgements: [] });
            return { revisedLifetime: created.revisedLifetimeCount, revisedPublishing: created.revisedPublishingInterval,
                     available: first.availableSequenceNumbers, value: valueOf(message),
                     againSequence: again.notificationMessage ? again.notificationMessage.sequenceNumber : -1,
                     againValue: again.notificationMessage ? valueOf(again.notificationMessage) : null,
                     ackResults: acked.results ? acked.results.map(statusName) : [acked.fault],
                     gone: gone.fault || "", expired: expired.fault || "" };
        }
        case "queue": {
            // Raw calls: items sampled faster than the subscription publishes, each with its queue size;
            // every notification of a publishing interval, with the status of each value.
            const call = (name, request) => new Promise((resolve) => session[name](request, (err, response) =>
                resolve(err ? { fault: String(err.message || err) } : response)));
            const created = await call("createSubscription", { requestedPublishingInterval: step.publishing,
                requestedLifetimeCount: 100, requestedMaxKeepAliveCount: 1, maxNotificationsPerPublish: 0,
                publishingEnabled: true, priority: 0 });
            const subscriptionId = created.subscriptionId;
            const made = await call("createMonitoredItems", { subscriptionId,
                timestampsToReturn: opcua.TimestampsToReturn.Both,
                itemsToCreate: step.queues.map((queueSize, i) => ({
                    itemToMonitor: { nodeId: step.node, attributeId: opcua.AttributeIds.Value },
                    monitoringMode: opcua.MonitoringMode.Reporting,
                    requestedParameters: { clientHandle: i + 1, samplingInterval: step.sampling, queueSize,
                                           discardOldest: step.discardOldest !== false } })) });
            const messages = [];
            let acks = [];
            const until = Date.now() + step.collectMs;
            while (Date.now() < until) {
                const p = await call("publish", { subscriptionAcknowledgements: acks });
                acks = [];
                if (p.fault) return { fault: p.fault };
                const m = p.notificationMessage;
                if (!m || !m.notificationData || !m.notificationData.length) continue;
                acks = [{ subscriptionId, sequenceNumber: m.sequenceNumber }];
                const perItem = {};
                for (const data of m.notificationData) {
                    for (const n of data.monitoredItems || []) {
                        (perItem[n.clientHandle] = perItem[n.clientHandle] || []).push(
                            { value: n.value.value ? n.value.value.value : null,
                              status: n.value.statusCode ? n.value.statusCode.value : 0 });
                    }
                }
                messages.push(perItem);
            }
            await call("deleteSubscriptions", { subscriptionIds: [subscriptionId] });
            return { revisedQueues: made.results.map((x) => x.revisedQueueSize),
                     statuses: made.results.map((x) => statusName(x.statusCode)), messages };
        }
        case "hold":
            return { held: true };
        default:
            return { error: "unknown op " + step.op };
        }
    }
}

main();
