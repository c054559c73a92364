/*
 * Compiles a vertex and a fragment shader, links them with fixed attribute slots, and caches
 * uniform locations as they are asked for. The vertex buffers are set up by slot number, so any
 * program built here can draw them without asking for attribute locations. The Set overloads write
 * to the program in use, so Use must come first.
 */
#include "platform/render/detail/GlProgram.h"

#include <stdexcept>
#include <vector>

namespace rs::detail {

namespace {
GLuint Compile(const std::string& name, GLenum stage, const char* source) {
    GLuint s = gl::CreateShader(stage);
    gl::ShaderSource(s, 1, &source, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so the log reads as an empty string when the driver reports
        // length 0.
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        gl::GetShaderInfoLog(s, len, nullptr, log.data());
        gl::DeleteShader(s);
        throw std::runtime_error("shader '" + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 ") does not compile: " + log.data());
    }
    return s;
}
}  // namespace

GlProgram::GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) : name_(name) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // The constructor is about to throw and no destructor will run, so the vertex shader is
        // freed here.
        gl::DeleteShader(vs);
        throw;
    }
    program_ = gl::CreateProgram();
    gl::AttachShader(program_, vs);
    gl::AttachShader(program_, fs);
    // Fixed attribute slots shared by every vertex layout.
    gl::BindAttribLocation(program_, 0, "aPosition");
    gl::BindAttribLocation(program_, 1, "aNormal");
    gl::BindAttribLocation(program_, 2, "aUV");
    gl::BindAttribLocation(program_, 3, "aColor");
    gl::BindAttribLocation(program_, 4, "aExtra");
    gl::BindAttribLocation(program_, 5, "aShape");
    // Per-instance attributes of mesh draws.
    gl::BindAttribLocation(program_, 6, "iModel0");
    gl::BindAttribLocation(program_, 7, "iModel1");
    gl::BindAttribLocation(program_, 8, "iModel2");
    gl::BindAttribLocation(program_, 9, "iModel3");
    gl::BindAttribLocation(program_, 10, "iColor");
    gl::BindAttribLocation(program_, 11, "iST");
    gl::BindAttribLocation(program_, 12, "iEmission");
    // Slot bindings take effect only at link time, so they all come before it; names a shader does
    // not declare are ignored.
    gl::LinkProgram(program_);
    // Still attached, the shaders are only marked here and go when the program is deleted.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        gl::GetProgramInfoLog(program_, len, nullptr, log.data());
        gl::DeleteProgram(program_);
        throw std::runtime_error("shader '" + name + "' does not link: " + std::string(log.data()));
    }
}

GlProgram::~GlProgram() {
    if (program_) gl::DeleteProgram(program_);
}

void GlProgram::Use() const { gl::UseProgram(program_); }

GLint GlProgram::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint loc = gl::GetUniformLocation(program_, uniform);
    // A −1 is cached too, and GL ignores writes to location −1, so setting an absent uniform does
    // nothing.
    locations_.emplace(uniform, loc);
    return loc;
}

}  // namespace rs::detail
