// Which GL renderer strings mean the CPU rasterises every fragment.

#include <gtest/gtest.h>

#include <string_view>

#include "engine/render/software_gl.hpp"

namespace {

// A driver's renderer string with the answer names_software must give for it.
struct RendererName {
    std::string_view name;
    bool software;
};

// The AMD row carries an LLVM version too, so matching on that word would misreport a GPU. The
// capitals row needs case ignored, and an empty name counts as not software.
TEST(SoftwareGl, TellsCpuRasterisersFromGpus) {
    const RendererName CASES[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"GDI Generic Software Rasterizer", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
        {"", false},
    };
    for (const auto& c : CASES) EXPECT_EQ(engine::SoftwareGl::names_software(c.name), c.software) << c.name;
}

}  // namespace
