// The browser session: the school edition's sign-in, the sample experiment and its quest, done by
// taps and typing in headless Chromium on the page the app serves, as a student would; then the
// consumer edition's first scene. What the page shows is checked through its DOM (texts, their
// direction, positions), never by comparing pixels; screenshots go to the folder given.
//
//   LAB_WEB_MODULES=build/web/node_modules node app/web/browser_session.mjs SCHOOL_URL CONSUMER_URL SHOTS
//
// Exits 0 when every step passed; otherwise names the failed step.
import { createRequire } from "node:module";
import path from "node:path";

// The browser driver lives with the page's other modules (scripts/install-deps), not beside this file.
const puppeteer = createRequire(path.join(path.resolve(process.env.LAB_WEB_MODULES), "lab.js"))("puppeteer-core");

const [schoolUrl, consumerUrl, shots] = process.argv.slice(2);
const STEP_TIMEOUT = 20000;

function fail(message) {
  console.error(`browser session: ${message}`);
  process.exitCode = 1;
  throw new Error(message);
}

// Where to tap the label whose text is `text` (the top-most one), else the element or widget named
// `text` (its bottom-most part: the widget's own picture): its centre, once what takes the pointer
// there is that element or a part of its widget, as the terminal's tap waits for a popup to go.
async function tapPoint(page, text) {
  return page.evaluate((wanted) => {
    const all = [...document.querySelectorAll("#ui .el")];
    const labels = all.filter((n) => n.dataset.kind === "text" && n.textContent.trim() === wanted);
    const named = all.filter((n) => n.dataset.name === wanted || n.dataset.controlName === wanted);
    const node = labels.at(-1) || named[0];
    if (!node) return null;
    const box = node.getBoundingClientRect();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    const inside = (n) => {
      const b = n.getBoundingClientRect();
      return x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
    };
    const top = all.filter((n) => n.dataset.hit === "true" && inside(n)).at(-1);
    const same = !top || top === node || (top.dataset.control && top.dataset.control === node.dataset.control);
    return same && node.dataset.interactable !== "false" ? { x, y } : null;
  }, text);
}

// What the page shows, for a failure's report.
async function report(page) {
  await page.screenshot({ path: path.join(shots, "failed.png") });
  const shown = await page.evaluate(() =>
    [...document.querySelectorAll("#ui .el")].map((n) =>
      `${n.dataset.name} ${n.dataset.kind}${n.dataset.control ? ` control ${n.dataset.controlName}` : ""} "${n.textContent}"`),
  );
  console.error(`the page shows:\n  ${shown.join("\n  ")}`);
}

async function waitFor(page, text) {
  try {
    await page.waitForFunction(
      (wanted) => [...document.querySelectorAll("#ui .text")].some((n) => n.textContent.includes(wanted)),
      { timeout: STEP_TIMEOUT },
      text,
    );
  } catch {
    await report(page);
    fail(`"${text}" was not seen`);
  }
  console.log(`seen "${text}"`);
}

// A tap on the label or element: the page's pointer events, not a shortcut into the app.
async function tap(page, text) {
  const deadline = Date.now() + STEP_TIMEOUT;
  // A person taps what stands still: a panel sliding in is tapped once it is in place.
  let at = null;
  let before = null;
  while (Date.now() < deadline) {
    at = await tapPoint(page, text);
    if (at && before && at.x === before.x && at.y === before.y) break;
    before = at;
    at = null;
    await new Promise((r) => setTimeout(r, 150));
  }
  if (!at) {
    await report(page);
    fail(`nothing shows "${text}" where a tap reaches it`);
  }
  const frames = await page.evaluate(() => Number(document.body.dataset.frames || 0));
  await page.mouse.click(at.x, at.y);
  // The next frame shows what the tap did, so the next step sees it.
  await page.waitForFunction((n) => Number(document.body.dataset.frames || 0) > n, { timeout: STEP_TIMEOUT }, frames).catch(() => {});
  console.log(`tapped "${text}"`);
}

async function typeInto(page, name, text) {
  await tap(page, name);
  await page.keyboard.type(text, { delay: 20 });
  console.log(`typed into ${name}`);
}

async function shot(page, name) {
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
  console.log(`screenshot ${name}.png`);
}

// Every label is sent in logical order and ordered by the browser: no Arabic presentation forms
// (what the app's own display conversion makes for the terminal) may reach the page.
async function checkNoDisplayForms(page) {
  const shaped = await page.evaluate(() =>
    [...document.querySelectorAll("#ui .text")]
      .map((n) => n.textContent)
      .filter((t) => /[\uFB50-\uFDFF\uFE70-\uFEFF]/.test(t)),
  );
  if (shaped.length) fail(`labels arrived in display form: ${shaped.join(" | ")}`);
}

