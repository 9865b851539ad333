// <cob-viewer src="model.cob" textures="wood.png stone.jpg">: the viewer
// for another page, beside the module (cobfilter.js, window.cobfilter).
// It fetches src and the texture images, named or looked for beside src;
// element.open(files) shows Files instead (a page opened from a folder
// cannot fetch). Its state is on data-state (working, shown, failed).
import { Viewer } from './viewer.js';
import { openModel } from './model_session.js';
import { showAnimationControls, showCameraChoice } from './scene_controls.js';
import { element } from './dom.js';

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  const name = decodeURIComponent(new URL(response.url || url, document.baseURI).pathname.replace(/^.*\//, ''));
  return { name, bytes: new Uint8Array(await response.arrayBuffer()) };
}

class CobViewerElement extends HTMLElement {
  static observedAttributes = ['src'];

  connectedCallback() {
    if (this.viewer) return;
    if (!this.style.display) this.style.display = 'block';
    const picture = element('div', { className: 'viewer' });
    this.animation = element('span', { className: 'animation' });
    this.views = element('span', { className: 'views' });
    this.message = element('p', { className: 'error', role: 'alert', hidden: true });
    this.append(picture, element('div', { className: 'controls' }, this.animation, this.views), this.message);
    this.viewer = new Viewer(picture);
    if (this.getAttribute('src')) this.load();
  }

  attributeChangedCallback() {
    if (this.viewer) this.load();
  }

  // Shows the model among `files` (File or {name, bytes}) with the images beside it.
  async open(files) {
    this.dataset.state = 'working';
    this.message.hidden = true;
    try {
      const result = await openModel(window.cobfilter, files, this.viewer, () => {});
      showAnimationControls(this.animation, this.viewer, { sayNone: false });
      showCameraChoice(this.views, this.viewer);
      this.dataset.state = 'shown';
      this.dispatchEvent(new CustomEvent('load', { detail: result }));
      return result;
    } catch (error) {
      this.message.textContent = error.message ?? String(error);
      this.message.hidden = false;
      this.dataset.state = 'failed';
      throw error;
    }
  }

  async load() {
    const src = new URL(this.getAttribute('src'), document.baseURI);
    try {
      const named = (this.getAttribute('textures') ?? '').split(/\s+/).filter(Boolean);
      const files = [await fetched(src)];
      for (const name of named) files.push(await fetched(new URL(name, src)));
      const { missing } = await this.open(files);
      // Images the model names that were not given: looked for beside src.
      const found = [];
      for (const name of named.length ? [] : missing) {
        try {
          found.push(await fetched(new URL(name.replace(/\\/g, '/'), src)));
        } catch {}
      }
      if (found.length > 0) await this.open([...files, ...found]);
    } catch (error) {
      if (this.dataset.state !== 'failed') {
        this.message.textContent = error.message ?? String(error);
        this.message.hidden = false;
        this.dataset.state = 'failed';
      }
    }
  }
}

customElements.define('cob-viewer', CobViewerElement);
