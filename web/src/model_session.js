// One model through the module into the viewer: its info, the whole scene
// as glb with what a plain conversion leaves out marked, the warnings of
// that conversion and the texture files none of the given files provide.
import { glbJson } from './glb_json.js';
import { nodesLeftOut } from './shown_nodes.js';

// The module works on the model it opened last: one model at a time goes
// through it, whole, so that viewers on one page do not mix theirs.
let queue = Promise.resolve();

export function openModel(cobfilter, files, viewer, onProgress) {
  const run = queue.then(() => openNow(cobfilter, files, viewer, onProgress));
  queue = run.catch(() => {});
  return run;
}

// Opens `files` again (after another model failed to open), so that the
// module's conversions are of the model shown.
export function reopen(cobfilter, files) {
  const run = queue.then(() => cobfilter.open(files));
  queue = run.catch(() => {});
  return run;
}

async function openNow(cobfilter, files, viewer, onProgress) {
  // Each of the three runs a share of the progress.
  const share = (start) => ({ onProgress: (fraction) => onProgress(start + fraction / 3) });
  const info = await cobfilter.open(files, share(0));
  const infoWarnings = [...cobfilter.messages];
  const shown = await cobfilter.convert('glb', {}, share(1 / 3));
  const convertWarnings = [...cobfilter.messages];
  const whole = await cobfilter.convert('glb', { hidden: true, views: true }, share(2 / 3));
  const missing = await cobfilter.missingTextures();
  await viewer.show(whole, nodesLeftOut(glbJson(whole), glbJson(shown)));
  return { info, warnings: [...infoWarnings, ...convertWarnings], missing };
}

// The viewer's object of each object of the info, matched by name in order
// (null: the conversion writes none for it).
export function objectsOfInfo(info, viewer) {
  const seen = new Map();
  return (info.objects ?? []).map((object) => {
    const occurrence = seen.get(object.name) ?? 0;
    seen.set(object.name, occurrence + 1);
    return viewer.objectNamed(object.name, occurrence);
  });
}
