// The page: connects to the app's frame stream, draws each frame, and sends input back.
import { InterfaceView } from "/ui.js";
import { InputSender } from "/input.js";

const stage = document.getElementById("stage");
const status = document.getElementById("status");
const view = new InterfaceView(document.getElementById("ui"));
const screen = { width: 1080, height: 1920, scale: 1 };

// The app's portrait screen, as large as the window allows.
function fit() {
  screen.scale = Math.min(window.innerWidth / screen.width, window.innerHeight / screen.height);
  stage.style.width = `${screen.width}px`;
  stage.style.height = `${screen.height}px`;
  stage.style.transform = `scale(${screen.scale})`;
  stage.style.left = `${(window.innerWidth - screen.width * screen.scale) / 2}px`;
}
window.addEventListener("resize", fit);
fit();

const typing = document.getElementById("typing");
const input = new InputSender(stage, screen, typing);
let scene = null;

const events = new EventSource("/events");
events.addEventListener("open", () => { status.textContent = ""; });
events.addEventListener("error", () => { status.textContent = "اتصال به برنامه قطع شد"; });
events.addEventListener("ui", (message) => {
  const frame = JSON.parse(message.data);
  if (frame.screen[0] !== screen.width || frame.screen[1] !== screen.height) {
    [screen.width, screen.height] = frame.screen;
    fit();
  }
  view.render(frame);
  input.focused = frame.focus !== null && frame.focus.input;
  document.body.dataset.frames = String(Number(document.body.dataset.frames || 0) + 1);
});
// The 3D part loads its library only when the app shows a 3D scene.
for (const name of ["scene", "mesh"]) {
  events.addEventListener(name, async (message) => {
    if (!scene) {
      const { SceneView } = await import("/scene.js");
      scene = scene || new SceneView(document.getElementById("scene"), screen);
    }
    scene.receive(name, JSON.parse(message.data));
  });
}
typing.focus({ preventScroll: true });
