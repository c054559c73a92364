#!/usr/bin/env python3
# Writes assets/scenes/playground.json: every reusable behaviour on a labelled pad of its own, in a
# grid that fits one portrait screen. Run it after adding a behaviour; the test runner_playground
# checks that none is missing.
import json
import os
assets = [
 {"id": "floorMesh", "type": "Mesh", "fields": {"shape": "Box", "size": [22, 0.2, 42]}},
 {"id": "padMesh", "type": "Mesh", "fields": {"shape": "Box", "size": [4.4, 0.1, 4.4]}},
 {"id": "crateMesh", "type": "Mesh", "fields": {"shape": "RoundedBox", "size": [1.2, 1.2, 1.2], "radius": 0.15}},
 {"id": "postMesh", "type": "Mesh", "fields": {"shape": "Cylinder", "radius": 0.25, "height": 1.6}},
 {"id": "ballMesh", "type": "Mesh", "fields": {"shape": "Sphere", "radius": 0.4}},
 {"id": "arrowMesh", "type": "Mesh", "fields": {"shape": "Cone", "radius": 0.35, "height": 1}},
 {"id": "stripes", "type": "Texture", "fields": {"kind": "Palette", "colors": ["#3d8bff", "#ffffff", "#3d8bff", "#ffffff"]}},
 {"id": "grass", "type": "Material", "fields": {"color": [0.55, 0.78, 0.5]}},
 {"id": "pad", "type": "Material", "fields": {"color": [0.27, 0.33, 0.45]}},
 {"id": "red", "type": "Material", "fields": {"color": [0.93, 0.3, 0.25]}},
 {"id": "blue", "type": "Material", "fields": {"color": [0.25, 0.55, 0.95]}},
 {"id": "yellow", "type": "Material", "fields": {"color": [0.98, 0.8, 0.2]}},
 {"id": "white", "type": "Material", "fields": {"color": [0.95, 0.95, 0.95]}},
 {"id": "scroll", "type": "Material", "fields": {"color": [1, 1, 1], "mainTexture": "stripes"}},
]
objects = [
 {"id": 1, "name": "Camera", "transform": {"position": [0, 46, -12], "rotation": [76, 0, 0]},
  "components": [{"type": "Camera", "fields": {"main": True, "fieldOfView": 50}}]},
 {"id": 2, "name": "Sun", "transform": {"rotation": [55, -35, 0]}, "components": [{"type": "Light"}]},
 {"id": 3, "name": "Floor", "components": [
   {"type": "MeshRenderer", "fields": {"mesh": "floorMesh", "materials": ["grass"]}},
   {"type": "BoxCollider", "fields": {"size": [22, 0.2, 42]}}]},
]
templates = []
nid = [1000]
def new_id():
    nid[0] += 1
    return nid[0]
def mesh(m, mat): return {"type": "MeshRenderer", "fields": {"mesh": m, "materials": [mat]}}
def box(size, trigger=False):
    f = {"size": size}
    if trigger: f["isTrigger"] = True
    return {"type": "BoxCollider", "fields": f}
cols, spacing = 4, 4.8
pads = []
def pad(title, hint, build):
    i = len(pads)
    x = (i % cols - (cols - 1) / 2) * spacing
    z = (((len(PADS) + cols - 1) // cols - 1) / 2 - i // cols) * spacing
    base = 100 * (i + 1)
    children = build(base)
    children.append({"id": base + 90, "name": "Label", "transform": {"position": [0, 0.3, -1.5]},
                     "components": [{"type": "WorldText", "fields": {"text": title + "\n" + hint, "fontSize": 0.42, "billboard": "Spherical"}}]})
    obj = {"id": base, "name": "Pad " + title, "transform": {"position": [x, 0.1, z]},
           "components": [mesh("padMesh", "pad")], "children": children}
    pads.append(obj)
PADS = []
def P(title, hint):
    def deco(fn):
        PADS.append((title, hint, fn)); return fn
    return deco

@P("DragMouseToMove", "drag me")
def _(b): return [{"id": b+1, "name": "Crate", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "red"), box([1.2, 1.2, 1.2]),
    {"type": "DragMouseToMove", "fields": {"xAxis": True, "yAxis": False, "zAxis": True,
       "xClampMin": -10, "xClampMax": 10, "zClampMin": -20, "zClampMax": 20}}]}]
@P("DragMouseToRotate", "drag anywhere: I spin")
def _(b): return [{"id": b+1, "name": "Spinner", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "yellow"), {"type": "DragMouseToRotate"}]}]
@P("RotateClickedObject", "drag on me to spin me")
def _(b): return [{"id": b+1, "name": "Turner", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "blue"), box([1.2, 1.2, 1.2]), {"type": "RotateClickedObject"}]}]
@P("GrabObjectToMove", "grab me, flick me")
def _(b): return [{"id": b+1, "name": "Grab", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "red"), box([1.2, 1.2, 1.2]),
    {"type": "GrabObjectToMove", "fields": {"xAxis": True, "yAxis": False, "zAxis": True}}]}]
