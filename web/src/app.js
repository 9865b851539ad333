// The page: files in, the model shown with its info beside it, downloads
// out; the state it is in on <body data-state> (empty, working, shown,
// failed) for whoever waits on it.
import { Viewer } from './viewer.js';
import { acceptFiles } from './file_drop.js';
import { addFiles, baseName, isModel } from './model_files.js';
import { openModel, objectsOfInfo, reopen } from './model_session.js';
import { refreshShown, showInfo } from './info_panel.js';
import { showDownloads } from './downloads.js';
import { showAnimationControls, showCameraChoice } from './scene_controls.js';

const cobfilter = window.cobfilter;
const byId = (id) => document.getElementById(id);
const viewer = new Viewer(byId('viewer'));
let files = [];
let modelName = 'model';

function setState(state, text = '') {
  document.body.dataset.state = state;
  byId('status-text').textContent = text;
  byId('progress').hidden = state !== 'working';
  // While another model opens, the module's conversions would be of that one.
  byId('downloads').inert = state === 'working';
}

function report(error) {
  byId('error').textContent = error.message ?? String(error);
  byId('error').hidden = false;
}

function onProgress(fraction) {
  byId('progress').value = Math.min(Math.max(fraction, 0), 1);
}

async function open(added) {
  const next = addFiles(files, added);
  const model = next.find(isModel);
  byId('error').hidden = true;
  if (!model) {
    report(new Error('No .cob, .scn, .gltf or .glb file among the files given.'));
    return;
  }
  setState('working', `Reading ${model.name}…`);
  // From the files given to the model drawn, for the page's benchmark.
  performance.mark('cob-files-given');
  byId('progress').value = 0;
  try {
    const { info, warnings, missing } = await openModel(cobfilter, next, viewer, onProgress);
    files = next;
    modelName = baseName(model.name);
    const objects = objectsOfInfo(info, viewer);
    const has = (index) => objects[index] !== null;
    const isVisible = (index) => has(index) && objects[index].visible;
    viewer.onVisibility = () => refreshShown(byId('info'), isVisible);
    showInfo(byId('info'), info, {
      warnings, missing, facts: { bytes: model.size, size: viewer.size() },
      actions: {
        has,
        isVisible,
        select: (index) => {
          viewer.select(objects[index]);
          for (const button of document.querySelectorAll('.object-name')) {
            button.setAttribute('aria-current', String(Number(button.dataset.index) === index));
          }
        },
        setVisible: (index, shown) => has(index) && viewer.setVisible(objects[index], shown),
        frame: (index) => has(index) && viewer.frame(objects[index]),
      },
    });
    showAnimationControls(byId('animation'), viewer);
    showCameraChoice(byId('views'), viewer);
    byId('downloads').hidden = false;
    const count = info.objects?.length ?? 0;
    performance.measure('cob-model-shown', 'cob-files-given');
    setState('shown', `${model.name}: ${count} object${count === 1 ? '' : 's'}.`);
  } catch (error) {
    // The model shown before stays, and the downloads stay its.
    report(error);
    if (files.length > 0) await reopen(cobfilter, files).catch(() => {});
    setState('failed');
  }
}

showDownloads(byId('download-buttons'), {
  convert: (format, options) => cobfilter.convert(format, options),
  baseName: () => modelName,
  report,
});
byId('choose-files').addEventListener('click', () => byId('file-input').click());
byId('choose-folder').addEventListener('click', () => byId('folder-input').click());
byId('frame-all').addEventListener('click', () => viewer.model && viewer.frame(viewer.model));
acceptFiles(document.body, [byId('file-input'), byId('folder-input')], open);
setState('empty');
