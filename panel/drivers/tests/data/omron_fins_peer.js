// Reads and writes a FINS server with the npm client omron-fins; prints "RESULT <json>".
//   node omron_fins_peer.js <port> tcp|udp read|write
// read: D100..D102 and the bits W3.0..W3.3; write: D200 = 4660, 22136 and W4.1 = true.
const fins = require('omron-fins');
const [port, protocol, job] = [Number(process.argv[2]), process.argv[3], process.argv[4]];
const report = (value, code) => { console.log('RESULT ' + JSON.stringify(value)); process.exit(code); };
setTimeout(() => report({ error: 'timeout' }, 1), 10000);
const client = fins.FinsClient(port, '127.0.0.1', { protocol, timeout: 3000, DA1: 1, SA1: 2 });
client.on('error', (e) => report({ error: String(e) }, 1));
const check = (err, msg) => {
    if (err || !msg || msg.error || msg.timeout)
        report({ error: String(err || (msg && msg.response && msg.response.endCodeDescription) || 'failed') }, 1);
    return msg;
};
const run = () => {
    if (job === 'read') {
        client.read('D100', 3, (err, words) => {
            check(err, words);
            client.read('W3.0', 4, (err2, bits) => {
                check(err2, bits);
                report({ words: words.response.values, bits: bits.response.values }, 0);
            });
        });
    } else {
        client.write('D200', [4660, 22136], (err) => {
            check(err, {});
            client.write('W4.1', [true], (err2) => { check(err2, {}); report({ written: true }, 0); });
        });
    }
};
// The client marks itself connected only after its 'open' handlers ran.
client.on('open', () => setImmediate(run));
