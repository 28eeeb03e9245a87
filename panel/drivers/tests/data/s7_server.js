// The S7 server of the npm package node-snap7 as a test peer, with DB1, M, I, Q, timers and counters
// registered. Prints "READY <port>", then answers one line per command:
//   set <area> <db> <offset> <hex>     "ok"            (area: DB, M, I, Q, T, C)
//   get <area> <db> <offset> <count>   "bytes <hex>"
//   stop | start                       "ok"            (the server stops or starts listening on its port)
//   bench <cycles> <items>             "bench <rate>"  node-snap7's S7Client read rate, cycles per second
//   read <items>                       "read <hex|xCode>,..."  node-snap7's S7Client, as a second client, reads
//                                      the items "area:db:start:amount:wordlen;..." (codes as the client takes them)
//   quit
// Run with "node s7_server.js [port]"; port 0 picks a free one.
const net = require('net');
const readline = require('readline');
const snap7 = require('node-snap7');

const server = new snap7.S7Server();
const areas = { I: server.srvAreaPE, Q: server.srvAreaPA, M: server.srvAreaMK, C: server.srvAreaCT,
                T: server.srvAreaTM, DB: server.srvAreaDB };
const buffers = { I: Buffer.alloc(256), Q: Buffer.alloc(256), M: Buffer.alloc(256), C: Buffer.alloc(64),
                  T: Buffer.alloc(64), DB: Buffer.alloc(1024) };
// The index argument belongs to data blocks only.
const withIndex = (name, db, call) => (name === 'DB' ? call(areas[name], db) : call(areas[name]));
for (const name of Object.keys(areas))
    withIndex(name, 1, (...a) => server.RegisterArea(...a, buffers[name]));

function freePort(done) {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => { const p = probe.address().port; probe.close(() => done(p)); });
}

function start(port) {
    server.SetParam(server.LocalPort, port);
    return server.StartTo('127.0.0.1') !== false;
}

function clientRead(port, spec, reply) {
    const client = new snap7.S7Client();
    client.SetParam(client.RemotePort, port);
    client.ConnectTo('127.0.0.1', 0, 1, (err) => {
        if (err) { reply('read error ' + client.ErrorText(err)); return; }
        const items = spec.split(';').map((s) => {
            const [area, db, startAt, amount, wordLen] = s.split(':').map(Number);
            return { Area: area, DBNumber: db, Start: startAt, Amount: amount, WordLen: wordLen };
        });
        client.ReadMultiVars(items, (e, results) => {
            client.Disconnect();
            if (e) { reply('read error ' + client.ErrorText(e)); return; }
            reply('read ' + results.map((r) => (r.Result === 0 ? r.Data.toString('hex') : 'x' + r.Result)).join(','));
        });
    });
}

// node-snap7's S7Client reading <items> words (DB1 and M, every fourth byte) <cycles> times, in
// multi-item reads of 20 items; answers "bench <cycles per second>".
function clientBench(port, cycles, count, reply) {
    const client = new snap7.S7Client();
    client.SetParam(client.RemotePort, port);
    client.ConnectTo('127.0.0.1', 0, 1, (err) => {
        if (err) { reply('bench error ' + client.ErrorText(err)); return; }
        const items = [];
        for (let i = 0; i < count; ++i)
            items.push(i % 2 === 0 ? { Area: 0x84, DBNumber: 1, Start: 4 * (i >> 1), Amount: 2, WordLen: 0x02 }
                                   : { Area: 0x83, DBNumber: 0, Start: 4 * (i >> 1), Amount: 2, WordLen: 0x02 });
        const requests = [];
        for (let i = 0; i < items.length; i += 20)
            requests.push(items.slice(i, i + 20));
        const started = process.hrtime.bigint();
        let done = 0;
        const next = (k) => {
            if (k === requests.length) { ++done; k = 0; }
            if (done === cycles) {
                const seconds = Number(process.hrtime.bigint() - started) / 1e9;
                client.Disconnect();
                reply('bench ' + (cycles / seconds).toFixed(1));
                return;
            }
            client.ReadMultiVars(requests[k], (e) => {
                if (e) { reply('bench error ' + client.ErrorText(e)); return; }
                next(k + 1);
            });
        };
        next(0);
    });
}

freePort((picked) => {
    const port = Number(process.argv[2] || 0) || picked;
    if (!start(port)) { console.log('FAILED ' + server.ErrorText(server.LastError ? server.LastError() : 0)); process.exit(1); }
    console.log('READY ' + port);
    const input = readline.createInterface({ input: process.stdin });
    input.on('line', (line) => {
        const p = line.trim().split(/\s+/);
        const reply = (text) => console.log(text);
        if (p[0] === 'quit') { server.Stop(); process.exit(0); }
        else if (p[0] === 'set') {
            const data = withIndex(p[1], Number(p[2]), (...a) => server.GetArea(...a));
            Buffer.from(p[4], 'hex').copy(data, Number(p[3]));
            withIndex(p[1], Number(p[2]), (...a) => server.SetArea(...a, data));
            reply('ok');
        } else if (p[0] === 'get') {
            const data = withIndex(p[1], Number(p[2]), (...a) => server.GetArea(...a));
            reply('bytes ' + data.subarray(Number(p[3]), Number(p[3]) + Number(p[4])).toString('hex'));
        } else if (p[0] === 'stop') { server.Stop(); reply('ok'); }
        else if (p[0] === 'start') { reply(start(port) ? 'ok' : 'failed'); }
        else if (p[0] === 'read') { clientRead(port, p[1], reply); }
        else if (p[0] === 'bench') { clientBench(port, Number(p[1]), Number(p[2]), reply); }
        else reply('unknown');
    });
});
