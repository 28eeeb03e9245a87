// One client of the gateway latency benchmark, in a process of its own, as a
// browser tab is: it parses every message and reads the probe element's value
// from each patch. The same client reads from the gateway and from the floor.
// Arguments: url cycles [recordFile]. Prints "greeting <bytes>" and "ready" after
// the first patch (the greeting), then, once the probe reached `cycles`, one line
// "seen <cycle> <arrival ns>" for each newer value it saw, "bytes <n>" (what
// came after the greeting) and "done". With recordFile it writes every message
// after the greeting there, one line "<cycle> <text>" each, the cycle being the
// probe value of the latest patch, so that the floor can send the same bytes.
'use strict';
const fs = require('fs');
const WebSocket = require('ws');

const [url, cycles, recordFile] = [process.argv[2], Number(process.argv[3]), process.argv[4]];
const seen = [];
const recorded = [];
let greeted = false;
let last = 0;
let bytes = 0;
let finished = false;

function probeValue(message) {
    if (message.t !== 'patch' || !Array.isArray(message.elements))
        return -1;
    for (const element of message.elements) {
        if (element.id === 'probe')
            return Number(element.text);
    }
    return -1;
}

const ws = new WebSocket(url);
ws.on('message', (data) => {
    const arrived = process.hrtime.bigint();
    const text = data.toString();
    const message = JSON.parse(text);
    const value = probeValue(message);
    if (!greeted) {
        if (value < 0)
            return;
        greeted = true;
        process.stdout.write(`greeting ${data.length}\n`);
        if (recordFile)
            recorded.push(`0 ${text}`);
        process.stdout.write('ready\n');
        return;
    }
    bytes += data.length;
    if (value > last) {
        last = value;
        seen.push(`seen ${value} ${arrived}`);
    }
    if (recordFile)
        recorded.push(`${last} ${text}`);
    if (!finished && last >= cycles) {
        finished = true;
        // Written once the run is over, so that the reports cost the run nothing.
        setTimeout(() => {
            if (recordFile)
                fs.writeFileSync(recordFile, recorded.join('\n') + '\n');
            process.stdout.write(`${seen.join('\n')}\nbytes ${bytes}\ndone\n`);
        }, 200);
    }
});
ws.on('error', (error) => {
    process.stderr.write(`client: ${error.message}\n`);
    process.exit(2);
});
// The benchmark ends the client; an orphan ends itself.
setTimeout(() => process.exit(0), 300000);
