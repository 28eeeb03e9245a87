// A node-opcua client that keeps reading one node through server restarts:
//     node opcua_reader.js <url> <nodeId>     prints "READY 0"
// Each round connects, opens a session, reads the node and closes again; a round that fails
// (the server is away) is tried again shortly after. Commands on standard input, one per line:
//     last     the value of the newest good read and the good reads so far: "last <value> <count>"
//     quit
const opcua = require("node-opcua-client");
const readline = require("readline");

const [url, nodeId] = process.argv.slice(2);
let good = 0;
let last = "none";
let stopping = false;

const lines = readline.createInterface({ input: process.stdin });
lines.on("line", (line) => {
    const word = line.trim();
    if (word === "quit") {
        stopping = true;
        process.stdout.write("bye\n");
        setTimeout(() => process.exit(0), 50);
    } else if (word === "last") {
        process.stdout.write("last " + last + " " + good + "\n");
    } else {
        process.stdout.write("unknown\n");
    }
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function round() {
    const client = opcua.OPCUAClient.create({
        applicationName: "ReaderClient",
        endpointMustExist: false,
        securityMode: opcua.MessageSecurityMode.None,
        securityPolicy: opcua.SecurityPolicy.None,
        connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 200 },
        keepSessionAlive: false,
    });
    client.on("backoff", () => {});
    try {
        await client.connect(url);
        const session = await client.createSession();
        try {
            const dv = await session.read({ nodeId, attributeId: opcua.AttributeIds.Value });
            if (dv.statusCode === opcua.StatusCodes.Good && dv.value) {
                last = String(dv.value.value);
                ++good;
            }
        } finally {
            await session.close();
        }
    } catch (e) {
        await pause(100);
    } finally {
        try { await client.disconnect(); } catch (e) {}
    }
}

process.on("uncaughtException", () => {});
process.on("unhandledRejection", () => {});
process.stdout.write("READY 0\n");
(async () => {
    while (!stopping)
        await round();
})();
