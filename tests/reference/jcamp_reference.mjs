// Prints what the reference JCAMP-DX parser (jcampconverter) decodes from
// one file, as text for the format tests:
//   firstX F / lastX L / deltaX D / minY V|none / maxY V|none / yFactor F /
//   yUnits TEXT / points N, then N lines "X Y" (Y after YFACTOR).
// Numbers are printed so that they read back as the same doubles.
// Usage: node jcamp_reference.mjs FILE
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const text = readFileSync(process.argv[2], 'latin1');
const spectrum = convert(text, { keepRecordsRegExp: /.*/ }).flatten[0].spectra[0];
const { x, y } = spectrum.data;
const known = (v) => (v === undefined || Number.isNaN(v) ? 'none' : String(v));
const lines = [
  `firstX ${known(spectrum.firstX)}`,
  `lastX ${known(spectrum.lastX)}`,
  `deltaX ${known(spectrum.deltaX)}`,
  `minY ${known(spectrum.minY)}`,
  `maxY ${known(spectrum.maxY)}`,
  `yFactor ${known(spectrum.yFactor)}`,
  `yUnits ${spectrum.yUnits ?? ''}`,
  `points ${y.length}`,
];
for (let i = 0; i < y.length; i++) lines.push(`${x[i]} ${y[i]}`);
process.stdout.write(lines.join('\n') + '\n');
