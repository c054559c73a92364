#include "platform/render/RenderList.h"

#include <glm/gtc/matrix_transform.hpp>

namespace rs {

Mat4 RenderCamera::ViewMatrix() const {
    // The camera's world matrix is T·R; its inverse is R⁻¹·T⁻¹.
    const Mat4 r = glm::mat4_cast(glm::conjugate(rotation));
    return glm::translate(r, -position);
}

Mat4 RenderCamera::ProjectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

}  // namespace rs
