// Validates glTF files with the Khronos glTF validator: prints every error
// and warning and a count of each severity per file; exits 1 when any file
// has an error or a warning. Images and buffers the files refer to are
// read from beside them.
//
// usage: node scripts/validate.mjs FILE.gltf|FILE.glb...
import { readFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { createRequire } from 'node:module';

const validator = createRequire(import.meta.url)('gltf-validator');
const severities = ['error', 'warning', 'info', 'hint'];

async function validate(file) {
  const report = await validator.validateBytes(new Uint8Array(await readFile(file)), {
    uri: file,
    maxIssues: 0,
    writeTimestamp: false,
    externalResourceFunction: (uri) =>
      readFile(resolve(dirname(file), decodeURIComponent(uri))).then((data) => new Uint8Array(data)),
  });
  const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
  for (const m of messages.filter((m) => m.severity <= 1)) {
    console.log(`${file}: ${severities[m.severity]}: ${m.code} ${m.pointer ?? ''} ${m.message}`);
  }
  console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ${numHints} hints`);
  return numErrors + numWarnings === 0;
}

if (process.argv.length < 3) {
  console.error('usage: node scripts/validate.mjs FILE.gltf|FILE.glb...');
  process.exit(2);
}
let passed = true;
for (const file of process.argv.slice(2)) {
  try {
    passed = (await validate(file)) && passed;
  } catch (error) {
    console.log(`${file}: not validated: ${error}`);
    passed = false;
  }
}
process.exit(passed ? 0 : 1);
