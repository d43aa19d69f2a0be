/*
 * Keeps GL buffers and textures in step with meshes, textures and multimeshes. Each look-up finds
 * the entry by the resource's address, compares owner and revision, uploads again if either is out
 * of date, counts the upload in the frame's stats and returns the GL names. Vertex arrays hold the
 * mesh layout in slots 0 to 3, and `bind_instance_attributes` adds the per-instance slots 4 to 8
 * later. `sweep` frees entries whose resource has died. Apart from `forget_all` and the counters,
 * the work here needs the owning context to be current.
 */
#include "engine/render/gpu_resources.hpp"

#include <epoxy/gl.h>

#include "engine/resource/mesh.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/texture.hpp"

namespace engine {

namespace {

// Interleaved vertex: position, normal, uv, colour.
constexpr int VERTEX_FLOATS = 12;

// Lets `mesh` return a reference for a null mesh without making an entry.
const std::vector<GpuResources::Surface> NO_SURFACES;

// The position count decides the vertex count. Missing or shorter arrays are filled per vertex:
// normal up (+y), uv 0, colour white, so the layout is the same for all meshes.
std::vector<float> interleave(const Mesh::Surface& s) {
    std::vector<float> out;
    out.reserve(s.positions.size() * VERTEX_FLOATS);
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const glm::vec3& p = s.positions[i];
        glm::vec3 n = i < s.normals.size() ? s.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        glm::vec2 uv = i < s.uvs.size() ? s.uvs[i] : glm::vec2(0.0f);
        glm::vec4 c = i < s.colors.size() ? s.colors[i] : glm::vec4(1.0f);
        out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.x, c.y, c.z, c.w});
    }
    return out;
}

// Records the attribute in the bound vertex array, reading from the bound GL_ARRAY_BUFFER. The
// stride is 12 floats, 48 bytes; the uv at float 6 starts at byte 24.
void vertex_attribute(GLuint slot, int size, int offset_floats) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, VERTEX_FLOATS * sizeof(float),
                          reinterpret_cast<const void*>(uintptr_t(offset_floats) * sizeof(float)));
}

}  // namespace

// Only reached while the context that made them is still current: the
// renderer forgets its objects when that context goes.
GpuResources::~GpuResources() {
    release_all();
}

// The map entries hold plain GL names that free nothing by themselves, so the objects are deleted
// before the maps are cleared.
void GpuResources::release_all() {
    for (auto& [key, entry] : _meshes) release(entry.gpu);
    for (auto& [key, entry] : _textures) glDeleteTextures(1, &entry.gpu);
    for (auto& [key, entry] : _instances) glDeleteBuffers(1, &entry.gpu);
    forget_all();
}

void GpuResources::release(std::vector<Surface>& surfaces) {
    for (Surface& s : surfaces) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.vertex_buffer);
        glDeleteBuffers(1, &s.index_buffer);
    }
    surfaces.clear();
}

// Builds new objects instead of refilling the old ones, since the number of surfaces may have
// changed. The fresh `Surface` has binding generation 0 while the counter starts at 1, so its
// instance attributes are set on first use.
void GpuResources::upload_mesh(const Mesh& mesh, std::vector<Surface>& surfaces) {
    release(surfaces);
    for (const Mesh::Surface& s : mesh.surfaces()) {
        Surface gpu;
        glGenVertexArrays(1, &gpu.vao);
        glBindVertexArray(gpu.vao);
        std::vector<float> vertices = interleave(s);
        glGenBuffers(1, &gpu.vertex_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        vertex_attribute(0, 3, 0);
        vertex_attribute(1, 3, 3);
        vertex_attribute(2, 2, 6);
        vertex_attribute(3, 4, 8);
        glGenBuffers(1, &gpu.index_buffer);
        // The index buffer binding is part of the vertex array's state, so it must be bound while
        // the array is still bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.index_buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.indices.size() * sizeof(uint32_t)),
                     s.indices.data(), GL_STATIC_DRAW);
        gpu.index_count = int(s.indices.size());
        glBindVertexArray(0);
        surfaces.push_back(gpu);
    }
}

const std::vector<GpuResources::Surface>& GpuResources::mesh(const std::shared_ptr<Mesh>& mesh,
                                                             FrameStats& stats) {
    if (!mesh) return NO_SURFACES;
    MeshEntry& entry = _meshes[mesh.get()];
    // A new entry has an empty owner, which counts as expired, so the first look-up uploads. The
    // owner test also catches a new mesh allocated at a dead one's address, where the revision
    // alone might match.
    if (entry.owner.expired() || entry.revision != mesh->revision()) {
        entry.owner = mesh;
        entry.revision = mesh->revision();
        upload_mesh(*mesh, entry.gpu);
        ++stats.uploads;
    }
    return entry.gpu;
}

