// The model in three.js: orbit controls, framed and lit, its animation on a
// clock the page sets, its hidden objects and saved views as toggles.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

const kBackground = new THREE.Color(0.85, 0.87, 0.9);
const kSelection = 0xff6600;

export class Viewer {
  constructor(container) {
    this.container = container;
    // The drawing buffer is kept so that a test (or a person) can read the picture.
    this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
    this.renderer.setClearColor(kBackground);
    this.renderer.domElement.setAttribute('role', 'img');
    this.renderer.domElement.setAttribute('aria-label', 'The model');
    this.renderer.domElement.tabIndex = 0;
    container.appendChild(this.renderer.domElement);

    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(35, 1, 0.01, 1000);
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x444444, 2.5));
    // The key light sits at the eye, so that the side looked at is lit.
    this.keyLight = new THREE.DirectionalLight(0xffffff, 2);
    this.camera.add(this.keyLight);
    this.scene.add(this.camera);

    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.listenToKeyEvents(this.renderer.domElement);
    this.controls.addEventListener('change', () => this.render());

    this.model = null;
    this.mixer = null;
    this.duration = 0;
    this.time = 0;
    this.leftOut = [];
    this.cameras = [];
    this.viewCamera = null;
    this.selection = null;
    this.playing = false;
    this.onTime = () => {};
    this.onVisibility = () => {};

    new ResizeObserver(() => this.resize()).observe(container);
    this.resize();
  }

  resize() {
    const width = Math.max(this.container.clientWidth, 1);
    const height = Math.max(this.container.clientHeight, 1);
    this.renderer.setSize(width, height, false);
    this.renderer.domElement.style.width = '100%';
    this.renderer.domElement.style.height = '100%';
    for (const camera of [this.camera, this.viewCamera]) {
      if (!camera) continue;
      camera.aspect = width / height;
      camera.updateProjectionMatrix();
    }
    this.render();
  }

  render() {
    this.renderer.render(this.scene, this.viewCamera ?? this.camera);
  }

  // Shows a binary glTF; `leftOutNodes` are the indices of its nodes that a
  // plain conversion leaves out (hidden objects, saved views): drawn only
  // when asked for.
  async show(glbBytes, leftOutNodes = new Set()) {
    const buffer = glbBytes.buffer.slice(glbBytes.byteOffset, glbBytes.byteOffset + glbBytes.byteLength);
    const gltf = await new GLTFLoader().parseAsync(buffer, '');
    this.clear();
    this.model = gltf.scene;
    this.nodes = [];
    this.model.traverse((object) => {
      const index = gltf.parser.associations.get(object)?.nodes;
      if (index !== undefined) this.nodes[index] = object;
      // The file's lights are in physical units and placed for its own
      // renderer; the viewer's sky and key light show every model alike.
      if (object.isLight) object.visible = false;
    });
    this.leftOut = [...leftOutNodes].map((index) => this.nodes[index]).filter(Boolean);
    for (const object of this.leftOut) object.visible = false;
    this.cameras = gltf.cameras.map((camera) => ({
      camera,
      // Its node's name: the camera's own where it is the node, as the writer
      // makes it, else the node above it that carries it.
      name: camera.userData.name ?? camera.parent?.userData.name ?? camera.name,
      savedView: this.leftOut.includes(camera.parent) || this.leftOut.includes(camera),
    }));
    this.scene.add(this.model);

    this.mixer = null;
    this.duration = 0;
    if (gltf.animations.length > 0) {
      this.mixer = new THREE.AnimationMixer(this.model);
      for (const clip of gltf.animations) {
        this.mixer.clipAction(clip).play();
        this.duration = Math.max(this.duration, clip.duration);
      }
    }
    this.time = 0;
    this.setTime(0);
    this.frame(this.model);
  }

  clear() {
    this.pause();
    this.select(null);
    this.lookThrough(null);
    if (this.model) {
      this.scene.remove(this.model);
      this.model.traverse((object) => {
        object.geometry?.dispose();
        for (const material of [object.material].flat()) {
          if (!material) continue;
          for (const value of Object.values(material)) if (value?.isTexture) value.dispose();
          material.dispose();
        }
      });
    }
    this.model = null;
    this.nodes = [];
    this.leftOut = [];
    this.cameras = [];
    this.render();
  }

  // The object of the file's object named `name`, the `occurrence`th of that name.
  objectNamed(name, occurrence = 0) {
    let seen = 0;
    for (const object of this.nodes) {
      if (object && (object.userData.name ?? object.name) === name && seen++ === occurrence) return object;
    }
    return null;
  }

  // Puts the eye where the whole of `object` (its visible part) fills the view.
  frame(object) {
    this.lookThrough(null);
    const box = new THREE.Box3();
    object.updateWorldMatrix(true, true);
    object.traverseVisible((part) => {
      if (part.isMesh) box.expandByObject(part, true);
    });
    if (box.isEmpty()) box.setFromCenterAndSize(object.getWorldPosition(new THREE.Vector3()), new THREE.Vector3(1, 1, 1));
    const centre = box.getCenter(new THREE.Vector3());
    const radius = Math.max(box.getSize(new THREE.Vector3()).length() / 2, 1e-6);
    const distance = radius / Math.sin(THREE.MathUtils.degToRad(this.camera.fov / 2)) * 1.05;
    this.camera.near = radius / 100;
    this.camera.far = radius * 100 + distance;
    this.camera.updateProjectionMatrix();
    this.camera.position.copy(centre).add(new THREE.Vector3(1, 0.6, 1.4).normalize().multiplyScalar(distance));
    this.controls.target.copy(centre);
    this.controls.update();
    this.render();
  }

  // The size of the model's box along the file's x, y and z (glTF's x, z, y).
  size() {
    if (!this.model) return null;
    const box = new THREE.Box3().setFromObject(this.model, true);
    if (box.isEmpty()) return null;
    const size = box.getSize(new THREE.Vector3());
    return [size.x, size.z, size.y];
  }

  showLeftOut(shown) {
    for (const object of this.leftOut) object.visible = shown;
    this.render();
    this.onVisibility();
  }

  setVisible(object, shown) {
    object.visible = shown;
    this.render();
  }

  // Outlines `object` (null: nothing).
  select(object) {
    if (this.selection) {
      this.scene.remove(this.selection);
      this.selection.dispose();
      this.selection = null;
    }
    if (object) {
      this.selection = new THREE.BoxHelper(object, kSelection);
      this.scene.add(this.selection);
    }
    this.render();
  }

  // Looks through one of the file's cameras (null: the free eye again).
  lookThrough(camera) {
    this.viewCamera = camera;
    this.controls.enabled = camera === null;
    this.resize();
  }

  setTime(seconds) {
    this.time = Math.min(Math.max(seconds, 0), this.duration);
    this.mixer?.setTime(this.time);
    this.selection?.update();
    this.render();
    this.onTime(this.time);
  }

  play() {
    if (!this.mixer || this.playing) return;
    this.playing = true;
    if (this.time >= this.duration) this.time = 0;
    let last = performance.now();
    const step = (now) => {
      if (!this.playing) return;
      const next = this.time + Math.max(now - last, 0) / 1000;
      last = now;
      this.setTime(next >= this.duration ? next % Math.max(this.duration, 1e-6) : next);
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }

  pause() {
    this.playing = false;
  }
}
