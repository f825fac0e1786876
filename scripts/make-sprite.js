// Lays a folder of SVG icons out on one sheet: writes sheet.svg (every icon
// at its place, as a nested <svg>) and the sprite indexes for 1x and 2x
// (name -> x, y, width, height, pixelRatio). fetch-styles.sh then turns the
// sheet into PNGs with rsvg-convert.
//
//   node make-sprite.js SVG_FOLDER OUT_STEM
//
// writes OUT_STEM.svg, OUT_STEM.json and OUT_STEM@2x.json.
'use strict';
const fs = require('fs');
const path = require('path');

const [folder, stem] = process.argv.slice(2);
if (!folder || !stem) {
  console.error('usage: node make-sprite.js SVG_FOLDER OUT_STEM');
  process.exit(2);
}
const icons = [];
for (const file of fs.readdirSync(folder).sort()) {
  if (!file.endsWith('.svg')) continue;
  let text = fs.readFileSync(path.join(folder, file), 'utf8').replace(/<\?xml[^>]*\?>/, '').trim();
  const root = /<svg\b[^>]*>/.exec(text);
  if (!root) continue;
  const width = /\swidth="([0-9.]+)(px)?"/.exec(root[0]);
  const height = /\sheight="([0-9.]+)(px)?"/.exec(root[0]);
  if (!width || !height) continue;
  icons.push({
    name: file.slice(0, -4),
    width: Math.ceil(parseFloat(width[1])),
    height: Math.ceil(parseFloat(height[1])),
    text,
  });
}
// Shelves of up to 512 pixels, tallest icons first, one pixel apart.
icons.sort((a, b) => b.height - a.height || a.name.localeCompare(b.name));
const sheetWidth = 512;
let x = 0, y = 0, shelf = 0;
for (const icon of icons) {
  if (x + icon.width > sheetWidth) {
    x = 0;
    y += shelf + 1;
    shelf = 0;
  }
  icon.x = x;
  icon.y = y;
  x += icon.width + 1;
  shelf = Math.max(shelf, icon.height);
}
const sheetHeight = y + shelf;
// Each icon's own root element, moved to its place (its own x and y dropped).
const parts = icons.map((icon) =>
  icon.text.replace(/<svg\b[^>]*>/, (tag) => tag.replace(/\s(x|y)="[^"]*"/g, '').replace(/^<svg/, `<svg x="${icon.x}" y="${icon.y}"`)));
fs.writeFileSync(`${stem}.svg`,
  `<svg xmlns="http://www.w3.org/2000/svg" width="${sheetWidth}" height="${sheetHeight}">\n${parts.join('\n')}\n</svg>\n`);
for (const ratio of [1, 2]) {
  const index = {};
  for (const icon of icons.slice().sort((a, b) => a.name.localeCompare(b.name)))
    index[icon.name] = { x: icon.x * ratio, y: icon.y * ratio, width: icon.width * ratio, height: icon.height * ratio,
                         pixelRatio: ratio };
  fs.writeFileSync(ratio === 1 ? `${stem}.json` : `${stem}@2x.json`, JSON.stringify(index, null, 1) + '\n');
}
console.error(`make-sprite: ${icons.length} icons on a ${sheetWidth} x ${sheetHeight} sheet`);
