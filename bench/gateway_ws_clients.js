// Clients of the gateway latency benchmark: "ws" clients on loopback, as the
// baseline's, so that both sides of the comparison read with the same client.
// Arguments: url clients. Prints "ready" once every client has had a patch,
// then "<client> <cycle> <arrival ns>" for each newer probe value a client
// sees, and "bytes <n>" for every patch (of client 0 only: all get the same).
'use strict';
const WebSocket = require('ws');

const [url, clientCount] = [process.argv[2], Number(process.argv[3])];
const lastCycle = new Array(clientCount).fill(0);
let greeted = 0;

// The probe's value in a patch, full or delta: the text after the probe element's id.
function probeCycle(text) {
    if (!text.endsWith('"t":"patch"}'))
        return -1;
    const at = text.indexOf('"id":"probe"');
    if (at < 0)
        return -1;
    const member = text.indexOf('"text":', at);
    if (member < 0)
        return -1;
    const match = /^"?(\d+)/.exec(text.slice(member + 7, member + 40));
    return match ? Number(match[1]) : -1;
}

for (let client = 0; client < clientCount; ++client) {
    let hadPatch = false;
    const ws = new WebSocket(url);
    ws.on('message', (data) => {
        const arrived = process.hrtime.bigint();
        const text = data.toString();
        const cycle = probeCycle(text);
        if (cycle < 0)
            return;
        if (client === 0)
            process.stdout.write(`bytes ${data.length}\n`);
        if (!hadPatch) {
            hadPatch = true;
            if (++greeted === clientCount)
                process.stdout.write('ready\n');
        }
        if (cycle > lastCycle[client]) {
            lastCycle[client] = cycle;
            process.stdout.write(`${client} ${cycle} ${arrived}\n`);
        }
    });
    ws.on('error', (error) => {
        process.stderr.write(`client ${client}: ${error.message}\n`);
        process.exit(2);
    });
}
// The benchmark ends the clients; an orphan ends itself.
setTimeout(() => process.exit(0), 180000);
