/*
 * Turns the limits declared on reflected fields into pairs of scene inputs and checks that the
 * scene loader refuses one and takes the other. LimitCasesOf makes a default instance of a type,
 * reflects it and lets Walk go through the fields, descending into records and the first element
 * of lists. Placed writes each value into a copy of the base fields, so cases do not affect one
 * another. CheckDeclaredLimits wraps both values of a case in a tiny scene, loads them and tallies
 * the outcome, which ExpectDeclaredLimitsHold turns into test results.
 */
#include "LimitCases.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/SceneLoader.h"

namespace rs::testing {
namespace {

struct Step {
    std::string key;
    bool list = false;  // the field is a list: the case goes into its first element
};

// The next value past `v` towards `direction`, as the field's type sees numbers.
double Next(double v, double direction, const FieldOps& ops) {
    // The step must survive storage in the field. For a float at 1, the next double is about 1 +
    // 2e-16 and would round back to 1, so the step is taken in float and gives about 1.00000012.
    // Whole numbers move by 1, and only the sign of the direction matters.
    if (ops.kind == FieldKind::Integer) return v + (direction > 0 ? 1 : -1);
    if (ops.singlePrecision) return std::nextafter(static_cast<float>(v), static_cast<float>(direction));
    return std::nextafter(v, direction);
}

// A bound such as 0.1 has no exact float, so it is first rounded to what a float field would hold;
// the step past it starts from there.
double AsField(double v, const FieldOps& ops) { return ops.singlePrecision ? static_cast<float>(v) : v; }

// The field's default value with every number in it replaced by `x` (a number, a vector's
// elements, a range's ends).
Json Filled(const Json& value, double x, bool integer) {
    // Whole-number fields get a JSON integer, so that 3 is not written as 3.0.
    if (value.is_number()) return integer ? Json(static_cast<int64_t>(x)) : Json(x);
    if (value.is_array() || value.is_object()) {
        Json out = value;
        // Nested values are filled too, and both ends of a range become the same number, so the
        // range is never reversed. Text and booleans keep their defaults.
        for (auto& e : out) e = Filled(e, x, integer);
        return out;
    }
    return value;
}

Json Placed(const Json& base, const std::vector<Step>& steps, const std::string& name, const Json& value) {
    Json out = base;
    Json* at = &out;
    for (const Step& s : steps) {
        // Indexing a missing key inserts a null, which the code below turns into an object or a
        // one-element list. Fields that the base already has on the way are kept.
        at = &(*at)[s.key];
        if (s.list) {
            // Only a missing or empty list is replaced; one given by the base keeps its other
            // elements, and the case goes into the first.
            if (!at->is_array() || at->empty()) *at = Json::array({Json::object()});
            at = &(*at)[0];
        } else if (!at->is_object()) {
            *at = Json::object();
        }
    }
    (*at)[name] = value;
    return out;
}

std::string PathOf(const std::vector<Step>& steps, const std::string& name) {
    std::string out;
    for (const Step& s : steps) out += s.key + (s.list ? "[0]." : ".");
    return out + name;
}

void Walk(const std::string& type, const Fields& fields, const std::vector<Step>& steps, const Json& base,
          std::vector<LimitCase>& out) {
    for (const FieldEntry& e : fields.entries()) {
        // This skips the whole field, including any record below it.
        if (e.isPrivate) continue;
        const FieldLimit& l = e.limit;
        // Ordinary limits end in "got " because the loader's message goes on with the refused
        // value; the non-empty rule has no value to show.
        auto add = [&](Json bad, Json edge) {
            out.push_back({type, PathOf(steps, e.name), l.Describe(),
                           l.notEmpty ? "must not be empty" : "must be " + l.Describe() + ", got ",
                           Placed(base, steps, e.name, bad), Placed(base, steps, e.name, edge)});
        };
        // A field marked notEmpty gets this one case only, even if it also has bounds.
        if (l.notEmpty) {
            add("", "x");
        } else if (l.declared()) {
            // The saved default serves as the shape: a vector stays an array of the same length,
            // with its numbers replaced.
            const Json def = e.ops->save(e.ptr);
            const bool integer = e.ops->kind == FieldKind::Integer;
            constexpr double kUp = std::numeric_limits<double>::infinity();
            using B = FieldLimit::Bound;
            // An open bound is itself the bad value and its inner neighbour the edge; a closed
            // bound is the edge and its outer neighbour is bad. For whole numbers, above 0 gives
            // bad 0 and edge 1, while at least 0 gives bad -1 and edge 0.
            if (l.low != B::None) {
                const double a = AsField(l.lowValue, *e.ops);
                const bool open = l.low == B::Open;
                add(Filled(def, open ? a : Next(a, -kUp, *e.ops), integer),
                    Filled(def, open ? Next(a, kUp, *e.ops) : a, integer));
            }
            // Tested apart from the lower bound, so a field limited on both sides gives two cases.
            if (l.high != B::None) {
                const double b = AsField(l.highValue, *e.ops);
                const bool open = l.high == B::Open;
                add(Filled(def, open ? b : Next(b, kUp, *e.ops), integer),
                    Filled(def, open ? Next(b, -kUp, *e.ops) : b, integer));
            }
        }
        // Either the field is a record itself or it is a list whose elements are records; for
        // anything else this stays null and the walk goes no deeper.
        const FieldOps* record = e.ops->recordFields ? e.ops
                                 : e.ops->element && e.ops->element->recordFields ? e.ops->element
                                                                                    : nullptr;
        if (record) {
            Fields inner;
            record->recordFields(inner);
            std::vector<Step> deeper = steps;
            // The ops differ from the field's own exactly when the element's were chosen, so this
            // flag marks a list.
            deeper.push_back({e.name, record != e.ops});
            // The outer type and the untouched base are passed on, because Placed rebuilds the
            // whole path from the top.
            Walk(type, inner, deeper, base, out);
        }
    }
}

}  // namespace

std::vector<LimitCase> LimitCasesOf(const std::string& type, const Json& base) {
    std::vector<LimitCase> out;
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) return out;
    Fields fields;
    // Both owners live until the function returns, since Walk reads the defaults through the
    // pointers that Reflect recorded.
    std::unique_ptr<Behaviour> b;
    std::unique_ptr<Asset> a;
    if (info->makeBehaviour) {
        b = info->makeBehaviour();
        b->Reflect(fields);
    } else {
        a = info->makeAsset();
        a->Reflect(fields);
    }
    Walk(type, fields, {}, base, out);
    return out;
}

