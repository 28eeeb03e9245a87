// The floor of the gateway latency benchmark: a plain "ws" server in a process
// of its own that sends the messages a client of the gateway recorded, byte for
// byte, at the gateway's period: first the greeting, then, after "go" on
// standard input, at each tick the messages of that cycle to every client.
// Arguments: recordFile clients periodMs cycles. Prints "port <n>" when it
// listens, and after the last cycle "sent <cycle> <ns>" for each tick that had
// messages, then "done".
'use strict';
const fs = require('fs');
const WebSocket = require('ws');

const [recordFile, clientCount, periodMs, cycles] = [process.argv[2], ...process.argv.slice(3).map(Number)];
const byCycle = new Map();
for (const line of fs.readFileSync(recordFile, 'utf8').split('\n')) {
    const space = line.indexOf(' ');
    if (space < 0)
        continue;
    const cycle = Number(line.slice(0, space));
    if (!byCycle.has(cycle))
        byCycle.set(cycle, []);
    byCycle.get(cycle).push(line.slice(space + 1));
}

const peers = [];
const server = new WebSocket.Server({ host: '127.0.0.1', port: 0 }, () => {
    process.stdout.write(`port ${server.address().port}\n`);
});
server.on('connection', (ws) => {
    peers.push(ws);
    for (const text of byCycle.get(0) || [])
        ws.send(text);
});

function run() {
    const sent = [];
    let cycle = 0;
    const timer = setInterval(() => {
        if (++cycle > cycles) {
            clearInterval(timer);
            process.stdout.write(`${sent.join('\n')}\ndone\n`);
            return;
        }
        const messages = byCycle.get(cycle);
        if (!messages)
            return;
        sent.push(`sent ${cycle} ${process.hrtime.bigint()}`);
        for (const ws of peers) {
            for (const text of messages)
                ws.send(text);
        }
    }, periodMs);
}

let input = '';
process.stdin.on('data', (chunk) => {
    input += chunk;
    if (input.includes('go\n') && peers.length >= clientCount) {
        input = '';
        run();
    }
});
setTimeout(() => process.exit(0), 300000);
