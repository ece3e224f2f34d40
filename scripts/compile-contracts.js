#!/usr/bin/env node
// Compiles every tests/contracts/*.sol with the pinned solc into one JSON
// artifact per deployable contract: <out>/<Name>.json = {abi, bytecode}.
// evmVersion "paris": the local ganache chain knows no later opcodes.
// Usage: node scripts/compile-contracts.js <source folder> <output folder>
'use strict';

const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const solc = require(path.join(root, 'node_modules', 'solc'));

const [sourceDir, outDir] = process.argv.slice(2);
if (!sourceDir || !outDir) {
  console.error('usage: compile-contracts.js <source folder> <output folder>');
  process.exit(2);
}

const sources = {};
for (const file of fs.readdirSync(sourceDir).filter((f) => f.endsWith('.sol')).sort()) {
  sources[file] = { content: fs.readFileSync(path.join(sourceDir, file), 'utf8') };
}

const input = {
  language: 'Solidity',
  sources,
  settings: {
    evmVersion: 'paris',
    optimizer: { enabled: true, runs: 200 },
    outputSelection: { '*': { '*': ['abi', 'evm.bytecode.object'] } },
  },
};

function findImports(importPath) {
  const file = path.join(sourceDir, importPath);
  if (fs.existsSync(file)) return { contents: fs.readFileSync(file, 'utf8') };
  return { error: 'not found: ' + importPath };
}

const output = JSON.parse(solc.compile(JSON.stringify(input), { import: findImports }));
const problems = output.errors || [];
for (const p of problems) console.error(p.formattedMessage || p.message);
if (problems.some((p) => p.severity === 'error')) process.exit(1);

fs.mkdirSync(outDir, { recursive: true });
// A renamed or removed contract must not leave its old artifact behind.
for (const f of fs.readdirSync(outDir).filter((f) => f.endsWith('.json'))) fs.unlinkSync(path.join(outDir, f));
let written = 0;
for (const [file, contracts] of Object.entries(output.contracts || {})) {
  for (const [name, artifact] of Object.entries(contracts)) {
    const bytecode = artifact.evm.bytecode.object;
    if (!bytecode) continue; // abstract contracts and interfaces
    const target = path.join(outDir, name + '.json');
    fs.writeFileSync(target, JSON.stringify({ contractName: name, sourceFile: file, abi: artifact.abi, bytecode: '0x' + bytecode }, null, 1) + '\n');
    written += 1;
  }
}
console.log(`compiled ${written} contracts with solc ${solc.version()} into ${outDir}`);
