#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/resource/mesh.hpp"

namespace engine {

// One mesh drawn many times in one call: per instance a transform, a colour
// (sRGB, multiplied into the vertex colour) and four free floats for custom
// programs. Only the first `visible_count()` instances are drawn.
class MultiMesh {
public:
    static std::shared_ptr<MultiMesh> create() { return std::make_shared<MultiMesh>(); }

    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void set_mesh(std::shared_ptr<Mesh> mesh);

    bool use_colors() const { return _use_colors; }
    void set_use_colors(bool on);
    bool use_custom_data() const { return _use_custom_data; }
    void set_use_custom_data(bool on);

    int instance_count() const { return int(_transforms.size()); }
    // Existing instances keep their data; new ones start at the identity,
    // white and zeros. Negative counts count as 0.
    void set_instance_count(int count);
    // -1 draws every instance; larger than the count draws them all too.
    int visible_instance_count() const { return _visible_instance_count; }
    void set_visible_instance_count(int count);
    // How many instances are drawn now.
    int visible_count() const;

    // Writes to an index out of range are ignored; reads give the defaults.
    void set_instance_transform(int index, const Transform3D& transform);
    Transform3D instance_transform(int index) const;
    void set_instance_color(int index, const Color& color);
    Color instance_color(int index) const;
    void set_instance_custom_data(int index, const glm::vec4& data);
    glm::vec4 instance_custom_data(int index) const;

    const std::vector<Transform3D>& transforms() const { return _transforms; }
    const std::vector<Color>& colors() const { return _colors; }
    const std::vector<glm::vec4>& custom_data() const { return _custom; }

    // Moves on every change, so the renderer uploads the instance buffer again.
    uint64_t revision() const { return _revision; }

    // Bounds of the mesh at every drawn instance, in the multimesh's own
    // space (zero size at the origin when nothing is drawn). Kept until the
    // instances or the mesh change.
    Aabb instance_bounds() const;

private:
    bool _valid(int index) const { return index >= 0 && index < instance_count(); }

    std::shared_ptr<Mesh> _mesh;
    bool _use_colors = false;
    bool _use_custom_data = false;
    std::vector<Transform3D> _transforms;
    std::vector<Color> _colors;
    std::vector<glm::vec4> _custom;
    int _visible_instance_count = -1;
    uint64_t _revision = 1;
    mutable Aabb _bounds;
    mutable uint64_t _bounds_revision = 0;
    mutable uint64_t _bounds_mesh_revision = 0;
    mutable const Mesh* _bounds_mesh = nullptr;
};

}  // namespace engine
