// Reads a PMTiles archive with the format authors' own reader (the npm
// package pmtiles, fetched by scripts/fetch-pmtiles-reader.sh) and prints
// what it finds, for the tests to compare with our reader and the source:
//   header <minZoom> <maxZoom> <addressed> <entries> <contents>
//   tile <z> <x> <y> [<length> <fnv1a32>]
// one "tile" line per address its directories list (run lengths expanded),
// with the decompressed tile's length and hash for every `every`-th address
// (fetched through getZxy, as a map client would).
// Usage: node pmtiles-list.mjs READER_DIR ARCHIVE EVERY
import { openSync, readSync, closeSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [readerDir, archive, everyText] = process.argv.slice(2);
const every = Number(everyText) || 1;
const pm = await import(pathToFileURL(`${readerDir}/node_modules/pmtiles/dist/index.js`).href);

class LocalSource {
  constructor(path) { this.path = path; this.fd = openSync(path, "r"); }
  getKey() { return this.path; }
  async getBytes(offset, length) {
    const buf = Buffer.alloc(length);
    let done = 0;
    while (done < length) {
      const n = readSync(this.fd, buf, done, length - done, offset + done);
      if (n <= 0) throw new Error(`short read at ${offset + done}`);
      done += n;
    }
    return { data: buf.buffer.slice(buf.byteOffset, buf.byteOffset + length) };
  }
  close() { closeSync(this.fd); }
}

function fnv1a32(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
  return h.toString(16).padStart(8, "0");
}

const source = new LocalSource(archive);
const p = new pm.PMTiles(source);
const h = await p.getHeader();
const out = [`header ${h.minZoom} ${h.maxZoom} ${h.numAddressedTiles} ${h.numTileEntries} ${h.numTileContents}`];
const ids = [];
async function walk(offset, length, depth) {
  if (depth > 3) throw new Error("directories nest too deep");
  const dir = await p.cache.getDirectory(source, offset, length, h);
  for (const e of dir) {
    if (e.runLength === 0) await walk(h.leafDirectoryOffset + e.offset, e.length, depth + 1);
    else for (let k = 0; k < e.runLength; k++) ids.push(e.tileId + k);
  }
}
await walk(h.rootDirectoryOffset, h.rootDirectoryLength, 0);
for (let i = 0; i < ids.length; i++) {
  const [z, x, y] = pm.tileIdToZxy(ids[i]);
  let line = `tile ${z} ${x} ${y}`;
  if (i % every === 0 || i === ids.length - 1) {
    const t = await p.getZxy(z, x, y);
    const bytes = new Uint8Array(t.data);
    line += ` ${bytes.length} ${fnv1a32(bytes)}`;
  }
  out.push(line);
}
source.close();
process.stdout.write(out.join("\n") + "\n");
