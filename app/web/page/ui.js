// The interface as positioned HTML elements, one per element of the app's frame, in draw order.
// Labels carry their text in logical order with dir="rtl" or "ltr": the browser shapes and orders it.

function css([r, g, b, a]) {
  return `rgba(${Math.round(r * 255)}, ${Math.round(g * 255)}, ${Math.round(b * 255)}, ${a})`;
}

// A filled image shows only its filled part.
function fillMask(fill) {
  const [method, amount] = fill;
  const percent = Math.max(0, Math.min(1, amount)) * 100;
  if (method === 0) return `linear-gradient(to right, #000 ${percent}%, transparent ${percent}%)`;
  if (method === 1) return `linear-gradient(to top, #000 ${percent}%, transparent ${percent}%)`;
  const degrees = { 2: 90, 3: 180, 4: 360 }[method] * amount;
  return `conic-gradient(#000 ${degrees}deg, transparent ${degrees}deg)`;
}

export class InterfaceView {
  constructor(root) {
    this.root = root;
    this.nodes = new Map();
  }

  render(frame) {
    const height = frame.screen[1];
    const seen = new Set();
    frame.elements.forEach((e, index) => {
      seen.add(e.id);
      let node = this.nodes.get(e.id);
      if (!node || node.dataset.kind !== e.kind) {
        if (node) node.remove();
        node = document.createElement("div");
        node.dataset.kind = e.kind;
        node.dataset.id = String(e.id);
        if (e.kind === "text") node.append(document.createElement("span"));
        this.nodes.set(e.id, node);
      }
      this.place(node, e, height);
      node.style.zIndex = String(index);
      // Keep the DOM in draw order too, so a reader of the page walks it as drawn.
      if (this.root.children[index] !== node) this.root.insertBefore(node, this.root.children[index] || null);
    });
    for (const [id, node] of this.nodes) {
      if (seen.has(id)) continue;
      node.remove();
      this.nodes.delete(id);
    }
  }

  place(node, e, height) {
    const [cx, cy, w, h] = e.rect;
    const left = cx - w / 2;
    const top = height - cy - h / 2;
    const s = node.style;
    node.className = `el ${e.kind}`;
    node.dataset.name = e.name;
    node.dataset.hit = String(e.hit);
    s.left = `${left}px`;
    s.top = `${top}px`;
    s.width = `${w}px`;
    s.height = `${h}px`;
    s.transform = e.rot ? `rotate(${-e.rot}deg)` : "";
    s.opacity = String(e.alpha);
    // The clip rectangle, in the element's own box (screen y runs down here).
    const [x0, y0, x1, y1] = e.clip;
    const inset = [height - y1 - top, left + w - x1, top + h - (height - y0), x0 - left].map((v) => Math.max(0, v));
    s.clipPath = inset.some((v) => v > 0) ? `inset(${inset.map((v) => `${v}px`).join(" ")})` : "";
    if (e.control) {
      node.dataset.control = String(e.control.id);
      node.dataset.controlName = e.control.name;
      node.dataset.interactable = String(e.control.interactable);
    } else {
      delete node.dataset.control;
      delete node.dataset.controlName;
      delete node.dataset.interactable;
    }
    if (e.kind === "text") {
      const span = node.firstChild;
      if (span.textContent !== e.text) span.textContent = e.text;
      node.dir = e.dir;
      s.color = css(e.color);
      s.fontSize = `${e.size}px`;
      const [horizontal, vertical] = e.align;
      // The app's left and right are the screen's, whatever the paragraph direction.
      span.style.textAlign = horizontal === 0 ? "left" : horizontal === 1 ? "right" : "center";
      s.alignItems = vertical === 0 ? "flex-start" : vertical === 1 ? "flex-end" : "center";
      return;
    }
    s.backgroundColor = css(e.color);
    node.dataset.sprite = e.sprite || e.texture || "";
    const mask = e.fill ? fillMask(e.fill) : "";
    s.maskImage = mask;
    s.webkitMaskImage = mask;
  }
}
