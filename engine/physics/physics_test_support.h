// Scene helpers shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine::physics_testing {

// No Rigidbody is added, so the floor takes part as a static collider that the simulation does not
// move. Its height is 0, so expected resting heights have no slab thickness to allow for.
inline GameObject& MakeFloor(const std::string& name = "Floor") {
    GameObject& floor = GameObject::Create(name);
    floor.AddComponent<BoxCollider>().SetSize({100.0f, 0.0f, 100.0f});
    return floor;
}

// Pass body = false for a static obstacle. With a body, the box gets a Rigidbody on its own
// object, so its collider and body share one transform.
inline GameObject& MakeBox(const std::string& name, Vector3 position, Vector3 size = Vector3::one(),
                           bool body = true) {
    GameObject& box = GameObject::Create(name);
    box.transform().SetPosition(position);
    box.AddComponent<BoxCollider>().SetSize(size);
    if (body) box.AddComponent<Rigidbody>();
    return box;
}

inline GameObject& MakeSphere(const std::string& name, Vector3 position, float radius = 0.5f,
                              bool body = true) {
    GameObject& sphere = GameObject::Create(name);
    sphere.transform().SetPosition(position);
    sphere.AddComponent<SphereCollider>().SetRadius(radius);
    if (body) sphere.AddComponent<Rigidbody>();
    return sphere;
}

// Writes "<object>.<callback>(<other object>)" for every physics callback it receives.
class Recorder : public Component {
  public:
    // The journal is borrowed and must outlive the component. Several recorders may share one
    // journal, and the lines then show the order of callbacks across objects.
    explicit Recorder(std::vector<std::string>* journal) : journal(journal) {}
    std::vector<std::string>* journal;
    // Every collision received, in order, whether Enter, Stay or Exit; trigger callbacks leave
    // only a journal line.
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(Collider& other) override { Note("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override { NoteCollision("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { NoteCollision("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { NoteCollision("CollisionExit", c); }

  private:
    void Note(const char* what, Collider& other) {
        journal->push_back(gameObject().name() + "." + what + "(" + other.gameObject().name() + ")");
    }
    // The collision is kept as well as journalled, so a test can look at contacts and impulse. A
    // collision whose other object is null is written as "?".
    void NoteCollision(const char* what, const Collision& c) {
        collisions.push_back(c);
        journal->push_back(gameObject().name() + "." + what + "(" +
                           (c.gameObject() ? c.gameObject()->name() : std::string("?")) + ")");
    }
};

// Runs of the same line collapsed into "line xN", so a journal with a stay per step reads as a table.
inline std::vector<std::string> Collapse(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < lines.size()) {
        std::size_t j = i;
        while (j < lines.size() && lines[j] == lines[i]) ++j;
        // The N is literal and not a count: {a, b, b, b, c} becomes {a, "b xN", c}. Two journals
        // that differ only in how many times a line repeats, from two times up, collapse to the
        // same result.
        out.push_back(j - i == 1 ? lines[i] : lines[i] + " xN");
        i = j;
    }
    return out;
}

}  // namespace engine::physics_testing
