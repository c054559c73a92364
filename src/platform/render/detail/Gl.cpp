/*
 * Defines the GL function pointers and fills them from a loader the caller supplies. They stay
 * null until Load runs, so Load must come before any GL call, CheckError included.
 */
#include "platform/render/detail/Gl.h"

#include <stdexcept>
#include <string>

namespace rs::detail::gl {

#define RS_GL_DEFINE(type, name) type name = nullptr;
RS_GL_FUNCTIONS(RS_GL_DEFINE)
#undef RS_GL_DEFINE

namespace {
bool loaded = false;
}

void Load(ProcLoader loader) {
    if (!loader) throw std::runtime_error("gl::Load: no proc-address function given");
// Pastes "gl" before the listed name, so Clear is looked up as "glClear". A missing function stops
// the load there, with the entries before it already replaced.
#define RS_GL_LOAD(type, name)                                                               \
    name = reinterpret_cast<type>(loader("gl" #name));                                       \
    if (!name) {                                                                             \
        loaded = false;                                                                      \
        throw std::runtime_error("gl::Load: the OpenGL driver lacks gl" #name);             \
    }
    RS_GL_FUNCTIONS(RS_GL_LOAD)
#undef RS_GL_LOAD
    loaded = true;
}

bool Loaded() { return loaded; }

void CheckError(const char* where) {
    // GL may hold several errors; the first one fetched is the one reported, and a clean result
    // returns without throwing.
    GLenum e = GetError();
    if (e == GL_NO_ERROR) return;
    const char* name = "unknown";
    switch (e) {
        case GL_INVALID_ENUM: name = "GL_INVALID_ENUM"; break;
        case GL_INVALID_VALUE: name = "GL_INVALID_VALUE"; break;
        case GL_INVALID_OPERATION: name = "GL_INVALID_OPERATION"; break;
        case GL_OUT_OF_MEMORY: name = "GL_OUT_OF_MEMORY"; break;
        case GL_INVALID_FRAMEBUFFER_OPERATION: name = "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
        default: break;
    }
    // Drain the rest so the next check reports only its own errors.
    while (GetError() != GL_NO_ERROR) {
    }
    throw std::runtime_error(std::string("OpenGL error ") + name + " in " + where);
}

}  // namespace rs::detail::gl
