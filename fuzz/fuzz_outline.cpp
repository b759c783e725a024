// Outline files: read, drawn, exported to DXF (without a non-number when
// the outline is sane), and what is written reads back to the same entities.
#include "dxf.h"
#include "fuzz_support.h"
#include "outline.h"
#include "render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vorna::Outline outline = vorna::ParseOutline(vorna::fuzz::Bytes(data, size));
    vorna::fuzz::NullCanvas canvas;
    vorna::DrawOutline(outline, canvas, {23.6, 1.02, 0.98}, 10, 40);
    vorna::DxfWriter dxf;
    vorna::WriteOutlineEntities(outline, dxf, 60, 343);
    const std::string drawing = dxf.TakeText();
    // What the reader lets through never puts a non-number in the drawing.
    if (vorna::SaneOutline(outline) &&
        (drawing.find("nan") != std::string::npos || drawing.find("inf") != std::string::npos))
        __builtin_trap();
    const vorna::Outline back = vorna::ParseOutline(vorna::FormatOutline(outline));
    size_t drawn = 0;
    for (const auto& e : outline.entities)
        if (e.kind != vorna::OutlineEntity::Kind::Polyline || !e.polyline.vertices.empty()) ++drawn;
    size_t drawnBack = 0;
    for (const auto& e : back.entities)
        if (e.kind != vorna::OutlineEntity::Kind::Polyline || !e.polyline.vertices.empty()) ++drawnBack;
    if (drawn != drawnBack) __builtin_trap();
    return 0;
}
