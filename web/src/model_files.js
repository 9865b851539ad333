// Sorting what was given: the model among the files (.cob, .scn, .gltf,
// .glb), and the name downloads take from it.
const kModel = /\.(cob|scn|gltf|glb)$/i;

export const isModel = (file) => kModel.test(file.name);

// The file name without its folder and extension, for what is saved from it.
export const baseName = (name) => name.replace(/^.*[\\/]/, '').replace(/\.[^.]*$/, '') || 'model';

// What the page works on after `added` came: a new model starts afresh with
// the files that came with it; images alone join the files so far (a file
// of a name given before replaces that one).
export function addFiles(previous, added) {
  if (added.some(isModel)) return added;
  return [...previous.filter((file) => !added.some((other) => other.name === file.name)), ...added];
}
