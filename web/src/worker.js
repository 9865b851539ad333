// The Web Worker that runs cobtool's wasm build: the files a page hands over
// are kept on the module's in-memory file system, under /files as their
// folder gave them, and each call is one run of cobtool there, its standard
// output and error kept apart.
import createCobtool from 'cobtool-wasm';
import { zipSync } from 'fflate';

const filesRoot = '/files';
const outputRoot = '/output';
const modelExtensions = ['.cob', '.scn', '.gltf', '.glb'];
// What cobtool says of a texture a conversion cannot find.
const missingTexturePattern = /^cobtool: .*: texture (.*) is not found: looked for /;

let cobtool = null;  // the module, made anew after a run that broke it
const given = new Map();  // path below filesRoot -> bytes
let model = null;  // path below filesRoot
let tellProgress = () => {};  // the running call's

function extensionOf(name) {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot).toLowerCase();
}

function makeFolders(fs, path) {
  let folder = '';
  for (const part of path.split('/').slice(0, -1)) {
    folder += '/' + part;
    if (!fs.analyzePath(folder).exists) fs.mkdir(folder);
  }
}

function writeGiven(fs, path, bytes) {
  makeFolders(fs, `${filesRoot.slice(1)}/${path}`);
  // The file system holds the bytes kept here, not a copy: cobtool only reads them.
  fs.writeFile(`${filesRoot}/${path}`, bytes, { canOwn: true });
}

async function loadedCobtool() {
  if (cobtool) return cobtool;
  const printed = { out: [], err: [] };
  const made = await createCobtool({
    print: (line) => printed.out.push(line),
    printErr: (line) => printed.err.push(line),
  });
  made.printed = printed;
  // How far the run has read the model is how far its work is told to be.
  const read = made.FS.read;
  made.FS.read = (stream, ...rest) => {
    const got = read(stream, ...rest);
    if (model !== null && stream.path === `${filesRoot}/${model}` && stream.node.usedBytes > 0) {
      // The work goes on after the last byte: 1 is told when it ends.
      tellProgress(Math.min(stream.position / stream.node.usedBytes, 0.99));
    }
    return got;
  };
  made.FS.mkdir(filesRoot);
  for (const [path, bytes] of given) writeGiven(made.FS, path, bytes);
  cobtool = made;
  return made;
}

// One run of cobtool with these arguments in filesRoot.
async function run(args) {
  const tool = await loadedCobtool();
  tool.printed.out.length = 0;
  tool.printed.err.length = 0;
  tool.FS.chdir(filesRoot);
  let status;
  try {
    status = tool.callMain(args);
  } catch (error) {
    // A run that ran out of memory leaves the module unusable: the next
    // starts a new one with the same files.
    cobtool = null;
    return { status: 1, out: '', err: [`cobtool: ${error.message ?? error}`] };
  }
  return { status, out: tool.printed.out.join('\n'), err: tool.printed.err.slice() };
}

// The sentence of a failed run: its first line of standard error without
// the program's name, as cobtool's --json failure gives it.
function failure(result) {
  const line = result.err.find((l) => l.length > 0) ?? 'cobtool failed';
  return line.startsWith('cobtool: ') ? line.slice('cobtool: '.length) : line;
}

// --name value pairs from cobtool's convert flags as camelCase keys.
function convertFlags(options) {
  const flags = [];
  for (const [key, value] of Object.entries(options ?? {})) {
    if (value === false || value === undefined || value === null) continue;
    const flag = '--' + key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
    flags.push(flag);
    if (value !== true) flags.push(String(value));
  }
  return flags;
}

function baseName(path) {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? name : name.slice(0, dot);
}

function filesBelow(fs, folder, prefix = '') {
  const found = {};
  for (const name of fs.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    const path = `${folder}/${name}`;
    if (fs.isDir(fs.stat(path).mode)) Object.assign(found, filesBelow(fs, path, `${prefix}${name}/`));
    else found[prefix + name] = fs.readFile(path);
  }
  return found;
}