@P("ObjectToMousePosition", "hold the pointer: I follow")
def _(b): return [{"id": b+1, "name": "Follower", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("ballMesh", "yellow"), {"type": "ObjectToMousePosition"}]}]
@P("FourAxisSwipe", "swipe here (inspector: currentSwipe)")
def _(b): return [{"id": b+1, "name": "Swipe", "transform": {"position": [0, 0.3, 0.3]}, "components": [
    mesh("arrowMesh", "blue"), {"type": "FourAxisSwipe"}]}]
@P("JoystickMovement", "stick, bottom right, drives me")
def _(b): return [{"id": b+1, "name": "Driven", "transform": {"position": [0, 0.7, 0.3]}, "components": [
    mesh("crateMesh", "blue"), box([1.2, 1.2, 1.2]), {"type": "RigidBody", "fields": {"mass": 10}},
    {"type": "JoystickMovement", "fields": {"speed": 4}}]}]
@P("JoystickMovement2D", "drag from anywhere: moves me")
def _(b): return [{"id": b+1, "name": "Puck", "transform": {"position": [0, 0.5, 0.3]}, "components": [
    mesh("ballMesh", "red"), {"type": "JoystickMovement2D", "fields": {"player": b+1, "speed": 2, "enableVisual": False}}]}]
@P("CursorScript", "hold the right button: a cursor")
def _(b): return [{"id": b+1, "name": "CursorOwner", "transform": {"position": [0, 0.5, 0.3]}, "components": [
    mesh("postMesh", "white"), {"type": "CursorScript"}]}]
@P("AddForce", "press V: I get kicked")
def _(b): return [{"id": b+1, "name": "Kicked", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("ballMesh", "red"), box([0.8, 0.8, 0.8]), {"type": "RigidBody", "fields": {"mass": 1}},
    {"type": "AddForce", "fields": {"force": [0, 6, 2]}}]}]
@P("ClothHandler", "pins its cloth (inspector)")
def _(b): return [{"id": b+1, "name": "Cloth", "transform": {"position": [0, 2.2, 0.3]}, "components": [
    {"type": "Cloth", "fields": {"size": [2, 2], "columns": 8, "rows": 8}},
    {"type": "ClothHandler", "fields": {"cloth": b+1}}]}]
@P("SpawnRope", "a chain of links")
def _(b): return [{"id": b+1, "name": "RopeSpawner", "transform": {"position": [0, 0.2, 0.3]}, "components": [
    {"type": "SpawnRope", "fields": {"partTemplate": b+50, "parentObject": b+1, "length": 2, "partDistance": 0.4, "spawn": True}}]}]
@P("Ragdoll", "a jointed body, animated")
def _(b): return [{"id": b+1, "name": "Body", "transform": {"position": [0, 0.9, 0.3]}, "components": [
    mesh("crateMesh", "yellow"), box([1.2, 1.2, 1.2]), {"type": "RigidBody", "fields": {"mass": 5}},
    {"type": "Ragdoll", "fields": {"root": b+1}}]}]
@P("PlayParticle", "puffs on request")
def _(b): return [{"id": b+1, "name": "Puffer", "transform": {"position": [0, 0.5, 0.3]}, "components": [
    {"type": "ParticleEffect", "fields": {"looping": True, "playOnCreate": True, "rateOverTime": 12, "startColor": [1, 1, 1, 0.8]}},
    {"type": "PlayParticle", "fields": {"ps": b+1}}]}]
@P("PlayParticleOnTrigger", "runners passing puff")
def _(b): return [{"id": b+1, "name": "Gate", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    box([1.6, 1.2, 1.6], trigger=True), {"type": "ParticleEffect"},
    {"type": "PlayParticleOnTrigger", "fields": {"objectTag": "Player", "ps": b+1}}]}]
@P("DestroyScript", "gone on request")
def _(b): return [{"id": b+1, "name": "Doomed", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "red"), {"type": "DestroyScript"}]}]
@P("DontDestroy", "kept across scene loads")
def _(b): return [{"id": b+1, "name": "Keeper", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "white"), {"type": "DontDestroy"}]}]
@P("EulerToNegative", "angles as signed ones")
def _(b): return [{"id": b+1, "name": "Angles", "transform": {"position": [0, 0.6, 0.3], "rotation": [0, 300, 0]}, "components": [
    mesh("arrowMesh", "yellow"), {"type": "EulerToNegative"}]}]
@P("TextureOffsetter", "scrolls its texture")
def _(b): return [{"id": b+1, "name": "Scroller", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "scroll"), {"type": "TextureOffsetter", "fields": {"scrollX": 20, "scrollY": 0}}]}]
@P("movex", "drifts along x, bobbing")
def _(b): return [{"id": b+1, "name": "Drifter", "transform": {"position": [-1.5, 0.6, 0.3]}, "components": [
    mesh("ballMesh", "blue"), {"type": "movex", "fields": {"speed": 0.05, "yspeed": 2}}]}]
@P("RandomColor", "a new colour each run")
def _(b): return [{"id": b+1, "name": "Colour box", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("crateMesh", "white"),
    {"type": "RandomColor", "fields": {"colors": ["#ef4a3a", "#3a8ef0", "#58c65a", "#f5c830", "#a066e0"]}}]}]
