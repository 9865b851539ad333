// The info of a file as cobtool gives it: counts, messages, the object
// tree (select, show or hide, frame), materials, lights, cameras, keys,
// the texture files named and which are missing.
import { element, table } from './dom.js';

const number = (value) => (typeof value === 'number' ? Number(value.toPrecision(4)) : value);
const triple = (values) => (values ? values.map(number).join(', ') : '');
const degrees = (radians) => `${number(radians * 180 / Math.PI)}°`;

// The texture and bump files the materials name, once each, in order.
export function textureFiles(info) {
  const files = [];
  for (const material of info.materials ?? []) {
    for (const map of [material.texture, material.bump]) {
      if (map?.file && !files.includes(map.file)) files.push(map.file);
    }
  }
  return files;
}

function section(title, ...content) {
  return element('section', { className: 'info-section' }, element('h2', {}, title), ...content);
}

function summary(info, facts) {
  const objects = info.objects ?? [];
  const sum = (key) => objects.reduce((total, object) => total + (object[key] ?? 0), 0);
  const rows = [
    ['File', info.file],
    ['Form', info.form],
    ['Document', info.document],
    ['File size', facts.bytes === undefined ? '' : `${facts.bytes.toLocaleString('en')} bytes`],
    ['Objects', objects.length],
    ['Vertices', sum('vertices')],
    ['Texture vertices', sum('textureVertices')],
    ['Faces', sum('faces')],
    ['Size', facts.size ? facts.size.map(number).join(' × ') : ''],
  ];
  if (info.frameRate !== undefined) rows.push(['Frame rate', `${info.frameRate} per second`]);
  return section('Summary', element('dl', { className: 'facts' },
    rows.map(([term, value]) => [element('dt', {}, term), element('dd', { 'data-fact': term }, String(value))])));
}

// The import's messages as cobtool's listing words them (severity 2 a warning).
const importMessage = ({ severity, text }) => `${severity === 2 ? 'warning' : 'error'}: ${text}`;

// The conversion says the import's messages again, on its standard error:
// they are listed once.
function messageList(info, warnings) {
  const own = (info.messages ?? []).map(importMessage);
  const lines = [...own, ...warnings.filter((line) => !own.some((message) => line.endsWith(`: ${message}`)))];
  return section('Messages', lines.length === 0
    ? element('p', { className: 'quiet' }, 'None.')
    : element('ul', { className: 'messages' }, lines.map((line) => element('li', {}, line))));
}

function showPressed(button, shown) {
  button.setAttribute('aria-pressed', String(shown));
  button.textContent = shown ? 'Shown' : 'Hidden';
}

// Sets the tree's show buttons to what `isVisible(index)` says now.
export function refreshShown(container, isVisible) {
  for (const button of container.querySelectorAll('.shown-toggle:enabled')) {
    showPressed(button, isVisible(Number(button.dataset.index)));
  }
}

function objectTree(info, actions) {
  const objects = info.objects ?? [];
  const lists = new Map();
  const top = element('ul', { className: 'tree', role: 'list' });
  for (const object of objects) {
    const children = element('ul', { role: 'list' });
    lists.set(object.index, children);
    const counts = object.kind === 'polyhedron' ? ` ${object.vertices} v, ${object.faces} f` : '';
    const name = element('button', { type: 'button', className: 'object-name', 'data-index': object.index },
      object.name || '(no name)');
    name.addEventListener('click', () => actions.select(object.index));
    const shown = element('button', { type: 'button', className: 'small shown-toggle', 'data-index': object.index,
                                      'aria-label': `Show ${object.name}` });
    showPressed(shown, actions.isVisible(object.index));
    shown.addEventListener('click', () => {
      const now = shown.getAttribute('aria-pressed') !== 'true';
      showPressed(shown, now);
      actions.setVisible(object.index, now);
    });
    const frame = element('button', { type: 'button', className: 'small', 'aria-label': `Frame ${object.name}` }, 'Frame');
    frame.addEventListener('click', () => actions.frame(object.index));
    if (!actions.has(object.index)) {
      // Written into the picture with another object, or not at all.
      shown.removeAttribute('aria-pressed');
      shown.textContent = 'Not drawn';
      shown.disabled = true;
      frame.disabled = true;
    }
    const item = element('li', {},
      element('span', { className: 'row' }, name, element('span', { className: 'kind' }, `${object.kind}${counts}`), shown, frame),
      children);
    (lists.get(object.parentIndex) ?? top).append(item);
  }
  for (const list of lists.values()) if (list.childElementCount === 0) list.remove();
  return section(`Objects (${objects.length})`, top);
}

function materials(info) {
  const rows = (info.materials ?? []).map((material, index) => [
    index, triple(material.colour), material.alpha ?? '', material.shading ?? '',
    material.texture?.file ?? '', material.bump?.file ?? '']);
  return section(`Materials (${rows.length})`, rows.length ? table(['#', 'Colour', 'Alpha', 'Shading', 'Texture', 'Bump'], rows) : null);
}

function lightsAndCameras(info) {
  const objects = info.objects ?? [];
  const lights = objects.filter((object) => object.light).map((object) => [
    object.name, object.light.type, triple(object.light.colour), number(object.light.intensity),
    object.light.type === 'spot' ? degrees(object.light.coneAngle) : '', object.light.shadows ? 'yes' : 'no']);
  const cameras = objects.filter((object) => object.camera).map((object) => [
    object.name || '(no name)', degrees(object.camera.viewAngle)]);
  return [
    section(`Lights (${lights.length})`, lights.length ? table(['Name', 'Type', 'Colour', 'Intensity', 'Cone', 'Shadows'], lights) : null),
    section(`Cameras (${cameras.length})`, cameras.length ? table(['Name', 'View angle'], cameras) : null),
  ];
}

function keys(info) {
  const rows = (info.objects ?? []).filter((object) => object.keys).map((object) => [
    object.name, object.keys.position, object.keys.rotation, object.keys.scale]);
  return section(`Keys (${rows.length ? 'animated' : 'none'})`,
    rows.length ? table(['Object', 'Position', 'Rotation', 'Scale'], rows) : null);
}

function textures(info, missing) {
  const files = textureFiles(info);
  return section(`Textures (${files.length})`, files.length === 0 ? null : element('ul', { className: 'textures' },
    files.map((file) => {
      const absent = missing.includes(file);
      return element('li', { className: absent ? 'missing' : 'found', 'data-texture': file },
        `${file}: ${absent ? 'missing (drop it here to add it)' : 'found'}`);
    })));
}

// Fills `container` with the info; `actions` reach the viewer: {has(index),
// isVisible(index), select(index), setVisible(index, shown), frame(index)}.
export function showInfo(container, info, { warnings = [], missing = [], facts = {}, actions }) {
  container.replaceChildren(
    summary(info, facts),
    messageList(info, warnings),
    objectTree(info, actions),
    materials(info),
    ...lightsAndCameras(info),
    keys(info),
    textures(info, missing),
    section('As cobtool prints it', element('details', {},
      element('summary', {}, 'info --json'),
      element('pre', { className: 'json', id: 'info-json' }, JSON.stringify(info, null, 1)))),
  );
}