function removeBelow(fs, folder) {
  for (const name of fs.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    const path = `${folder}/${name}`;
    if (fs.isDir(fs.stat(path).mode)) {
      removeBelow(fs, path);
      fs.rmdir(path);
    } else {
      fs.unlink(path);
    }
  }
}

// Converts the model into a fresh output folder; its files by name.
async function convertModel(format, options) {
  const tool = await loadedCobtool();
  if (!tool.FS.analyzePath(outputRoot).exists) tool.FS.mkdir(outputRoot);
  removeBelow(tool.FS, outputRoot);
  const out = `${outputRoot}/${baseName(model)}.${format}`;
  const result = await run(['convert', model, out, ...convertFlags(options)]);
  // run() may have made a new module when the old one broke.
  const files = result.status === 0 ? filesBelow(cobtool.FS, outputRoot) : {};
  if (cobtool) removeBelow(cobtool.FS, outputRoot);
  return { result, files, name: `${baseName(model)}.${format}` };
}

const operations = {
  async open({ files }) {
    for (const { name, bytes } of files) {
      const path = name.replace(/^\/+/, '');
      given.set(path, bytes);
      if (cobtool) writeGiven(cobtool.FS, path, bytes);
    }
    const named = files.map((f) => f.name.replace(/^\/+/, ''));
    model = named.find((n) => modelExtensions.includes(extensionOf(n))) ?? model;
    if (model === null) throw new Error('none of the files is a .cob, .scn, .gltf or .glb');
    const result = await run(['info', '--json', model]);
    if (result.status === 0) return { messages: result.err, value: JSON.parse(result.out) };
    // A file whose import stopped still has the info of what was read.
    let info;
    try {
      info = JSON.parse(result.out);
    } catch {}
    const partial = info && !('error' in info && 'status' in info) ? info : undefined;
    return { messages: result.err, error: failure(result), info: partial };
  },

  async convert({ format, options }) {
    if (model === null) throw new Error('no model is open');
    if (!['glb', 'gltf', 'cob', 'scn'].includes(format)) {
      throw new Error(`no such format: ${format} (glb, gltf, cob or scn)`);
    }
    // A .gltf's images go beside it, into the zip, unless they go into the
    // file itself or nowhere.
    const flags = { ...options };
    if (format === 'gltf' && !flags.embedTextures && !flags.noTextures) flags.copyTextures ??= true;
    const { result, files, name } = await convertModel(format, flags);
    if (result.status !== 0) return { messages: result.err, error: failure(result) };
    const names = Object.keys(files);
    // A .gltf with files beside it goes out as a zip of them all.
    const bytes = names.length === 1 ? files[name]
                                     : zipSync(files, { level: 6, mtime: new Date(1980, 0, 1) });
    return { messages: result.err, value: bytes, transfer: [bytes.buffer] };
  },

  async missingTextures() {
    if (model === null) throw new Error('no model is open');
    const { result } = await convertModel('glb', {});
    const missing = [];
    for (const line of result.err) {
      const found = missingTexturePattern.exec(line);
      if (found && !missing.includes(found[1])) missing.push(found[1]);
    }
    return { messages: result.err, value: missing };
  },
};

// Fractions of the work, each told once a hundredth more is done.
function progressOf(id) {
  let told = -1;
  return (fraction) => {
    if (fraction < 1 && fraction - told < 0.01) return;
    told = fraction;
    self.postMessage({ id, progress: fraction });
  };
}

self.onmessage = async ({ data: { id, operation, ...request } }) => {
  tellProgress = progressOf(id);
  tellProgress(0);
  try {
    const { value, error, info, messages, transfer = [] } = await operations[operation](request);
    tellProgress(1);
    // Wasm memory only grows: its size is the peak so far.
    const memory = cobtool?.HEAP8.length;
    self.postMessage({ id, value, error, info, messages, memory }, transfer);
  } catch (thrown) {
    self.postMessage({ id, error: String(thrown.message ?? thrown), messages: [] });
  }
};
