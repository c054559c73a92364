/*
 * Turns the running engine's state into one JSON document and writes it to a file. DumpState
 * records frame, time and scene, then lets DumpObject walk the scene's roots and after them the
 * persistent roots, all into one flat array. WriteStateDump serialises the result and moves it
 * into place through a temporary file.
 */
#include "StateDump.h"

#include <fstream>

namespace rs {

namespace {
Json Vec(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

// Goes depth first: with children A and B the order is g, A, A's descendants, then B, so a parent
// always precedes its children.
void DumpObject(const SceneObject& g, Json& out) {
    Json o = Json::object();
    o["id"] = g.id();
    o["name"] = g.name();
    o["path"] = g.Path();
    o["tag"] = g.tag();
    o["active"] = g.active();
    o["activeInTree"] = g.activeInTree();
    o["position"] = Vec(g.transform()->position());
    o["euler"] = Vec(g.transform()->euler());
    Json comps = Json::array();
    for (auto& c : g.behaviours()) {
        Json cj = Json::object();
        cj["type"] = c->TypeName();
        cj["enabled"] = c->enabled();
        Fields f;
        c->Reflect(f);
        cj["fields"] = SaveRecordFields(f);
        comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    out.push_back(std::move(o));
    for (auto& child : g.children()) DumpObject(*child, out);
}
}  // namespace

Json DumpState(Engine& engine) {
    Json d = Json::object();
    d["frame"] = engine.time().frameCount;
    d["time"] = engine.time().time;
    d["scene"] = {{"index", engine.scene().buildIndex}, {"name", engine.scene().name}};
    Json objects = Json::array();
    for (auto& r : engine.scene().roots()) DumpObject(*r, objects);
    for (auto& r : engine.persistentRoots()) DumpObject(*r, objects);
    d["objects"] = std::move(objects);
    return d;
}

bool WriteStateDump(Engine& engine, const std::filesystem::path& file, std::string* error) {
    std::string text = DumpState(engine).dump(1) + "\n";
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered output may fail only when it is flushed, so the stream is tested after this.
        out.flush();
        if (!out) {
            if (error) *error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        if (error) *error = "cannot replace " + file.string() + ": " + ec.message();
        // The message is built first, because remove() overwrites ec.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace rs
