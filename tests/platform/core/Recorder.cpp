/*
 * Holds the one journal as a function static, made on first use, and registers Recorder with its
 * callable methods.
 */
#include "Recorder.h"

#include "platform/core/TypeRegistry.h"

namespace rs::testing {
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}
std::vector<std::string> LifecycleOnly() {
    std::vector<std::string> out;
    // The leading dot matters: ".OnFirstFrame" does not contain ".OnFrame", so first frames stay
    // in.
    for (auto& e : Journal())
        if (e.find(".OnFrame") == std::string::npos && e.find(".OnAfterFrame") == std::string::npos) out.push_back(e);
    return out;
}
RS_REGISTER_TYPE(Recorder)
RS_REGISTER_METHOD(Recorder, Poke)
RS_REGISTER_METHOD(Recorder, Add)
}  // namespace rs::testing
