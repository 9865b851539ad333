// Renders a glTF file to a PNG with three.js in headless Chromium, from a
// camera that frames the whole scene, under a sky light and a light from
// the camera instead of the file's own lights; with RENDER_LIGHTS=file
// under the file's lights alone, their lux and candela taken at 683 lumens
// per watt as Blender takes them (three.js would take them as watts).
// Prints how many pixels show the model; exits 1 when none do.
//
// usage: node scripts/render.mjs FILE.glb|FILE.gltf OUT.png [WIDTH HEIGHT]
// Chromium is the one on PATH, or the one the CHROMIUM variable names.
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';

const [file, out, width = '800', height = '600'] = process.argv.slice(2);
if (!file || !out) {
  console.error('usage: node scripts/render.mjs FILE.glb|FILE.gltf OUT.png [WIDTH HEIGHT]');
  process.exit(2);
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const fileLights = process.env.RENDER_LIGHTS === 'file';
const site = 'http://render.invalid';
const types = { '.js': 'text/javascript', '.png': 'image/png', '.jpg': 'image/jpeg' };
// The model is served at its own path below /files/, so that the URIs it
// refers to by (../maps/wood.png) resolve as they do from its folder.
const model = `/files${encodeURI(resolve(file))}`;

const page = `<!doctype html><html><body style="margin:0">
<script type="importmap">{"imports": {"three": "/three/build/three.module.js",
  "three/addons/": "/three/examples/jsm/"}}</script>
<script type="module">
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
const [width, height] = [${Number(width)}, ${Number(height)}];
const background = new THREE.Color(0.85, 0.87, 0.9);
const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setSize(width, height);
renderer.setClearColor(background);
document.body.appendChild(renderer.domElement);
const gl = renderer.getContext();
function readPixels() {
  const pixels = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  return pixels;
}
try {
  // The background as the screen shows it, from a frame without the model.
  renderer.render(new THREE.Scene(), new THREE.PerspectiveCamera());
  const clear = readPixels().slice(0, 3);
  const gltf = await new GLTFLoader().loadAsync(${JSON.stringify(model)});
  const scene = gltf.scene;
  const box = new THREE.Box3().setFromObject(scene);
  const centre = box.getCenter(new THREE.Vector3());
  const radius = Math.max(box.getSize(new THREE.Vector3()).length() / 2, 1e-6);
  const camera = new THREE.PerspectiveCamera(35, width / height, radius / 100, radius * 100);
  const distance = radius / Math.sin(THREE.MathUtils.degToRad(35 / 2)) * 1.05;
  camera.position.copy(centre).add(new THREE.Vector3(1, 0.6, 1.4).normalize().multiplyScalar(distance));
  camera.lookAt(centre);
  const ownLights = [];
  scene.traverse((object) => { if (object.isLight) ownLights.push(object); });
  for (const light of ownLights) {
    if (${fileLights}) light.intensity /= 683;
    else light.visible = false;
  }
  if (!${fileLights}) {
    scene.add(new THREE.HemisphereLight(0xffffff, 0x444444, 2.5));
    const key = new THREE.DirectionalLight(0xffffff, 2);
    key.position.copy(camera.position);
    scene.add(key);
  }
  renderer.render(scene, camera);
  const pixels = readPixels();
  let covered = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    if (Math.abs(pixels[i] - clear[0]) + Math.abs(pixels[i + 1] - clear[1]) +
        Math.abs(pixels[i + 2] - clear[2]) > 6) ++covered;
  }
  window.result = { covered, total: width * height };
} catch (error) {
  window.result = { error: String(error) };
}
</script></body></html>`;

// Everything the page asks for is answered here: no server, no network.
async function answer(route) {
  const path = decodeURIComponent(new URL(route.request().url()).pathname);
  let local;
  if (path === '/') return route.fulfill({ contentType: 'text/html', body: page });
  if (path.startsWith('/three/')) local = join(root, 'node_modules', path);
  else if (path.startsWith('/files/')) local = path.slice('/files'.length);
  else return route.fulfill({ status: 404, body: '' });
  try {
    const body = await readFile(local);
    return route.fulfill({ body, contentType: types[extname(local)] ?? 'application/octet-stream' });
  } catch {
    return route.fulfill({ status: 404, body: '' });
  }
}

const browser = await launchChromium();
try {
  const tab = await browser.newPage({ viewport: { width: Number(width), height: Number(height) } });
  await tab.route(`${site}/**`, answer);
  await tab.goto(`${site}/`);
  const result = await tab.waitForFunction(() => window.result, null, { timeout: 60000 })
                          .then((handle) => handle.jsonValue());
  if (result.error) throw new Error(result.error);
  await writeFile(out, await tab.locator('canvas').screenshot());
  console.log(`${out}: ${result.covered} of ${result.total} pixels show the model`);
  process.exitCode = result.covered > 0 ? 0 : 1;
} finally {
  await browser.close();
}
