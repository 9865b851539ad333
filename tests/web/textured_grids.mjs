// Writes a model for the page's checks and benchmark: two grids of
// side x side quads side by side (ASCII .cob), each with its material and
// its texture image (a checkerboard PNG of its colour) beside it.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { crc32, deflateSync } from 'node:zlib';

function chunk(type, version, id, parent, body) {
  return `${type} V0.${String(version).padStart(2, '0')} Id ${id} Parent ${parent} Size ${String(body.length + 1).padStart(8, '0')}\n${body}`;
}

function grid(name, side, x0) {
  const points = [];
  const uvs = [];
  for (let j = 0; j <= side; ++j) {
    for (let i = 0; i <= side; ++i) {
      points.push(`${x0 + i / side} ${j / side} 0`);
      uvs.push(`${i / side} ${j / side}`);
    }
  }
  const faces = [];
  for (let j = 0; j < side; ++j) {
    for (let i = 0; i < side; ++i) {
      const corner = j * (side + 1) + i;
      const corners = [corner, corner + 1, corner + side + 2, corner + side + 1];
      faces.push(`Face verts 4 flags 0 mat 0\n${corners.map((c) => `<${c},${c}>`).join(' ')}`);
    }
  }
  return `Name ${name}\ncenter 0 0 0\nx axis 1 0 0\ny axis 0 1 0\nz axis 0 0 1\n` +
         'Transform\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n' +
         `World Vertices ${points.length}\n${points.join('\n')}\n` +
         `Texture Vertices ${uvs.length}\n${uvs.join('\n')}\n` +
         `Faces ${faces.length}\n${faces.join('\n')}\n`;
}

function material(texture) {
  return 'mat# 0\nshader: phong  facet: auto30\nrgb 1,1,1\nalpha 1  ka 0.1  ks 0.5  exp 0  ior 1\n' +
         `texture: ${texture}\noffset 0,0  repeats 1,1  flags 2\n`;
}

// A size x size checkerboard of `colour` ([r, g, b]) and white, as PNG.
export function checkerboardPng(colour, size = 64) {
  const rows = [];
  for (let y = 0; y < size; ++y) {
    const row = [0];
    for (let x = 0; x < size; ++x) row.push(...((x >> 3) + (y >> 3)) % 2 ? colour : [255, 255, 255]);
    rows.push(...row);
  }
  const part = (type, data) => {
    const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(typed));
    return Buffer.concat([length, typed, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), part('IHDR', header),
                        part('IDAT', deflateSync(Buffer.from(rows))), part('IEND', Buffer.alloc(0))]);
}

// Writes grids.cob, red.png and blue.png into `folder`; their paths.
export function writeTexturedGrids(folder, side) {
  const model = join(folder, 'grids.cob');
  writeFileSync(model, 'Caligari V00.01ALH             \n' +
    chunk('PolH', 4, 1, 0, grid('Red', side, 0)) + chunk('Mat1', 5, 2, 1, material('red.png')) +
    chunk('PolH', 4, 3, 0, grid('Blue', side, 1.1)) + chunk('Mat1', 5, 4, 3, material('blue.png')) +
    'END  V1.00 Id 0 Parent 0 Size 00000001\n');
  const red = join(folder, 'red.png');
  const blue = join(folder, 'blue.png');
  writeFileSync(red, checkerboardPng([220, 40, 30]));
  writeFileSync(blue, checkerboardPng([30, 60, 220]));
  return { model, images: [red, blue] };
}
