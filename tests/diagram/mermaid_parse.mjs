// Parses every ```mermaid block of the Markdown files given with the mermaid package, over a
// jsdom window (mermaid wants a DOM even to parse). Prints "N passed, N failed".
import { readFileSync } from 'node:fs';
import { JSDOM } from 'jsdom';

const dom = new JSDOM('<!DOCTYPE html><body></body>');
globalThis.window = dom.window;
globalThis.document = dom.window.document;
const { default: mermaid } = await import('mermaid');
mermaid.initialize({ startOnLoad: false });

let passed = 0;
let failed = 0;
for (const file of process.argv.slice(2)) {
  const text = readFileSync(file, 'utf8');
  for (const block of text.matchAll(/```mermaid\n([\s\S]*?)```/g)) {
    try {
      await mermaid.parse(block[1]);
      passed++;
    } catch (error) {
      failed++;
      console.log(`${file}: ${error.message}\n${block[1]}`);
    }
  }
}
if (passed + failed === 0) {
  console.log('no mermaid block found');
  process.exit(1);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
