// Prints what the reference JCAMP-DX parser decodes from one file, as text:
//   first line: "points N"
//   then one line a point: "X Y" (Y after YFACTOR, full precision)
// Usage: node jcamp_reference.mjs FILE
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const text = readFileSync(process.argv[2], 'latin1');
const spectrum = convert(text, { keepRecordsRegExp: /.*/ }).flatten[0].spectra[0];
const { x, y } = spectrum.data;
const lines = [`points ${y.length}`];
for (let i = 0; i < y.length; i++) lines.push(`${x[i]} ${y[i]}`);
process.stdout.write(lines.join('\n') + '\n');
