// The names that tell a rasteriser running on the processor, on both
// backends: OpenGL's renderer strings and Windows' adapter descriptions.
#include "platform/common/software_rasteriser.h"

#include <gtest/gtest.h>

namespace {

// A match must be found anywhere in the name and in either case: "zink (llvmpipe ..." and
// "LLVMPIPE" both count. "LLVM" alone must not, since the Radeon and SVGA3D rows carry it and
// expect false.
TEST(SoftwareRasteriser, IsToldByItsName) {
    const struct {
        // Holds adapter descriptions as well as OpenGL strings; null and empty both expect false.
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"virgl (llvmpipe)", true},
        {"GDI Generic", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Microsoft Basic Display Adapter", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"SVGA3D; build: RELEASE;  LLVM;", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        // A null name is replaced in the message because streaming a null char pointer is
        // undefined.
        EXPECT_EQ(NamesSoftwareRasteriser(c.glRenderer), c.software)
            << (c.glRenderer != nullptr ? c.glRenderer : "(none)");
    }
}

}  // namespace
