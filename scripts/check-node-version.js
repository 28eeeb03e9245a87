// Whether the Node.js running this script is one the npm test peers support: the "engines" range of
// scripts/npm-peers/package.json (or of the package.json given). Exits 1 with a message naming both
// when it is not.
//   node scripts/check-node-version.js [package.json]
// Written for old Node.js versions too, so that they get the message instead of a syntax error.
'use strict';
var fs = require('fs');
var path = require('path');

var manifest = process.argv[2] || path.join(__dirname, 'npm-peers', 'package.json');
var range = JSON.parse(fs.readFileSync(manifest, 'utf8')).engines.node;

function parts(text) {
  var numbers = text.replace(/^v/, '').split('.');
  return [0, 1, 2].map(function (i) { return parseInt(numbers[i] || '0', 10); });
}

function compare(a, b) {
  for (var i = 0; i < 3; ++i) {
    if (a[i] !== b[i])
      return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// One comparator of the range: ^1.2.3, >=1.2.3, >1.2.3, <=1.2.3, <1.2.3 or 1.2.3.
function satisfies(version, comparator) {
  var match = /^(\^|>=|>|<=|<|=)?v?([0-9.]+)$/.exec(comparator);
  if (!match)
    throw new Error('cannot read "' + comparator + '" in the engines of ' + manifest);
  var wanted = parts(match[2]);
  var order = compare(version, wanted);
  switch (match[1]) {
  case '^': return order >= 0 && version[0] === wanted[0];
  case '>=': return order >= 0;
  case '>': return order > 0;
  case '<=': return order <= 0;
  case '<': return order < 0;
  default: return order === 0;
  }
}

var found = parts(process.version);
var supported = range.split('||').some(function (clause) {
  return clause.trim().split(/\s+/).every(function (comparator) { return satisfies(found, comparator); });
});
if (!supported) {
  console.error('Node.js ' + process.version.replace(/^v/, '') + ' (' + process.execPath + ') is not supported by the npm '
                + 'test peers: they need Node.js ' + range + ' (the "engines" of ' + manifest + '). Install a '
                + 'supported nodejs (Debian 12 and 13: apt-get install nodejs) or put one first on PATH.');
  process.exit(1);
}
