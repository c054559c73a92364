#pragma once
// Changes how freely the vertices of the cloth beside it may move, by its per-vertex maximum
// distance (0 pins a vertex to its skinned position): pins vertices by height at once (a cut, a
// fabric) or progressively over a few frames, sets stiffness and how strongly the object's motion
// and a random acceleration shake the cloth, and can put back the coefficients it found.
//
// Heights are the y values of the cloth's current vertices (object space). "The collider" is the
// first collider on the same object, measured by its world bounds.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Routine.h"
#include "platform/fx/Cloth.h"

class ClothHandler : public rs::Behaviour {
public:
    rs::Ref<rs::Cloth> cloth;                                   // the cloth on this object, taken on enable
    std::vector<rs::ClothSkinningCoefficient> initialPoints;  // its coefficients as found on enable

    void Reflect(rs::Fields& f) override;
    void OnEnable() override;

    // Pins every vertex lower than 1 m either way; a limp cloth that follows the object fully.
    void ApplyCut();
    // Pins every vertex at or above half the collider's half-height; a stiff cloth, half following.
    void ApplyFabric();
    // Puts back the coefficients found on enable.
    void ResetCoefficients();

    // Pin vertices in index order, a batch (up to the next index that is a multiple of 15) per frame.
    rs::Routine StiffenFabric();
    rs::Routine StiffenBottomFabric();  // only vertices below 1 m
    rs::Routine StiffenTopFabric();     // vertices near the collider's top; frees the others

    // Starters for scene events and buttons.
    void StartStiffenFabric();
    void StartStiffenBottomFabric();
    void StartStiffenTopFabric();

private:
    enum class PinMode { Everything, Bottom, Top };
    rs::Routine PinPass(PinMode mode, const char* operation);
    rs::Cloth* Target(const char* operation) const;
    float ColliderHalfHeight(const char* operation, bool& ok) const;
};
