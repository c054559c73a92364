#pragma once
// Scene order: the order in which the engine walks its live objects (Engine::VisitAll, and so
// FindFirst / FindAll): the scene's roots in turn, then the roots kept across loads in the order
// they were kept; each object before its children, children in order. It is what "the first in
// the scene" means, e.g. for a worker choosing among several cars.
//
// The answers come from the hierarchy as it is when asked, so they follow re-parenting and
// sibling moves at once; nothing is cached between calls.
#include <cstddef>
#include <vector>

namespace rs {

class Engine;
class SceneObject;

// Ancestors above `g`: 0 for a root, 1 for a root's child, ...
int Depth(const SceneObject& g);

// Whether `a` comes before `b` in `engine`'s scene order; false for an object and itself. An
// object before its descendants. Objects that are not among the engine's live roots' subtrees
// (templates, objects still being built) come after every live one, in no order among themselves.
//
// Walks up from both to where their lines meet, then along one list of siblings (that parent's
// children, or the root lists) only until the first of the two; never the whole scene.
bool ComesBefore(const Engine& engine, const SceneObject& a, const SceneObject& b);

// Puts `objects` into scene order (a stable sort: repeats keep their order). For more than a few
// objects this is cheaper than sorting with ComesBefore: each list of siblings met on the way up
// is ranked once, not once per comparison.
void SortInSceneOrder(const Engine& engine, std::vector<SceneObject*>& objects);

}  // namespace rs
