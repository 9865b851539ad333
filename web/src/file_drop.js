// Files dropped on an element or chosen with the page's file and folder
// pickers, folders walked, handed on as one array of File.
function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function filesOfEntry(entry) {
  if (entry.isFile) return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
  const reader = entry.createReader();
  const files = [];
  // A folder gives its entries a batch at a time, then an empty batch.
  for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader)) {
    for (const child of batch) files.push(...await filesOfEntry(child));
  }
  return files;
}

async function droppedFiles(transfer) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 0) return [...transfer.files];
  const files = [];
  for (const entry of entries) files.push(...await filesOfEntry(entry));
  return files;
}

// Calls `onFiles(files)` for each drop on `zone` and each choice in `inputs`.
export function acceptFiles(zone, inputs, onFiles) {
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', async (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    onFiles(await droppedFiles(event.dataTransfer));
  });
  for (const input of inputs) {
    input.addEventListener('change', () => {
      const files = [...input.files];
      input.value = '';
      if (files.length > 0) onFiles(files);
    });
  }
}
