// Reads symbols with zxing-cpp 3 (the zxing-wasm package), offline from the
// package's own .wasm file, and prints one JSON line per input file:
//   {"file": ..., "symbols": [{format, version, ecLevel, bytes (hex), text,
//     symbologyIdentifier, sequenceSize, sequenceIndex, sequenceId, hasECI,
//     bytesECI (hex)}, ...]}
//
//   node decode.mjs FILE...            image files (PNG, BMP, ...)
//   node decode.mjs --modules FILE...  module grids: one text row per line,
//                                      '1' or '#' dark, anything else light;
//                                      drawn at 4 pixels a module with a
//                                      quiet zone of 4 modules
//   --tsv (before the files)           instead of JSON, one line per symbol:
//                                      file number from 0, format, version,
//                                      ecLevel, bytes (hex), symbologyIdentifier,
//                                      sequenceSize, sequenceIndex, sequenceId,
//                                      hasECI (1 or 0), bytesECI (hex)
//
// zxing reports no mask; compare modules for that.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { prepareZXingModule, readBarcodes } = await import("zxing-wasm/reader");

const wasmPath = require.resolve("zxing-wasm/reader/zxing_reader.wasm");
await prepareZXingModule({
  overrides: { wasmBinary: readFileSync(wasmPath).buffer },
  fireImmediately: true,
});

const kPixelsPerModule = 4;
const kQuietModules = 4;

// A module grid as an RGBA image with a quiet zone, the shape zxing takes.
function imageOfModules(text) {
  const rows = text.split(/\r?\n/).filter((row) => row.length > 0);
  const width = Math.max(...rows.map((row) => row.length));
  const pixelsWide = (width + 2 * kQuietModules) * kPixelsPerModule;
  const pixelsHigh = (rows.length + 2 * kQuietModules) * kPixelsPerModule;
  const data = new Uint8ClampedArray(pixelsWide * pixelsHigh * 4).fill(255);
  rows.forEach((row, y) => {
    [...row].forEach((cell, x) => {
      if (cell !== "1" && cell !== "#") return;
      for (let dy = 0; dy < kPixelsPerModule; dy++) {
        for (let dx = 0; dx < kPixelsPerModule; dx++) {
          const px = (x + kQuietModules) * kPixelsPerModule + dx;
          const py = (y + kQuietModules) * kPixelsPerModule + dy;
          data.fill(0, (py * pixelsWide + px) * 4, (py * pixelsWide + px) * 4 + 3);
        }
      }
    });
  });
  return { data, width: pixelsWide, height: pixelsHigh, colorSpace: "srgb" };
}

const options = { formats: [], tryHarder: true, textMode: "Plain", maxNumberOfSymbols: 255 };

const flags = new Set();
let files = process.argv.slice(2);
while (files.length > 0 && files[0].startsWith("--")) flags.add(files.shift());
const modules = flags.has("--modules");
const tsv = flags.has("--tsv");

for (const [index, file] of files.entries()) {
  const input = modules ? imageOfModules(readFileSync(file, "utf8")) : new Uint8Array(readFileSync(file));
  const results = await readBarcodes(input, options);
  const symbols = results
    .filter((result) => result.isValid)
    .map((result) => ({
      format: result.format,
      version: result.version,
      ecLevel: result.ecLevel,
      bytes: Buffer.from(result.bytes).toString("hex"),
      text: result.text,
      symbologyIdentifier: result.symbologyIdentifier,
      sequenceSize: result.sequenceSize,
      sequenceIndex: result.sequenceIndex,
      sequenceId: result.sequenceId,
      hasECI: result.hasECI,
      bytesECI: Buffer.from(result.bytesECI).toString("hex"),
    }));
  if (!tsv) {
    process.stdout.write(JSON.stringify({ file, symbols }) + "\n");
    continue;
  }
  for (const symbol of symbols) {
    const fields = [index, symbol.format, symbol.version, symbol.ecLevel, symbol.bytes,
      symbol.symbologyIdentifier, symbol.sequenceSize, symbol.sequenceIndex, symbol.sequenceId,
      symbol.hasECI ? 1 : 0, symbol.bytesECI];
    process.stdout.write(fields.join("\t") + "\n");
  }
}
