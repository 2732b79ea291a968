// The 3D scene with the 3D library: the app's camera matrices as they are, each renderer's mesh
// (sent once by id) at its world matrix, instanced batches, lines and trails, particles as points
// and the AR marker. The app's world is left-handed; its view matrix already turns it into the
// library's camera space, so objects are placed with their world matrices unchanged and drawn from
// both sides (the turn reverses the winding of every triangle).
import * as THREE from "three";

const matrix = (values) => new THREE.Matrix4().fromArray(values);
const rgb = ([r, g, b]) => new THREE.Color(r, g, b);

function placed(object, values) {
  object.matrixAutoUpdate = false;
  object.matrix.fromArray(values);
  return object;
}

export class SceneView {
  constructor(canvas, screen) {
    this.screen = screen;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true });
    this.renderer.setPixelRatio(1);
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera();
    this.camera.matrixAutoUpdate = false;
    this.camera.matrixWorldAutoUpdate = false;
    this.scene.add(new THREE.AmbientLight(0xffffff, 0.6));
    const sun = new THREE.DirectionalLight(0xffffff, 1.6);
    sun.position.set(0.4, 1, -0.6);
    this.scene.add(sun);
    this.meshes = new Map();
    this.dynamic = new THREE.Group();
    this.scene.add(this.dynamic);
    this.pending = null;
    this.waiting = false;
  }

  receive(kind, data) {
    if (kind === "mesh") {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute("position", new THREE.Float32BufferAttribute(data.vertices, 3));
      if (data.normals.length === data.vertices.length) geometry.setAttribute("normal", new THREE.Float32BufferAttribute(data.normals, 3));
      else geometry.computeVertexNormals();
      geometry.setIndex(data.triangles);
      this.meshes.set(data.id, geometry);
      return;
    }
    // Only the newest frame is drawn, once per display refresh.
    this.pending = data;
    if (!this.waiting) {
      this.waiting = true;
      requestAnimationFrame(() => {
        this.waiting = false;
        this.draw(this.pending);
      });
    }
  }

  material(color, emission) {
    return new THREE.MeshLambertMaterial({
      color: rgb(color),
      emissive: emission ? rgb(emission) : new THREE.Color(0, 0, 0),
      transparent: color[3] < 1,
      opacity: color[3],
      side: THREE.DoubleSide,
    });
  }

  draw(frame) {
    const { width, height } = this.screen;
    this.renderer.setSize(width, height, false);
    // The meshes the app sent stay for later frames; what each frame built goes.
    for (const child of this.dynamic.children) {
      if (!child.userData.shared) child.geometry.dispose();
      if (child.isInstancedMesh) child.dispose();
      child.material.dispose();
    }
    this.dynamic.clear();
    document.body.dataset.sceneObjects = "0";
    if (!frame.camera) {
      this.renderer.clear();
      return;
    }
    this.camera.projectionMatrix.fromArray(frame.camera.projection);
    this.camera.projectionMatrixInverse.copy(this.camera.projectionMatrix).invert();
    this.camera.matrixWorldInverse.fromArray(frame.camera.view);
    this.camera.matrixWorld.copy(this.camera.matrixWorldInverse).invert();

    for (const r of frame.renderers) {
      const geometry = this.meshes.get(r.mesh);
      if (!geometry) continue;
      const mesh = placed(new THREE.Mesh(geometry, this.material(r.color, r.emission)), r.matrix);
      mesh.userData.shared = true;
      this.dynamic.add(mesh);
    }
    for (const b of frame.batches) {
      const geometry = this.meshes.get(b.mesh);
      if (!geometry) continue;
      const batch = new THREE.InstancedMesh(geometry, this.material(b.color), b.count);
      batch.instanceMatrix.array.set(b.matrices);
      batch.instanceMatrix.needsUpdate = true;
      batch.userData.shared = true;
      this.dynamic.add(batch);
    }
    for (const l of [...frame.lines, ...frame.trails]) {
      if (l.points.length < 6) continue;
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute("position", new THREE.Float32BufferAttribute(l.points, 3));
      const material = new THREE.LineBasicMaterial({ color: rgb(l.color), transparent: l.color[3] < 1, opacity: l.color[3] });
      this.dynamic.add(l.loop ? new THREE.LineLoop(geometry, material) : new THREE.Line(geometry, material));
    }
    for (const p of frame.particles) {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute("position", new THREE.Float32BufferAttribute(p.points, 3));
      const material = new THREE.PointsMaterial({ color: rgb(p.color), size: p.size, transparent: p.color[3] < 1, opacity: p.color[3] });
      this.dynamic.add(new THREE.Points(geometry, material));
    }
    for (const m of frame.markers) {
      const marker = placed(new THREE.Mesh(new THREE.PlaneGeometry(0.2, 0.2), new THREE.MeshBasicMaterial({ color: 0xffffff, side: THREE.DoubleSide })), m.matrix);
      marker.name = m.name;
      this.dynamic.add(marker);
    }
    this.dynamic.updateMatrixWorld(true);
    this.renderer.render(this.scene, this.camera);
    document.body.dataset.sceneObjects = String(this.dynamic.children.length);
  }
}