// Persian with digits, a Latin word and a minus sign, drawn by the page's own label code: the words
// run right to left, the Latin word and the numbers left to right (a number after a Latin word
// joins its run, as the bidirectional algorithm says), the minus beside its number.
async function checkBidi(page) {
  const result = await page.evaluate(async () => {
    const { InterfaceView } = await import("/ui.js");
    const root = document.createElement("div");
    root.style.cssText = "position:absolute;left:0;top:0;width:1080px;height:400px";
    document.getElementById("stage").append(root);
    const logical = "دمای -۱۲ درجه در Lab ۳";
    new InterfaceView(root).render({
      screen: [1080, 400],
      focus: null,
      elements: [{ id: 1, name: "Probe", kind: "text", rect: [540, 200, 1000, 100], rot: 0, color: [0, 0, 0, 1], alpha: 1,
        clip: [0, 0, 1080, 400], text: logical, dir: "rtl", size: 40, align: [1, 0.5] }],
    });
    const node = root.querySelector(".text span").firstChild;
    const x = (index) => {
      const range = document.createRange();
      range.setStart(node, index);
      range.setEnd(node, index + 1);
      const box = range.getBoundingClientRect();
      return box.x + box.width / 2;
    };
    const at = (part, offset = 0) => x(logical.indexOf(part) + offset);
    const out = {
      dir: getComputedStyle(root.querySelector(".text")).direction,
      text: node.textContent === logical,
      wordsRightToLeft: at("دمای") > at("۱۲") && at("۱۲") > at("درجه") && at("درجه") > at("در L") && at("در L") > at("Lab"),
      latinLeftToRight: at("Lab", 0) < at("Lab", 1) && at("Lab", 1) < at("Lab", 2) && at("Lab", 2) < at("۳"),
      numberLeftToRight: at("۱۲", 0) < at("۱۲", 1),
      minusBesideNumber: Math.abs(at("-") - at("۱۲", 0)) < 60 || Math.abs(at("-") - at("۱۲", 1)) < 60,
    };
    root.remove();
    return out;
  });
  for (const [check, ok] of Object.entries(result)) if (ok !== true && ok !== "rtl") fail(`bidi: ${check} failed`);
  console.log("bidi: Persian, digits, a Latin word and a minus sign are in order");
}

async function open(browser, url) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  await page.setViewport({ width: 540, height: 960 });
  await page.goto(url);
  await page.waitForFunction(() => Number(document.body.dataset.frames || 0) > 0, { timeout: STEP_TIMEOUT });
  return page;
}

async function schoolSession(browser) {
  const page = await open(browser, schoolUrl);
  await waitFor(page, "آزمایشگاه در جیب شما");
  await shot(page, "school-first-scene");
  await tap(page, "بعدی");
  await tap(page, "بعدی");
  await tap(page, "ورود");
  await tap(page, "WithSchool");
  await tap(page, "ادامه");
  await typeInto(page, "NumberField", "۰۹۱۲۱۱۱۱۱۱۱");
  await shot(page, "sign-in-persian-digits");
  await tap(page, "دریافت کد");
  await waitFor(page, "تأیید شماره موبایل");
  await typeInto(page, "Digit0", "12345");
  await tap(page, "تأیید");
  await waitFor(page, "اطلاعات شما را درست وارد کرده‌ایم؟");
  await tap(page, "اطلاعات درست است");
  await waitFor(page, "همه");
  await tap(page, "فیزیک");
  await waitFor(page, "آزمایش نمونه");
  await shot(page, "menu-list");
  await tap(page, "آزمایش نمونه");
  await waitFor(page, "مگابایت");
  await shot(page, "popup-over-menu");
  await tap(page, "دانلود");
  await waitFor(page, "شروع آزمایش");
  await tap(page, "شروع آزمایش");
  await waitFor(page, "اطلاعات آزمایش");
  await tap(page, "شروع");
  await waitFor(page, "وزن کردن");
  await page.waitForFunction(() => Number(document.body.dataset.sceneObjects || 0) > 0, { timeout: STEP_TIMEOUT })
    .catch(() => fail("the sample experiment drew nothing in 3D"));
  await shot(page, "sample-experiment-3d");
  await tap(page, "وزن کردن");
  await waitFor(page, "«اندازه‌گیری حجم» را بزن");
  await tap(page, "اندازه‌گیری حجم");
  await waitFor(page, "«محاسبه‌ی چگالی» را بزن");
  await tap(page, "محاسبه‌ی چگالی");
  await waitFor(page, "مأموریت در حالت سه بعدی انجام شد");
  await shot(page, "mission-complete");
  await checkNoDisplayForms(page);
  await checkBidi(page);
  await page.close();
}

async function consumerFirstScene(browser) {
  const page = await open(browser, consumerUrl);
  await page.waitForFunction(() => document.querySelectorAll("#ui .text").length > 0, { timeout: STEP_TIMEOUT });
  await shot(page, "consumer-first-scene");
  await checkNoDisplayForms(page);
  await page.close();
}

const browser = await puppeteer.launch({
  executablePath: process.env.LAB_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
});
try {
  await schoolSession(browser);
  await consumerFirstScene(browser);
  console.log("browser session: every step passed");
} catch (error) {
  if (!process.exitCode) console.error(`browser session: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
}