@P("RotateAroundPoint", "circles the post")
def _(b): return [{"id": b+1, "name": "Post", "transform": {"position": [0, 0.8, 0.3]}, "components": [mesh("postMesh", "white")]},
                  {"id": b+2, "name": "Orbiter", "transform": {"position": [1.3, 0.8, 0.3]}, "components": [
    mesh("ballMesh", "yellow"), {"type": "RotateAroundPoint", "fields": {"turnRate": 2, "dir": [0, 1, 0], "point": b+1}}]}]
@P("Waypoints", "runners along a loop")
def _(b): return [{"id": b+1, "name": "Loop", "components": [
    {"type": "Waypoints", "fields": {"waypoints": [b+2, b+3, b+4, b+5], "speed": 1.5, "objectTemplate": 5000, "numberOfObjects": 3}}],
    "children": [{"id": b+2, "name": "A", "transform": {"position": [-1.5, 0.4, -1.2]}}, {"id": b+3, "name": "B", "transform": {"position": [-1.5, 0.4, 1.8]}},
                 {"id": b+4, "name": "C", "transform": {"position": [1.5, 0.4, 1.8]}}, {"id": b+5, "name": "D", "transform": {"position": [1.5, 0.4, -1.2]}}]}]
@P("LookAtScript", "points at the red crate")
def _(b): return [{"id": b+1, "name": "Pointer", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("arrowMesh", "blue"), {"type": "LookAtScript", "fields": {"m_Target": 101, "m_Speed": 4}}]}]
@P("FollowScript", "follows the red crate")
def _(b): return [{"id": b+1, "name": "Tail", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("ballMesh", "white"), {"type": "FollowScript", "fields": {"XAxis": True, "ZAxis": True, "FollowingObject": 101, "XOffset": 1.5, "dampening": 0.3}}]}]
@P("FaceCamera", "always faces you")
def _(b): return [{"id": b+1, "name": "Facer", "transform": {"position": [0, 0.8, 0.3]}, "components": [
    mesh("arrowMesh", "red"), {"type": "FaceCamera"}]}]
@P("SpriteBillboard", "turned to the camera")
def _(b): return [{"id": b+1, "name": "Board", "transform": {"position": [0, 0.8, 0.3]}, "components": [
    mesh("crateMesh", "yellow"), {"type": "SpriteBillboard"}]}]
@P("ScreenEdgeConstraint", "stays on screen")
def _(b): return [{"id": b+1, "name": "Edge", "transform": {"position": [0, 0.6, 0.3]}, "components": [
    mesh("ballMesh", "yellow"), {"type": "ScreenEdgeConstraint"}]}]
@P("KeepSpriteInView", "marks the red crate")
def _(b): return [{"id": b+1, "name": "Marker", "transform": {"position": [0, 0.8, 0.3]}, "components": [
    mesh("arrowMesh", "red"), {"type": "KeepSpriteInView"}]}]
@P("FadeObstructingObjects", "fades what hides the crate")
def _(b): return [{"id": b+1, "name": "Fader", "transform": {"position": [0, 0.3, 0.3]}, "components": [
    {"type": "FadeObstructingObjects", "fields": {"player": 101}}]}]
@P("CameraControllerRig", "a rig that frames targets")
def _(b): return [{"id": b+1, "name": "Rig", "transform": {"position": [0, 0.3, 0.3]}, "components": [
    {"type": "CameraControllerRig", "fields": {"targets": [101]}}]}]

for t, h, fn in PADS: pad(t, h, fn)
objects += pads
# The on-screen stick for JoystickMovement: the bottom-right corner only, so drags elsewhere stay free.
objects.append({"id": 8, "name": "Controls", "components": [{"type": "Canvas"}], "children": [
    {"id": 9, "name": "Stick", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0.55, 0], "anchorMax": [1, 0.25], "sizeDelta": [0, 0]}},
        {"type": "Joystick", "fields": {"mode": "Floating", "radius": 60, "baseSize": 130, "knobSize": 60,
                                        "color": [1, 1, 1, 0.4], "knobColor": [1, 1, 1, 0.92]}}]}]})
templates.append({"id": 5000, "name": "Runner", "tag": "Player", "components": [mesh("ballMesh", "blue"), box([0.6, 0.6, 0.6]),
    {"type": "RigidBody", "fields": {"isKinematic": True, "useGravity": False}}]})
templates.append({"id": 5001, "name": "Link", "tag": "Rope", "components": [mesh("ballMesh", "white")]})
for p in pads:
    for c in p["children"]:
        for comp in c.get("components", []):
            if comp["type"] == "SpawnRope": comp["fields"]["partTemplate"] = 5001
doc = {"name": "playground", "assets": assets, "objects": objects, "templates": templates}
head = ("// The behaviour playground: every reusable behaviour on a labelled pad of its own, all on one screen.\n"
        "// Not in the build list; start it with `roadside --scene playground`. Written by tools/playground.py.\n")
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes", "playground.json"), "w").write(head + json.dumps(doc, indent=1) + "\n")
print(f"playground: {len(PADS)} pads")
