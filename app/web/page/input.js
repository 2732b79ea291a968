// Input back to the app: pointer, touch, wheel and keys, in screen pixels with the origin at the
// bottom left, as the app's pointer positions. Events go in order, one request at a time. Typed
// text is read from a hidden text box that keeps the keyboard focus, so every way of typing (a
// Persian keyboard layout, an input method, a paste) arrives as the text it made.

export class InputSender {
  constructor(stage, screen, typing) {
    this.stage = stage;
    this.screen = screen;
    this.typing = typing;
    this.focused = false;
    this.queue = [];
    this.sending = false;
    typing.addEventListener("input", () => {
      const text = typing.value;
      typing.value = "";
      if (this.focused && text) this.send({ type: "text", text });
    });
    stage.addEventListener("pointerdown", (e) => this.pointer(e, "down"));
    stage.addEventListener("pointermove", (e) => this.pointer(e, "move"));
    stage.addEventListener("pointerup", (e) => this.pointer(e, "up"));
    stage.addEventListener("pointercancel", (e) => this.pointer(e, "cancel"));
    stage.addEventListener("wheel", (e) => this.wheel(e), { passive: false });
    window.addEventListener("keydown", (e) => this.key(e, "down"));
    window.addEventListener("keyup", (e) => this.key(e, "up"));
    stage.addEventListener("contextmenu", (e) => e.preventDefault());
  }

  at(e) {
    const box = this.stage.getBoundingClientRect();
    const s = this.screen.scale;
    return { x: (e.clientX - box.left) / s, y: this.screen.height - (e.clientY - box.top) / s };
  }

  pointer(e, phase) {
    const { x, y } = this.at(e);
    if (e.pointerType === "touch") {
      const touchPhase = { down: "begin", move: "move", up: "end", cancel: "cancel" }[phase];
      this.send({ type: "touch", phase: touchPhase, id: e.pointerId % 1000, x, y });
    } else if (phase !== "cancel") {
      if (phase === "move" && !e.buttons && this.queue.length && this.queue.at(-1).phase === "move") this.queue.pop();
      this.send({ type: "pointer", phase, x, y, button: Math.min(e.button < 0 ? 0 : e.button, 2) });
    }
    if (phase === "down") {
      this.stage.setPointerCapture(e.pointerId);
      this.typing.focus({ preventScroll: true });
    }
    e.preventDefault();
  }

  wheel(e) {
    const { x, y } = this.at(e);
    this.send({ type: "wheel", x, y, notches: -e.deltaY / 100 });
    e.preventDefault();
  }

  key(e, phase) {
    if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
    const named = ["Escape", "Backspace", "Enter", "Tab"].includes(e.key);
    // While the app's text input has the focus, characters are text (the hidden box's input).
    if (named || (!this.focused && /^[a-z0-9 ]$/.test(e.key))) this.send({ type: "key", phase, key: e.key });
    if (named) e.preventDefault();
  }

  send(event) {
    this.queue.push(event);
    if (!this.sending) this.flush();
  }

  async flush() {
    this.sending = true;
    while (this.queue.length) {
      const batch = this.queue.splice(0, this.queue.length);
      try {
        await fetch("/input", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(batch) });
      } catch (error) {
        // The app has gone; the page says so through the stream's error.
      }
    }
    this.sending = false;
  }
}
