// The OPC UA side of the services benchmark.
//   node opcua_read_bench.js read <endpoint> <namespace> <count> <milliseconds>
//     reads the Double variables ns=<namespace>;s=V000 … in one Read request after another for
//     the time given and prints {"reads": <variable values read>, "ms": <time taken>}.
//   node opcua_read_bench.js serve <port> <count>
//     a node-opcua server with the same variables under Objects/HMI; prints "READY <namespace>" and
//     runs until its standard input closes.
const [mode, a, b, c, d] = process.argv.slice(2);

function names(count) {
    return Array.from({ length: count }, (_, i) => "V" + String(i).padStart(3, "0"));
}

async function read(endpoint, ns, count, ms) {
    const opcua = require("node-opcua-client");
    const client = opcua.OPCUAClient.create({ endpointMustExist: false, connectionStrategy: { maxRetry: 0 },
                                              keepSessionAlive: false });
    await client.connect(endpoint);
    const session = await client.createSession();
    const nodes = names(count).map((n) => ({ nodeId: `ns=${ns};s=${n}`, attributeId: opcua.AttributeIds.Value }));
    let reads = 0;
    const start = Date.now();
    while (Date.now() - start < ms) {
        const values = await session.read(nodes);
        reads += values.filter((v) => v.statusCode.isGood()).length;
    }
    const taken = Date.now() - start;
    await session.close();
    await client.disconnect();
    process.stdout.write(JSON.stringify({ reads, ms: taken }) + "\n");
}

async function serve(port, count) {
    const { OPCUAServer } = require("node-opcua-server");
    const { Variant, DataType } = require("node-opcua-variant");
    const server = new OPCUAServer({ port, hostname: "127.0.0.1", allowAnonymous: true });
    await server.initialize();
    const space = server.engine.addressSpace;
    const ns = space.getOwnNamespace();
    const folder = ns.addFolder(space.rootFolder.objects, { browseName: "HMI" });
    let tick = 0;
    for (const name of names(count)) {
        ns.addVariable({ componentOf: folder, browseName: name, nodeId: `s=${name}`, dataType: "Double", minimumSamplingInterval: 100,
                         value: { get: () => new Variant({ dataType: DataType.Double, value: tick }) } });
    }
    await server.start();
    process.stdout.write(`READY ${ns.index}\n`);
    process.stdin.on("data", () => {});
    process.stdin.on("end", async () => { await server.shutdown(0); process.exit(0); });
}

(mode === "serve" ? serve(Number(a), Number(b)) : read(a, b, Number(c), Number(d)))
    .catch((e) => { process.stderr.write(String(e.stack || e) + "\n"); process.exit(1); });
