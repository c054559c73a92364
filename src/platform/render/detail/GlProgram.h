#pragma once
// A linked GLSL program with its uniform locations looked up once.
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/render/detail/Gl.h"

namespace rs::detail {

class GlProgram {
public:
    // Throws std::runtime_error with `name`, the stage and the driver's log when a stage fails
    // to compile or the program fails to link.
    GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const;
    GLint Location(const char* uniform);  // −1 when the program has no such (active) uniform

    void Set(const char* u, int v) { gl::Uniform1i(Location(u), v); }
    void Set(const char* u, float v) { gl::Uniform1f(Location(u), v); }
    void Set(const char* u, Vec2 v) { gl::Uniform2f(Location(u), v.x, v.y); }
    void Set(const char* u, Vec3 v) { gl::Uniform3f(Location(u), v.x, v.y, v.z); }
    void Set(const char* u, Vec4 v) { gl::Uniform4f(Location(u), v.x, v.y, v.z, v.w); }
    void Set(const char* u, const Mat3& m) { gl::UniformMatrix3fv(Location(u), 1, GL_FALSE, &m[0][0]); }
    void Set(const char* u, const Mat4& m) { gl::UniformMatrix4fv(Location(u), 1, GL_FALSE, &m[0][0]); }

private:
    std::string name_;
    GLuint program_ = 0;
    std::unordered_map<const char*, GLint> locations_;  // keyed by the literal's address
};

}  // namespace rs::detail
