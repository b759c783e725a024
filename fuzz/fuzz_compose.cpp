// A layout file all the way out, as vorna-cli takes it: read, brought
// within the slab's limits, composed, printed on an in-memory print job and
// drawn as DXF in memory. No layout may hang or blow up any of it.
#include <cstring>
#include <memory>

#include "compose.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "fuzz_support.h"
#include "layoutfile.h"
#include "messages.h"
#include "outline.h"
#include "render.h"
#include "slablimits.h"

namespace {

// A program directory with two typefaces; every style has a picture and an
// outline, at every height, for the characters a slab is made of.
vorna::TdmVorna& Module() {
    static std::unique_ptr<vorna::TdmVorna> dm = [] {
        const std::filesystem::path dir = vorna::fuzz::ScratchDir() / "program";
        std::filesystem::create_directories(dir);
        const char* ini =
            "[Vorna]\r\ndbMessaggi=VORNA.ITA\r\nPersonalizzazione=0\r\n[Font]\r\nNFont=2\r\nTipoFont1=Romano\r\n"
            "TipoFont2=Mirage\r\n[TipoFont1]\r\nNStili=1\r\nStile1=Classico\r\nFontStile1=Serif\r\n"
            "DirStile1=Romano\\Classico\\\r\n[TipoFont2]\r\nNStili=1\r\nStile1=Bastone\r\nFontStile1=Sans\r\n"
            "DirStile1=Mirage\\Bastone\\\r\n";
        vorna::fuzz::Scratch("program/Vorna.ini", reinterpret_cast<const uint8_t*>(ini), std::strlen(ini));
        vorna::WriteLanguageFile(dir / "VORNA.ITA", {{"FogliKO", "Troppi fogli"}, {"FuoriLimiti", "Fuori limiti"}});
        auto module = std::make_unique<vorna::TdmVorna>(dir);
        module->LoadTypefaceCatalogue();

        vorna::Outline piece;  // a box with a hole
        vorna::OutlineEntity box, hole;
        box.polyline.vertices = {{0, 0}, {8, 0}, {8, 10}, {0, 10}, {0, 0}};
        hole.kind = vorna::OutlineEntity::Kind::Circle;
        hole.circle = {{4, 5}, 1.5};
        piece.entities = {box, hole};
        const std::string characters = " *+-.,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int font = 0; font < 2; ++font) {
            const std::string style = font == 0 ? "Romano/Classico/" : "Mirage/Bastone/";
            for (unsigned char c : characters) {
                const std::string code = std::to_string(c);
                vorna::fuzz::Scratch(("program/" + style + code + ".WMF").c_str(), nullptr, 0);
                for (const vorna::TRecCorpi& height : module->Catalogue().Corpi(font)) {
                    std::filesystem::create_directories(dir / style / height.sCorpo);
                    vorna::WriteOutlineFile(dir / style / height.sCorpo / (code + ".STA"), piece);
                }
            }
        }
        return module;
    }();
    return *dm;
}

// A print job of A4 that keeps nothing of what it is given.
class MemoryJob : public vorna::fuzz::NullCanvas {
public:
    int PrintableWidthMM() const override { return 200; }
    int PrintableHeightMM() const override { return 287; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorna::TdmVorna& dm = Module();
    vorna::Layout layout;
    vorna::Utf8Text error;
    if (!vorna::ParseLayoutFile(vorna::fuzz::Bytes(data, size), layout, error)) return 0;
    // vorna-cli refuses what is out of range; composing the bounded layout
    // covers what it would compose.
    (void)vorna::BoundLayout(layout);
    try {
        dm.Slab() = layout;
        dm.bStampa = true;
        vorna::BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
        const vorna::ComposedSlab slab = vorna::ComposeSlab(dm.Composition(), [](const std::string&) {});
        (void)vorna::FormatDxf(dm.ProgramDirectory(), slab);
        dm.Print().lstStampa = slab.PrintList();
        MemoryJob job;
        const vorna::TemplateInput input = dm.Template();
        vorna::CheckPrintSheets(dm.Messaggi, input, job);
        vorna::RenderPrintList(dm.Messaggi, input, dm.ProgramDirectory(), job, [](const vorna::Utf8Text&) {});
    } catch (const vorna::CompositionError&) {
    } catch (const vorna::IoError&) {
    }
    return 0;
}
