// An MCP tool server on the official SDK's stdio transport, for the tests and
// the benchmark of the IDE's plug-in client. Arguments: [--record FILE] [--banner].
// Every JSON-RPC message it receives is appended to FILE, one per line.
'use strict';
const fs = require('fs');
const { McpServer } = require('@modelcontextprotocol/sdk/server/mcp.js');
const { StdioServerTransport } = require('@modelcontextprotocol/sdk/server/stdio.js');
const { z } = require('zod');

const args = process.argv.slice(2);
const recordIndex = args.indexOf('--record');
const recordFile = recordIndex >= 0 ? args[recordIndex + 1] : null;

const text = (value) => ({ content: [{ type: 'text', text: value }] });
const server = new McpServer({ name: 'echo', version: '1.0.0' });
server.registerTool('echo', { description: 'Echo the text back', inputSchema: { text: z.string() } },
    async ({ text: value }) => text(value));
server.registerTool('json', { description: 'A JSON text with blanks' }, async () => text('{ "b": [1, 2],  "a": 1 }'));
server.registerTool('number', { description: 'A bare number' }, async () => text('42'));
server.registerTool('pid', { description: 'The server process id' }, async () => text(String(process.pid)));

async function main() {
    if (args.includes('--banner'))
        process.stdout.write('echo server starting (not JSON)\n');
    const transport = new StdioServerTransport();
    await server.connect(transport);
    if (recordFile) {
        const deliver = transport.onmessage;
        transport.onmessage = (message, extra) => {
            fs.appendFileSync(recordFile, JSON.stringify(message) + '\n');
            deliver(message, extra);
        };
    }
}

main().catch((error) => {
    process.stderr.write(String(error) + '\n');
    process.exit(1);
});
