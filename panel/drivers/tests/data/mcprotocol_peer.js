// Drives an A1E server with the npm client mcprotocol, one job per run; prints "RESULT <json>".
//   node mcprotocol_peer.js <port> read         D100..D102 and M10..M13
//   node mcprotocol_peer.js <port> words|bits   writes D200 = 4660, -2 or M20..M22 = 1, 0, 1
// mcprotocol 0.1.2 reads the end code of an A1E write reply at its 3E offset (9 of 2 bytes) and throws,
// so a write run reports only that its request went out; the caller checks the server's memory.
const MC = require('mcprotocol');
const conn = new MC();
const [port, job] = [Number(process.argv[2]), process.argv[3]];
const items = { WORDS: 'D100,3', BITS: 'M10,4', WROTE: 'D200,2', WROTEBITS: 'M20,3' };
const report = (value, code) => { console.log('RESULT ' + JSON.stringify(value)); process.exit(code); };
setTimeout(() => report({ error: 'timeout' }, 1), 10000);
process.on('uncaughtException', (e) => report(job === 'read' ? { error: String(e) } : { sent: true },
                                             job === 'read' ? 1 : 0));
conn.initiateConnection({ port, host: '127.0.0.1', ascii: false }, (err) => {
    if (err !== undefined)
        report({ error: 'connect: ' + err }, 1);
    conn.setTranslationCB((tag) => items[tag]);
    if (job === 'read') {
        conn.addItems(['WORDS', 'BITS']);
        conn.readAllItems((bad, values) => report(bad ? { error: 'read' } : values, bad ? 1 : 0));
    } else if (job === 'words') {
        conn.writeItems('WROTE', [4660, -2], () => report({ sent: true }, 0));
    } else {
        conn.writeItems('WROTEBITS', [true, false, true], () => report({ sent: true }, 0));
    }
});
