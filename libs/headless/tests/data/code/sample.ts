import type { Readable } from "node:stream";

export enum Mode { Light = "LIGHT", Dark = "DARK" }

interface Theme {
  readonly name: string;
  mode: Mode;
  colors?: Record<string, string>;
}

/** The first theme of a mode. */
export function firstOf<T extends Theme>(themes: T[], mode: Mode): T | undefined {
  return themes.find((t) => t.mode === mode);
}

const count: number = 45;
let stream: Readable | null = null;
console.log(firstOf([], Mode.Dark), count, stream);