// Leaves `name` at 0 for an absent or empty image. The caller has stored the revision by then, so
// nothing is tried again until the texture changes.
void GpuResources::upload_texture(const Texture& texture, uint32_t& name) {
    if (name) glDeleteTextures(1, &name);
    name = 0;
    const Image* image = texture.image().get();
    if (!image || image->empty()) return;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // RGBA bytes make each row a multiple of 4 long, so this alignment adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The image's own mip chain is used when it has one and mipmaps are wanted; otherwise only
    // level 0 is sent.
    int levels = texture.mipmaps() && image->has_mipmaps() ? image->level_count() : 1;
    for (int level = 0; level < levels; ++level) {
        glm::ivec2 size = image->level_size(level);
        // The sRGB format makes GL convert colour to linear when sampling; alpha is left as
        // stored.
        glTexImage2D(GL_TEXTURE_2D, level, GL_SRGB8_ALPHA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->level_data(level).data());
    }
    // Five uploaded levels give a maximum of 4. Without this limit a chain that stops early would
    // be incomplete under a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (texture.mipmaps() && levels == 1) {
        // Generation stops at the maximum level, which was just set to 0, so it is raised first or
        // no smaller levels would be made.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    bool linear = texture.filter() == Texture::Filter::LINEAR;
    // A mipmap filter is chosen only when mipmaps are on; a single-level texture gets a plain one.
    GLint min_filter = texture.mipmaps() ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                                         : (linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    GLint wrap = texture.repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

uint32_t GpuResources::texture(const std::shared_ptr<Texture>& texture, FrameStats& stats) {
    if (!texture) return 0;
    TextureEntry& entry = _textures[texture.get()];
    if (entry.owner.expired() || entry.revision != texture->revision()) {
        entry.owner = texture;
        entry.revision = texture->revision();
        upload_texture(*texture, entry.gpu);
        ++stats.uploads;
    }
    return entry.gpu;
}

// Writes 20 floats per instance: 12 for the transform, 4 colour, 4 custom. The basis is indexed
// column first, so each row gathers one component of the three axes and then the origin: identity
// at (5, 6, 7) gives (1,0,0,5), (0,1,0,6), (0,0,1,7).
void GpuResources::upload_instances(const MultiMesh& multimesh, uint32_t& buffer) {
    const auto& transforms = multimesh.transforms();
    std::vector<float> data;
    data.reserve(transforms.size() * INSTANCE_FLOATS);
    for (size_t i = 0; i < transforms.size(); ++i) {
        const Transform3D& t = transforms[i];
        for (int row = 0; row < 3; ++row)
            data.insert(data.end(), {t.basis[0][row], t.basis[1][row], t.basis[2][row], t.origin[row]});
        // Without instance colours, white leaves the material's own colour as it is.
        Color c = multimesh.use_colors() && i < multimesh.colors().size() ? multimesh.colors()[i]
                                                                          : Color(1.0f, 1.0f, 1.0f, 1.0f);
        glm::vec4 custom = multimesh.use_custom_data() && i < multimesh.custom_data().size()
                               ? multimesh.custom_data()[i]
                               : glm::vec4(0.0f);
        data.insert(data.end(), {c.r, c.g, c.b, c.a, custom.x, custom.y, custom.z, custom.w});
    }
    // The buffer name is kept across uploads, so vertex arrays already pointing at it stay valid
    // and see the new data.
    if (!buffer) glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
}

uint32_t GpuResources::instances(const std::shared_ptr<MultiMesh>& multimesh, FrameStats& stats) {
    if (!multimesh) return 0;
    InstanceEntry& entry = _instances[multimesh.get()];
    if (entry.owner.expired() || entry.revision != multimesh->revision()) {
        entry.owner = multimesh;
        entry.revision = multimesh->revision();
        upload_instances(*multimesh, entry.gpu);
        ++stats.uploads;
    }
    return entry.gpu;
}

void GpuResources::bind_instance_attributes(const Surface& surface, uint32_t buffer, int first) const {
    // Pointing attributes anew, even where they already point, makes the
    // driver check the vertex layout again at the next draw.
    if (surface.bound_instances == buffer && surface.bound_first == first &&
        surface.bound_generation == _buffer_generation)
        return;
    // These fields mirror the vertex array's state, so the surface's array must be the one bound
    // when the pointers are set below.
    surface.bound_instances = buffer;
    surface.bound_first = first;
    surface.bound_generation = _buffer_generation;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = INSTANCE_FLOATS * sizeof(float);
    // The first instance is built into the pointers: with a stride of 80 bytes, `first` = 3 starts
    // at byte 240 and slot 5 at byte 256.
    uintptr_t base = uintptr_t(first) * uintptr_t(stride);
    for (GLuint slot = 4; slot <= 8; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + (slot - 4) * 4 * sizeof(float)));
        // Divisor 1 steps the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(slot, 1);
    }
}

// Erasing destroys the surface lists that `mesh` handed out for dead meshes, so references to them
// must not be held across this call.
void GpuResources::sweep() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (!it->second.owner.expired()) {
            ++it;
            continue;
        }
        release(it->second.gpu);
        it = _meshes.erase(it);
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (!it->second.owner.expired()) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.gpu);
        it = _textures.erase(it);
    }
    for (auto it = _instances.begin(); it != _instances.end();) {
        if (!it->second.owner.expired()) {
            ++it;
            continue;
        }
        glDeleteBuffers(1, &it->second.gpu);
        // Surviving meshes may still record this buffer's name; moving the generation makes them
        // set their pointers again.
        forget_instance_bindings();
        it = _instances.erase(it);
    }
}

void GpuResources::forget_all() {
    forget_instance_bindings();
    _meshes.clear();
    _textures.clear();
    _instances.clear();
}

}  // namespace engine
