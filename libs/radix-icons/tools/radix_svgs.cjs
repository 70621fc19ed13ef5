// node radix_svgs.cjs <@radix-ui/react-icons folder> <output folder>
//
// The radix icon package ships its icons as components only. This writes
// each as the SVG document it renders, "<name>.svg" under the manifest's
// name, by running the package's CommonJS build against a stand-in for the
// two component functions it calls (forwardRef and createElement), with
// the default colour "currentColor". Attribute names are turned from their
// component form (fillRule) into SVG form (fill-rule), viewBox kept. Reruns give the same
// bytes.
"use strict";
const fs = require("fs");
const path = require("path");

const [packageDir, outDir] = process.argv.slice(2);
const code = fs.readFileSync(path.join(packageDir, "dist/react-icons.cjs.development.js"), "utf8");
const manifest = JSON.parse(fs.readFileSync(path.join(packageDir, "manifest.json"), "utf8")).icons[":15"];

const element = (tag, props, ...children) => ({ tag, props: props || {}, children: children.flat() });
const stand_in = { forwardRef: (render) => ({ render }), createElement: element };
const module_ = { exports: {} };
new Function("require", "exports", "module", code)(
  (name) => {
    if (name === "react") return stand_in;
    throw new Error("unexpected require of " + name);
  },
  module_.exports,
  module_);

// SVG keeps a few attribute names in camel case; the rest are hyphenated.
const camel_case = new Set(["viewBox", "preserveAspectRatio", "gradientTransform", "gradientUnits", "patternUnits"]);
const attribute = (key) => (camel_case.has(key) ? key : key.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase()));
const escape = (text) => String(text).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");

function serialise(node) {
  const attributes = Object.entries(node.props)
    .filter(([key, value]) => key !== "ref" && key !== "children" && value !== undefined)
    .map(([key, value]) => ` ${attribute(key)}="${escape(value)}"`)
    .join("");
  if (node.children.length === 0) return `<${node.tag}${attributes}/>`;
  return `<${node.tag}${attributes}>${node.children.map(serialise).join("")}</${node.tag}>`;
}

const normal = (name) => name.replace(/-/g, "").toLowerCase();
const components = new Map();
for (const [exported, value] of Object.entries(module_.exports)) {
  if (!exported.endsWith("Icon") || !value || typeof value.render !== "function") continue;
  components.set(normal(exported.slice(0, -4)), value);
}

fs.mkdirSync(outDir, { recursive: true });
let written = 0;
for (const name of Object.keys(manifest)) {
  const component = components.get(normal(name));
  if (!component) throw new Error("no component for the icon " + name);
  const svg = serialise(component.render({}, null));
  const file = path.join(outDir, name + ".svg");
  const text = svg + "\n";
  if (!fs.existsSync(file) || fs.readFileSync(file, "utf8") !== text) fs.writeFileSync(file, text);
  written += 1;
}
fs.writeFileSync(path.join(outDir, ".stamp"), String(written) + "\n");
