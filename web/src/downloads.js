// The download buttons: each asks the module for the bytes cobtool would
// write and saves them under the model's name.
import { element } from './dom.js';

const kZip = [0x50, 0x4b, 0x03, 0x04];

export const kDownloads = [
  { label: '.glb', format: 'glb', options: {}, name: (base) => `${base}.glb` },
  // A .gltf with images comes as a zip of it and them.
  { label: '.gltf (zip with images)', format: 'gltf', options: {},
    name: (base, bytes) => (kZip.every((byte, i) => bytes[i] === byte) ? `${base}.zip` : `${base}.gltf`) },
  { label: '.cob binary', format: 'cob', options: { binary: true }, name: (base) => `${base}.cob` },
  { label: '.cob ASCII', format: 'cob', options: { ascii: true }, name: (base) => `${base}_ascii.cob` },
  { label: '.scn binary', format: 'scn', options: { binary: true }, name: (base) => `${base}.scn` },
  { label: '.scn ASCII', format: 'scn', options: { ascii: true }, name: (base) => `${base}_ascii.scn` },
];

function save(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Fills `container` with the buttons; `convert(format, options)` gives the
// bytes, `baseName()` the name to save them under, `report(error)` says
// what went wrong.
export function showDownloads(container, { convert, baseName, report }) {
  container.replaceChildren(...kDownloads.map((download) => {
    const button = element('button', { type: 'button', 'data-format': download.format,
                                       'data-name': download.label }, download.label);
    button.addEventListener('click', async () => {
      button.disabled = true;
      try {
        const bytes = await convert(download.format, download.options);
        save(bytes, download.name(baseName(), bytes));
      } catch (error) {
        report(error);
      } finally {
        button.disabled = false;
      }
    });
    return button;
  }));
}
