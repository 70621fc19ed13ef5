import { readFile } from "node:fs/promises";

/**
 * Counts the words of a file.
 * @param {string} path
 */
export async function countWords(path) {
  const text = await readFile(path, "utf8");
  const words = text.split(/\s+/).filter(Boolean);
  return { path, count: words.length, html: `<b>${words.length}</b>` };
}

class Counter extends EventTarget {
  #value = 0;
  increment() { this.#value += 1; return this.#value; }
}

console.log(new Counter().increment(), null, undefined, true);
