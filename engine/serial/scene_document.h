// Scene and template documents: a tree of objects and their components described as JSON, built into a
// scene, instantiated under a parent, or loaded as a scene by name.
//
// The format:
//
//   {
//     "objects": [                                  the root objects, in order (a template has exactly one)
//       {
//         "id": "door",                             optional, unique in the document; references use it
//         "name": "Door",                           default: the id, else "GameObject"
//         "tag": "Drop Zone",                       default "Untagged"
//         "layer": 8,                               0-31 or a layer name ("Locked"); default 0
//         "active": true,                           its own active flag; default true
//         "transform": {                            local pose; each member optional
//           "position": [0, 1.5, 0],
//           "rotation": [0, 90, 0],                 Euler angles in degrees
//           "scale": [1, 1, 1]
//         },
//         "components": [
//           {"type": "Cooldown",                    a registered component type
//            "enabled": true,                       default true
//            "fields": {                            any of the fields the type's Describe lists
//              "duration": 2.5,
//              "target": "lamp",                    an object by id
//              "next": {"object": "lamp", "type": "Cooldown", "index": 1},   a component
//              "quest": "quests/Quest1",            a data asset by path
//              "onDone": [{"target": {"object": "hud", "type": "Hud"}, "operation": "Show", "argument": 3}]
//            }}
//         ],
//         "children": [ ...objects like this one... ]
//       },
//       {                                           an instance of a template document
//         "template": "templates/Dialog",
//         "id": "dialog",                           ids inside it are reached as "dialog/<id>"
//         "name": "Popup_Message",                  and tag, layer, active, transform: as above, on its root
//         "components": [ ... ],                    added to its root
//         "overrides": {                            by path of names in the template ("." is its root)
//           "Content/Title": {"name": "Heading", "active": false, "Text": {"text": "..."}, "Image[1]": {...}}
//         },
//         "children": [ ... ]                       added under its root, after the template's own
//       }
//     ],
//     "defaults": {"layer": "UI", "tag": "Lab"}     for every object of this document, and of the
//   }                                               templates it places, that sets neither itself
//
// Ids are scoped: each document and each template instance has its own, so two instances of one template
// never clash and a template's references point into its own instance. A template's own defaults win
// over those of the document placing it. A template that places itself, directly or through others, is
// an error naming the chain ("scenes/Lab -> templates/A -> templates/B -> templates/A").
//
// Value forms: json_model.h (scalars, lists, nested models), engine_codecs.h (vectors, rotations,
// colours, curves), document_context.h (references), binding.h (scene events).
//
// Rules it keeps:
// - Every member name is checked: an unknown type, member, field, id, operation or asset is an error, as is
//   a value of the wrong shape. A DocumentError names the document, the object (its id, or the path of
//   names when it has none) and the field ("Cooldown.onDone[0].operation"). Inside an instance, the
//   object is named from the instance ("dialog/title") and the document is the template that holds the
//   fault; a fault in an override names the placing document and "overrides.<path>.<Type>.<field>".
// - Loading is two passes over a document that was first checked whole: create every object and
//   component, then set the fields and bindings (so references can point forwards); then the roots are
//   activated and creation and enable run as for any new objects. Nothing runs on a component before its
//   fields are set.
// - A document that fails leaves nothing behind: whatever was built is destroyed at once, before any
//   callback ran on it. A scene loaded by name is checked before the current scene is replaced, so a faulty
//   scene document leaves the current scene as it was.
// - Templates are built afresh from their document on every Instantiate; data assets they name are shared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/document_error.h"
#include "engine/serial/json_model.h"

namespace engine {

class SceneDocument {
  public:
    // Checks everything that can be known before building: shape, types, fields and their values, ids,
    // operations and assets (assets are loaded). Throws DocumentError.
    static void Check(const Json& document, std::string_view name);

    // Builds the document's roots at the root of `scene` and returns them. Throws DocumentError.
    static std::vector<GameObject*> Build(const Json& document, std::string_view name, Scene& scene);

    // Builds a one-root document under `parent` (null: at the root of the active scene).
    static GameObject& Instantiate(const Json& document, std::string_view name, Transform* parent = nullptr);

    // A checked builder for SceneManager::LoadScene(name, builder) (downloaded content). Throws
    // DocumentError when the document is faulty, before any scene is touched.
    static SceneBuilder MakeBuilder(Json document, std::string name);

    // Lets SceneManager::LoadScene(name) find "scenes/<name>" in the asset folders when no builder was
    // registered for the name. A faulty document is logged and the load refused.
    static void InstallSceneResolver();
};

class Templates {
  public:
    // The template at `path` (loaded once, see AssetDatabase), instantiated under `parent`.
    static GameObject& Instantiate(std::string_view path, Transform* parent = nullptr);
};

}  // namespace engine
