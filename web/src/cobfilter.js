// The page's module: opens a trueSpace file (or a glTF) and converts it
// with cobtool's own code, in a Web Worker, the calls one after another.
//
//   await cobfilter.open(files, {onProgress})  -> cobtool's info --json
//   await cobfilter.convert('glb' | 'gltf' | 'cob' | 'scn', {ascii: true, ...})
//                                              -> Uint8Array (a zip for a
//                                                 .gltf with files beside)
//   await cobfilter.missingTextures()          -> ['wood.bmp', ...]
//   cobfilter.messages                         -> the last call's warnings
//   cobfilter.heapBytes                        -> the wasm memory's peak
//
// files: File objects (a folder's keep their webkitRelativePath) or
// {name, bytes} objects. onProgress(fraction) is told 0, the share of the
// model read, and 1. A failed call rejects with cobtool's sentence; when
// the import of a damaged file stopped, the error's info is what was read.
// A .gltf has its images copied beside it (copyTextures) unless told
// otherwise.
import workerSource from 'cobfilter-worker-source';

let worker = null;
let nextId = 1;
const waiting = new Map();  // id -> {resolve, reject, onProgress}
let queue = Promise.resolve();
let lastMessages = [];
let heapPeak = 0;

function startWorker() {
  // A page opened from a folder may start no worker from a file: the
  // worker's code comes with this module, as a Blob.
  const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  const started = new Worker(url);
  started.onmessage = ({ data }) => {
    const call = waiting.get(data.id);
    if (!call) return;
    if ('progress' in data) {
      call.onProgress?.(data.progress);
      return;
    }
    waiting.delete(data.id);
    lastMessages = data.messages ?? [];
    heapPeak = data.memory ?? heapPeak;
    if (data.error !== undefined) call.reject(Object.assign(new Error(data.error), { info: data.info }));
    else call.resolve(data.value);
  };
  started.onerror = (event) => {
    // The worker itself died: every call waiting fails, the next starts anew.
    worker = null;
    for (const call of waiting.values()) call.reject(new Error(event.message || 'the worker stopped'));
    waiting.clear();
  };
  return started;
}

// Calls are queued in the order they are made: each starts when the one
// before has ended. request() gives what the worker is sent and the buffers
// handed over to it.
function call(operation, request, onProgress) {
  const result = queue.then(async () => {
    const { message, transfer = [] } = await request();
    return new Promise((resolve, reject) => {
      worker ??= startWorker();
      const id = nextId++;
      waiting.set(id, { resolve, reject, onProgress });
      worker.postMessage({ id, operation, ...message }, transfer);
    });
  });
  queue = result.catch(() => {});
  return result;
}

async function bytesOf(file) {
  // A File has a bytes() method of its own: it is told apart as a Blob.
  if (!(file instanceof Blob)) {
    const bytes = file.bytes instanceof Uint8Array ? file.bytes : new Uint8Array(file.bytes);
    return { name: file.name, bytes: bytes.slice() };
  }
  return { name: file.webkitRelativePath || file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
}

export function open(files, { onProgress } = {}) {
  const given = Array.from(files);
  return call('open', async () => {
    const read = await Promise.all(given.map(bytesOf));
    return { message: { files: read }, transfer: read.map((f) => f.bytes.buffer) };
  }, onProgress);
}

export function convert(format, options = {}, { onProgress } = {}) {
  return call('convert', () => ({ message: { format, options } }), onProgress);
}

export function missingTextures() {
  return call('missingTextures', () => ({ message: {} }));
}

const cobfilter = {
  open,
  convert,
  missingTextures,
  get messages() {
    return lastMessages.slice();
  },
  // The bytes of the worker's wasm memory, which only grows: its peak.
  get heapBytes() {
    return heapPeak;
  },
};
export default cobfilter;
