// The JSON document inside a binary glTF (.glb): its first chunk.
const kMagic = 0x46546c67; // "glTF"
const kJsonChunk = 0x4e4f534a; // "JSON"

export function glbJson(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.byteLength < 20 || view.getUint32(0, true) !== kMagic ||
      view.getUint32(16, true) !== kJsonChunk) {
    throw new Error('not a binary glTF file');
  }
  const length = view.getUint32(12, true);
  return JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + length)));
}
