// Baseline of the gateway latency benchmark: a plain "ws" server on loopback
// broadcasting messages of a given size at a given rate to local clients.
// Arguments: bytes periodMs clients cycles. Prints {"p50","p95","p99"} in ms.
'use strict';
const WebSocket = require('ws');

const [bytes, periodMs, clientCount, cycles] = process.argv.slice(2).map(Number);
const nowMs = () => Number(process.hrtime.bigint()) / 1e6;
const padding = 'x'.repeat(Math.max(0, bytes - 40));
const latencies = [];
const server = new WebSocket.Server({ host: '127.0.0.1', port: 0 }, () => {
    const url = `ws://127.0.0.1:${server.address().port}`;
    let open = 0;
    const clients = [];
    for (let i = 0; i < clientCount; ++i) {
        const ws = new WebSocket(url);
        ws.on('message', (data) => {
            const text = data.toString();
            const sent = Number(text.slice(5, text.indexOf(',')));
            latencies.push(nowMs() - sent);
        });
        ws.on('open', () => { if (++open === clientCount) start(); });
        clients.push(ws);
    }
    function start() {
        let cycle = 0;
        const timer = setInterval(() => {
            if (++cycle > cycles) {
                clearInterval(timer);
                setTimeout(finish, 1000);
                return;
            }
            const message = `{"t":${nowMs()},"p":"${padding}"}`;
            for (const peer of server.clients)
                peer.send(message);
        }, periodMs);
    }
    function finish() {
        latencies.sort((a, b) => a - b);
        const at = (p) => latencies.length ? latencies[Math.min(latencies.length - 1, Math.round(p * (latencies.length - 1)))] : 0;
        process.stdout.write(JSON.stringify({ p50: at(0.5), p95: at(0.95), p99: at(0.99), received: latencies.length }));
        clients.forEach((ws) => ws.terminate());
        server.close(() => process.exit(0));
    }
});
setTimeout(() => { process.stderr.write('timed out'); process.exit(2); }, 120000);
