// Which nodes of the whole scene (written with hidden objects and saved
// views) a plain conversion leaves out or keeps only as a bare node: those
// are the viewer's toggles. A node is known by the names on its path from
// the top, so that two objects of one name under different parents stay
// apart.
function hasContent(node) {
  return node.mesh !== undefined || node.camera !== undefined ||
         node.extensions?.KHR_lights_punctual !== undefined;
}

function nodePaths(gltf) {
  const nodes = gltf.nodes ?? [];
  const paths = new Array(nodes.length);
  const visit = (index, prefix) => {
    const path = `${prefix}/${nodes[index].name ?? ''}`;
    paths[index] = path;
    for (const child of nodes[index].children ?? []) visit(child, path);
  };
  for (const scene of gltf.scenes ?? []) for (const root of scene.nodes ?? []) visit(root, '');
  return paths;
}

// The indices of the nodes of `whole` whose content `shown` does not show.
export function nodesLeftOut(whole, shown) {
  const remaining = new Map();
  nodePaths(shown).forEach((path, index) => {
    if (path === undefined) return;
    if (!remaining.has(path)) remaining.set(path, []);
    remaining.get(path).push(hasContent(shown.nodes[index]));
  });
  const leftOut = new Set();
  nodePaths(whole).forEach((path, index) => {
    if (path === undefined) return;
    const shownContent = remaining.get(path)?.shift();
    if (shownContent === undefined || (!shownContent && hasContent(whole.nodes[index]))) {
      leftOut.add(index);
    }
  });
  return leftOut;
}
