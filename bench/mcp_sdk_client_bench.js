// Baseline of the MCP round-trip benchmark: the SDK's own client calling the
// same stdio server. Arguments: serverScript calls. Prints {"mean_us","p50_us"}.
'use strict';
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

async function main() {
    const [serverScript, callsText] = process.argv.slice(2);
    const calls = Number(callsText);
    const transport = new StdioClientTransport({ command: process.execPath, args: [serverScript],
                                                 env: { ...process.env } });
    const client = new Client({ name: 'bench', version: '1.0' });
    await client.connect(transport);
    const times = [];
    for (let i = 0; i < calls; ++i) {
        const start = process.hrtime.bigint();
        await client.callTool({ name: 'echo', arguments: { text: 'ping ' + i } });
        times.push(Number(process.hrtime.bigint() - start) / 1000);
    }
    await client.close();
    times.sort((a, b) => a - b);
    const mean = times.reduce((a, b) => a + b, 0) / times.length;
    process.stdout.write(JSON.stringify({ mean_us: mean, p50_us: times[Math.floor(times.length / 2)] }) + '\n');
}

main().catch((error) => {
    process.stderr.write(String(error) + '\n');
    process.exit(1);
});
