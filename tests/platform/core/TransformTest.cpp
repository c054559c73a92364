// Transforms: world poses and world versions stay right however changes, reads, re-parenting and
// destruction interleave (the cached matrices and the marking of what is stale are the risk).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// The world position worked out afresh from the local values up the chain.
Vec3 FromLocals(const Transform* t) {
    Mat4 m(1.0f);
    for (; t; t = t->parent()) m = math::TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
    return Vec3(m[3]);
}

TEST(TransformTest, WorldPosesAndVersionsFollowEveryChangeHoweverReadsInterleave) {
    Engine engine;
    std::mt19937 rng(11);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto coord = [&] { return static_cast<float>(static_cast<int>(rng() % 200) - 100) / 10.0f; };
    std::vector<SceneObject*> all;
    int made = 0;
    auto make = [&] {
        SceneObject* parent = all.empty() || pick(4) == 0 ? nullptr : all[pick(all.size())];
        SceneObject* g = engine.CreateSceneObject("n" + std::to_string(made++), parent ? parent->transform() : nullptr);
        g->transform()->SetLocalPosition({coord(), coord(), coord()});
        all.push_back(g);
    };
    for (int i = 0; i < 40; ++i) make();

    struct Watch {
        Ref<SceneObject> g;  // a handle: a destroyed object's memory may hold a new one
        uint64_t version;
        Vec3 position;
    };
    for (int step = 0; step < 4000; ++step) {
        // A few objects looked at before the change, as the physics and the renderer do.
        std::vector<Watch> watches;
        for (int k = 0; k < 4; ++k) {
            SceneObject* w = all[pick(all.size())];
            watches.push_back({w, w->transform()->worldVersion(), w->transform()->position()});
        }
        SceneObject* g = all[pick(all.size())];
        Transform* t = g->transform();
        switch (pick(7)) {
            case 0:
            case 1:
                t->SetLocalPosition({coord(), coord(), coord()});
                break;
            case 2:
                t->SetLocalRotation(math::Euler(0, static_cast<float>(pick(360)), static_cast<float>(pick(90))));
                break;
            case 3:
                t->SetPosition({coord(), coord(), coord()});
                break;
            case 4: {  // re-parent, never under itself
                SceneObject* to = pick(5) == 0 ? nullptr : all[pick(all.size())];
                if (to && to->transform()->IsChildOf(t)) break;
                t->SetParent(to ? to->transform() : nullptr, pick(2) == 0);
                break;
            }
            case 5: {  // destroy it with everything below it, and make another
                std::erase_if(all, [&](SceneObject* o) { return o->transform()->IsChildOf(t); });
                engine.DestroyNow(g);
                make();
                break;
            }
            default:  // only reads
                break;
        }
        for (const Watch& w : watches) {
            if (!w.g) continue;  // destroyed
            const Vec3 now = w.g->transform()->position();
            if (glm::distance(now, w.position) > 1e-4f) {
                ASSERT_NE(w.g->transform()->worldVersion(), w.version) << "step " << step << ": moved unseen";
            }
        }
        for (int k = 0; k < 3; ++k) {
            const Transform* r = all[pick(all.size())]->transform();
            ASSERT_LT(glm::distance(r->position(), FromLocals(r)), 1e-3f) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace rs::testing
