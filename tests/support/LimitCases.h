#pragma once
// Invalid-input cases generated from the limits that behaviours and assets declare where they
// reflect their fields: for every bound, a value just past it (which the scene loader must refuse
// with a located error) and the value on its edge (which it must take). Fields inside records and
// lists of records are reached too.
#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace rs::testing {

struct LimitCase {
    std::string type;   // the behaviour or asset type
    std::string field;  // "mass", "layers[0].frequency"
    std::string limit;  // as declared: "above 0"
    std::string says;   // what the refusal must say: "must be above 0, got "
    Json bad, edge;     // the "fields" object to load for each
};

// The cases of one registered type, with `base` (fields that other fields are measured against)
// under each.
std::vector<LimitCase> LimitCasesOf(const std::string& type, const Json& base = Json::object());

// What a table of types gave: one entry per case, and the problems found.
struct LimitCheck {
    int cases = 0;
    int rejected = 0;  // bad values refused with a message naming file, object, field, limit and value
    int accepted = 0;  // edge values taken
    std::vector<std::string> failures;
};

struct LimitedType {
    std::string type;
    Json base = Json::object();
};

// Loads each case of each type from a small scene file ("limits.json", an object "Probe", or an
// asset "probe") and counts what the loader did.
LimitCheck CheckDeclaredLimits(const std::vector<LimitedType>& types);

// The test each module runs over its table of types: every case refused past its bound and taken
// on its edge, with the counts printed.
void ExpectDeclaredLimitsHold(const std::string& module, const std::vector<LimitedType>& types);

}  // namespace rs::testing
