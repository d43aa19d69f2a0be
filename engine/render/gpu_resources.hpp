#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/frame_stats.hpp"

namespace engine {

class Mesh;
class MultiMesh;
class Texture;

// GPU copies of CPU resources, keyed by the resource's identity. A resource
// is uploaded on its first draw and again when its revision moves; its GL
// objects go once the resource itself is gone (checked by `sweep`).
class GpuResources {
public:
    // One uploaded mesh surface.
    struct Surface {
        uint32_t vao = 0;
        uint32_t vertex_buffer = 0;
        uint32_t index_buffer = 0;
        int index_count = 0;
        // Where the vertex array's instance attributes point now.
        mutable uint32_t bound_instances = 0;
        mutable int bound_first = -1;
        mutable uint64_t bound_generation = 0;
    };
    // Per instance: three rows of the affine transform, colour, custom data.
    static constexpr int INSTANCE_FLOATS = 20;

    GpuResources() = default;
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    // Null surfaces vector when the mesh has none. Valid until the next sweep.
    const std::vector<Surface>& mesh(const std::shared_ptr<Mesh>& mesh, FrameStats& stats);
    // GL texture name, 0 for a texture without a picture.
    uint32_t texture(const std::shared_ptr<Texture>& texture, FrameStats& stats);
    // Instance buffer holding every instance of the multimesh.
    uint32_t instances(const std::shared_ptr<MultiMesh>& multimesh, FrameStats& stats);

    // Points the instance attributes of the surface's vertex array (bound)
    // at `buffer`, starting at instance `first`, unless they already do.
    void bind_instance_attributes(const Surface& surface, uint32_t buffer, int first) const;
    // A buffer the vertex arrays may point at was deleted: its name may come
    // back for another buffer, which no vertex array points at yet.
    void forget_instance_bindings() { ++_buffer_generation; }

    int mesh_count() const { return int(_meshes.size()); }
    int texture_count() const { return int(_textures.size()); }
    int instance_buffer_count() const { return int(_instances.size()); }

    // Releases what belongs to resources that died.
    void sweep();
    // Deletes every GL object it holds.
    void release_all();
    // Drops every entry without touching GL: the context they lived in is gone.
    void forget_all();

private:
    template <class T, class Gpu>
    struct Entry {
        std::weak_ptr<T> owner;
        uint64_t revision = 0;
        Gpu gpu;
    };
    using MeshEntry = Entry<Mesh, std::vector<Surface>>;
    using TextureEntry = Entry<Texture, uint32_t>;
    using InstanceEntry = Entry<MultiMesh, uint32_t>;

    static void release(std::vector<Surface>& surfaces);
    static void upload_mesh(const Mesh& mesh, std::vector<Surface>& surfaces);
    static void upload_texture(const Texture& texture, uint32_t& name);
    static void upload_instances(const MultiMesh& multimesh, uint32_t& buffer);

    std::unordered_map<const Mesh*, MeshEntry> _meshes;
    std::unordered_map<const Texture*, TextureEntry> _textures;
    std::unordered_map<const MultiMesh*, InstanceEntry> _instances;
    uint64_t _buffer_generation = 1;
};

}  // namespace engine