LimitCheck CheckDeclaredLimits(const std::vector<LimitedType>& types) {
    LimitCheck check;
    Engine engine;
    for (const LimitedType& t : types) {
        const TypeInfo* info = TypeRegistry::Get().Find(t.type);
        if (!info) {
            check.failures.push_back("no registered type " + t.type);
            continue;
        }
        const bool asset = !info->makeBehaviour;
        auto scene = [&](const Json& fields) {
            Json doc = Json::object();
            if (asset)
                doc["assets"] = Json::array({{{"id", "probe"}, {"type", t.type}, {"fields", fields}}});
            else
                doc["objects"] = Json::array(
                    {{{"id", 1}, {"name", "Probe"}, {"components", Json::array({{{"type", t.type}, {"fields", fields}}})}}});
            return doc.dump();
        };
        const std::vector<LimitCase> cases = LimitCasesOf(t.type, t.base);
        // A listed type without limits is a failure; otherwise a type that lost its declarations
        // would drop out of the check unnoticed.
        if (cases.empty()) check.failures.push_back(t.type + " declares no limit");
        for (const LimitCase& c : cases) {
            ++check.cases;
            const std::string what = c.type + "." + c.field + " (" + c.limit + ")";
            // For "layers[0].frequency" these are "layers" and "frequency". For a plain "mass"
            // neither search finds anything, and since npos + 1 wraps to 0, both are the full
            // name.
            const std::string top = c.field.substr(0, c.field.find_first_of(".["));
            const std::string leaf = c.field.substr(c.field.find_last_of('.') + 1);
            try {
                SceneLoader::BuildFromText(engine, scene(c.bad), "limits.json", {});
                // Reached only when the loader did not throw, which means the bad value was
                // accepted.
                check.failures.push_back(what + ": took " + c.bad.dump());
            } catch (const SceneError& e) {
                const std::string m = e.what();
                // Being refused is not enough: an error about something else in the scene must not
                // pass for the limit at work, so file, object, field and limit text all have to
                // appear.
                bool named = m.find("limits.json") != std::string::npos &&
                             m.find(asset ? "asset \"probe\" (" + t.type + ")" : "\"Probe\"") != std::string::npos &&
                             (asset || m.find("component " + t.type) != std::string::npos) &&
                             m.find("field \"" + top + "\"") != std::string::npos && m.find(leaf) != std::string::npos &&
                             m.find(c.says) != std::string::npos;
                if (named)
                    ++check.rejected;
                else
                    check.failures.push_back(what + ": refused " + c.bad.dump() + " with \"" + m + "\"");
            }
            // The edge value is loaded whatever became of the bad one, so a single case can report
            // two failures.
            try {
                SceneLoader::BuildFromText(engine, scene(c.edge), "limits.json", {});
                ++check.accepted;
            } catch (const SceneError& e) {
                check.failures.push_back(what + ": refused its edge " + c.edge.dump() + ": " + e.what());
            }
        }
    }
    return check;
}

void ExpectDeclaredLimitsHold(const std::string& module, const std::vector<LimitedType>& types) {
    const LimitCheck c = CheckDeclaredLimits(types);
    // ADD_FAILURE does not stop the test, so one run lists all the problems found.
    for (const std::string& f : c.failures) ADD_FAILURE() << f;
    std::cout << module << ": " << c.cases << " declared bounds over " << types.size() << " types; " << c.rejected
              << " bad values refused, " << c.accepted << " edge values taken\n";
    ::testing::Test::RecordProperty("bounds", c.cases);
    ::testing::Test::RecordProperty("refused", c.rejected);
    ::testing::Test::RecordProperty("taken", c.accepted);
    // Without this, an empty table would pass, as the two comparisons below would only compare 0
    // with 0.
    EXPECT_GT(c.cases, 0);
    EXPECT_EQ(c.rejected, c.cases);
    EXPECT_EQ(c.accepted, c.cases);
}

}  // namespace rs::testing
