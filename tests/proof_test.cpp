// The proof the family signs: on the sample slabs and on odd ones, no text
// is written over another text, over a line or over the slab and its
// pieces, nothing leaves the page, and the page says whom it is for, which
// slab it is and whether it is a draft.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "commands.h"
#include "compose.h"
#include "datamodule.h"
#include "demo_language.h"
#include "files.h"
#include "fixture.h"
#include "layoutfile.h"
#include "proof.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::TempDir;

using Demo = test::DemoInLanguage;

// Everything the test may say about a page that is not clean.
std::string Describe(const ProofText& t) {
    const ProofBox b = TextBox(t);
    return "\"" + t.text + "\" at " + std::to_string(b.left) + ", " + std::to_string(b.top) + " - " +
           std::to_string(b.right) + ", " + std::to_string(b.bottom);
}

// Every text apart from every other text, every line and the slab with its
// pieces; texts, lines and the slab inside the printable part of the page.
void ExpectClean(const ProofPage& page) {
    const ProofBox printable{8, 8, page.width - 8, page.height - 8};
    const ProofBox drawn = page.Drawn();
    EXPECT_TRUE(drawn.Inside(printable));
    for (const ProofLine& l : page.lines) EXPECT_TRUE(LineBox(l).Inside(printable));
    for (size_t i = 0; i < page.texts.size(); ++i) {
        const ProofText& t = page.texts[i];
        const ProofBox box = TextBox(t);
        EXPECT_TRUE(box.Inside(printable)) << Describe(t);
        EXPECT_FALSE(box.Meets(drawn)) << Describe(t);
        for (size_t j = i + 1; j < page.texts.size(); ++j)
            EXPECT_FALSE(box.Meets(TextBox(page.texts[j]))) << Describe(t) << " and " << Describe(page.texts[j]);
        for (const ProofLine& l : page.lines)
            EXPECT_FALSE(box.Meets(LineBox(l))) << Describe(t) << " and the line " << l.x1 << ", " << l.y1 << " - "
                                                << l.x2 << ", " << l.y2;
    }
}

std::optional<ProofText> Find(const ProofPage& page, const std::string& text) {
    for (const ProofText& t : page.texts)
        if (t.text == text) return t;
    return std::nullopt;
}

// The line to write on after a label: on its baseline, starting right of it.
bool HasLineAfter(const ProofPage& page, const ProofText& label) {
    const ProofBox box = TextBox(label);
    return std::any_of(page.lines.begin(), page.lines.end(), [&](const ProofLine& l) {
        return l.y1 == label.y && l.y2 == label.y && l.x1 > box.right && l.x2 - l.x1 >= 30;
    });
}

// A slab with pieces as the composition would place them: slab mm.
struct OddSlab {
    const char* what;
    int32_t width, height, side, top, bottom;
    std::vector<ProofPiece> pieces;
};

std::vector<ProofPiece> Row(double x, double top, int count, double size) {
    std::vector<ProofPiece> row;
    for (int i = 0; i < count; ++i) row.push_back({"", "Romano\\Classico\\5\\65.STA", x + i * size, top, size * 0.8, size});
    return row;
}

TEST(ProofPage, OddSlabsAreDrawnWithEveryLabelApartAndOnThePage) {
    const OddSlab slabs[] = {
        {"the sample Esposito", 700, 550, 50, 50, 40, Row(100, 80, 8, 60)},
        {"the sample Famiglia Ricci", 900, 700, 60, 60, 60, Row(100, 100, 10, 70)},
        {"a long slab", 3000, 600, 150, 80, 80, Row(300, 100, 20, 120)},
        {"short margins", 800, 600, 5, 3, 2, Row(10, 5, 10, 70)},
        {"a short bottom margin", 1000, 700, 60, 80, 1, Row(100, 500, 10, 80)},
        {"a very wide slab", 6000, 300, 40, 20, 20, Row(100, 40, 30, 200)},
        {"a very tall slab", 400, 3000, 30, 100, 200, Row(40, 200, 3, 100)},
        {"a slab of 1 mm", 1, 1, 0, 0, 0, {}},
        {"the largest slab", 99999, 99999, 99999, 99999, 99999, {}},
        {"margins that leave no room", 500, 400, 300, 250, 250, Row(0, 0, 2, 100)},
        {"pieces beyond every edge", 800, 600, 50, 60, 60,
         [] {
             auto pieces = Row(-150, -40, 14, 80);
             pieces.push_back({"", "x", 300, 580, 100, 90});
             return pieces;
         }()},
        {"a piece far away", 600, 400, 20, 20, 20, {{"", "x", 2500, 1800, 60, 60}}},
    };
    for (const char* language : {"VORNA.ITA", "VORNA.DEU", "VORNA.ENU"}) {
        Demo demo(language);
        TdmVorna dm(demo.Path());
        const ProofDetails details{"Famiglia Esposito Russo", "2026/0118", "7F3A-19C2", false, ""};
        for (const OddSlab& slab : slabs) {
            SCOPED_TRACE(std::string(language) + ", " + slab.what);
            dm.Slab().iLarghezza = slab.width, dm.Slab().iAltezza = slab.height;
            dm.Slab().iBLat = slab.side, dm.Slab().iBSup = slab.top, dm.Slab().iBInf = slab.bottom;
            const ProofPage page = LayoutProof(dm.Messaggi, dm.Config(), dm.Slab(), slab.pieces, "05/03/2026", details);
            ExpectClean(page);
            // Not drawn smaller than it needs: at the next smaller
            // standard scale (at most 2.5 times larger) it would not fit.
            const ProofBox drawn = page.Drawn();
            if (page.scale > 1) {
                EXPECT_GT(std::max((drawn.right - drawn.left) / (page.width - 24), (drawn.bottom - drawn.top) / (page.height - 24)),
                          0.3)
                    << "scale 1:" << page.scale;
            }
            for (int32_t mm : {slab.width, slab.height})
                EXPECT_TRUE(Find(page, std::to_string(mm) + " mm")) << mm;
        }
    }
}

TEST(ProofPage, SaysWhomItIsForWhichSlabItIsAndWhetherItIsApproved) {
    Demo demo;
    TdmVorna dm(demo.Path());
    dm.Slab().iLarghezza = 800, dm.Slab().iAltezza = 600, dm.Slab().iBLat = 50, dm.Slab().iBSup = 60, dm.Slab().iBInf = 60;
    const std::vector<ProofPiece> pieces = Row(100, 100, 8, 70);
    struct Case {
        ProofDetails details;
        std::vector<std::string> shown, notShown;
    } cases[] = {
        {{"Famiglia Rossi", "118/26", "7F3A-19C2", false, ""},
         {"Cliente: Famiglia Rossi", "Ordine n. 118/26", "Codice lastra: 7F3A-19C2", "Bozza per l'approvazione"},
         {"Approvata"}},
        {{"", "", "", false, ""}, {"Bozza per l'approvazione"}, {"Cliente: ", "Ordine n. ", "Codice lastra: "}},
        {{"", "", "0000-0001", true, ""}, {"Approvata", "Codice lastra: 0000-0001"}, {"Bozza per l'approvazione"}},
        {{"Rossi", "", "", true, "04/03/2026"}, {"Approvata il 04/03/2026", "Cliente: Rossi"}, {"Approvata", "Ordine n. "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details.customer + "|" + c.details.order + "|" + c.details.code);
        const ProofPage page = LayoutProof(dm.Messaggi, dm.Config(), dm.Slab(), pieces, "05/03/2026", c.details);
        ExpectClean(page);
        for (const std::string& text : c.shown) EXPECT_TRUE(Find(page, text)) << text;
        for (const std::string& text : c.notShown) EXPECT_FALSE(Find(page, text)) << text;
        // A line to sign and one to date, each after its label.
        for (const char* label : {"Firma per approvazione", "Data"}) {
            const std::optional<ProofText> t = Find(page, label);
            ASSERT_TRUE(t) << label;
            EXPECT_TRUE(HasLineAfter(page, *t)) << label;
        }
    }

    // A customer's name as long as the dialog takes goes on over two rows,
    // whole, in portrait as in landscape.
    std::string name;
    while (name.size() + 9 <= kProofCustomerChars) name += "WWWWWWWW ";
    for (int32_t height : {600, 2000}) {
        dm.Slab().iAltezza = height;
        const ProofPage page = LayoutProof(dm.Messaggi, dm.Config(), dm.Slab(), pieces, "05/03/2026",
                                           {name, std::string(kProofOrderChars, 'M'), "7F3A-19C2", false, ""});
        ExpectClean(page);
        std::string printed;
        for (const ProofText& t : page.texts)
            if (t.text.find("WWW") != std::string::npos) printed += t.text + " ";
        EXPECT_EQ(printed, "Cliente: " + name) << height;
        EXPECT_TRUE(Find(page, "Ordine n. " + std::string(kProofOrderChars, 'M')));
    }
}

TEST(ProofPage, IsApprovedOnlyWhenTheLastApprovalCarriesTheSlabsCode) {
    Demo demo;
    TdmVorna dm(demo.Path());
    ComposedSlab slab;
    slab.settings.iLarghezza = 800, slab.settings.iAltezza = 600;
    const std::string code = SlabCode(slab);
    Approval last{"2026-03-04 10:15:00", "Rossi.LAP", code, "Famiglia Rossi"};
    const struct {
        const char* what;
        std::optional<ApprovalState> state;  // none: the approvals cannot be looked at
        bool approved;
        const char* approvedOn;
    } cases[] = {
        {"approved with this code", ApprovalState{true, true, last}, true, "04/03/2026"},
        {"approved with another code", ApprovalState{true, false, last}, false, ""},
        {"never approved", ApprovalState{}, false, ""},
        {"approvals out of reach", std::nullopt, false, ""},
        {"approved, its time unreadable", ApprovalState{true, true, {"?", "Rossi.LAP", code, ""}}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProofDetails details{"Rossi", "", "old", true, "01/01/2000"};  // what an earlier proof left
        std::string asked;
        SetProofApproval(
            dm.Messaggi, slab,
            [&](const std::string& wanted) {
                asked = wanted;
                if (!c.state) throw IoError(Utf8Text("the server is out of reach"));
                return *c.state;
            },
            details);
        EXPECT_EQ(asked, code);
        EXPECT_EQ(details.code, code);
        EXPECT_EQ(details.approved, c.approved);
        EXPECT_EQ(details.approvedOn, c.approvedOn);
        EXPECT_EQ(details.customer, "Rossi");
    }
}

// The proofs `vorna-cli compose --proof` lays out, kept instead of written.
struct Composed {
    int status = -1;
    std::string err;
    std::optional<ProofPage> page;
};
Composed ComposeProof(const fs::path& dir, const fs::path& layout, std::vector<std::string> more = {}) {
    Composed c;
    const cli::ProofWriter keep = [&](const fs::path&, const ProofPage& page, const fs::path&) { c.page = page; };
    std::vector<std::string> args = {"compose", "--dir", dir.string(), layout.string(), "--proof", "p.pdf"};
    args.insert(args.end(), more.begin(), more.end());
    std::ostringstream out, err;
    c.status = cli::Run(args, dir, out, err, {}, keep);
    c.err = err.str();
    return c;
}

TEST(ProofPage, TheSamplesAndOddSlabsComposedByTheCommandLineToolAreClean) {
    for (const char* language : {"VORNA.ITA", "VORNA.DEU"}) {
        Demo demo(language);
        TempDir work;
        std::vector<std::pair<std::string, fs::path>> layouts;
        for (const char* sample : {"Rossi", "Bianchi", "Esposito", "Famiglia Ricci"})
            layouts.push_back({sample, demo / (std::string(sample) + ".LAP")});
        // The sample slabs made odd: long, tall, with narrow margins, and
        // with rows wider and taller than the slab, beyond its edges.
        auto odd = [&](const char* what, const char* sample, int32_t width, int32_t height, int32_t side, int32_t top,
                       int32_t bottom) {
            Layout layout;
            Utf8Text error;
            ASSERT_TRUE(ReadLayoutFile(demo / sample, layout, error)) << error;
            layout.iLarghezza = width, layout.iAltezza = height;
            layout.iBLat = side, layout.iBSup = top, layout.iBInf = bottom;
            WriteLayoutFile(work / (std::string(what) + ".LAP"), layout);
            layouts.push_back({what, work / (std::string(what) + ".LAP")});
        };
        odd("long", "Rossi.LAP", 3000, 600, 150, 80, 80);
        odd("tall", "Esposito.LAP", 500, 2500, 40, 300, 200);
        odd("narrow margins", "Famiglia Ricci.LAP", 900, 700, 4, 3, 2);
        odd("overhanging", "Rossi.LAP", 300, 200, 20, 20, 20);
        for (const auto& [what, layout] : layouts) {
            SCOPED_TRACE(std::string(language) + ", " + what);
            const Composed c = ComposeProof(demo.Path(), layout, {"--customer", "Famiglia Russo", "--order", "A-17"});
            ASSERT_EQ(c.status, 0) << c.err;
            ASSERT_TRUE(c.page);
            const ProofPage& page = *c.page;
            EXPECT_GT(page.pieces.size(), 3u);
            ExpectClean(page);
            const ProofBox drawn = page.Drawn();
            if (what == "overhanging") {  // the rows stand past the slab's sides
                EXPECT_LT(drawn.left, page.slabLeft - 1);
            }
            const bool italian = std::string(language) == "VORNA.ITA";
            EXPECT_TRUE(Find(page, italian ? "Cliente: Famiglia Russo" : "Kunde: Famiglia Russo"));
            EXPECT_TRUE(Find(page, italian ? "Ordine n. A-17" : "Auftrag Nr. A-17"));
            EXPECT_TRUE(Find(page, italian ? "Bozza per l'approvazione" : "Entwurf zur Freigabe"));
        }
    }
}

TEST(ProofPage, TheCustomerAndTheOrderGoWithAProofAndArePrintedAsGiven) {
    Demo demo;
    const fs::path rossi = demo / "Rossi.LAP";
    // Windows-1252 on the page, from UTF-8 on the command line.
    const Composed c = ComposeProof(demo.Path(), rossi, {"--customer", " Fam. Müller-Lüdenscheidt ", "--order", "N° 7"});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_TRUE(Find(*c.page, "Cliente: Fam. M\xFCller-L\xFC" "denscheidt"));
    EXPECT_TRUE(Find(*c.page, "Ordine n. N\xB0 7"));
    const std::vector<std::string> refused[] = {
        {"--customer", "Łukasz"},                                   // not on the page's code page
        {"--customer", "Rossi\nBianchi"},                         // a control character
        {"--order", std::string(kProofOrderChars + 1, '7')},       // longer than the dialog takes
        {"--customer", std::string(kProofCustomerChars + 1, 'A')},
    };
    for (const auto& more : refused) {
        const Composed r = ComposeProof(demo.Path(), rossi, more);
        EXPECT_EQ(r.status, 2) << more[0];
        EXPECT_FALSE(r.page) << more[0];
        EXPECT_NE(r.err.find(more[0]), std::string::npos) << r.err;
    }
    // Without a proof there is nothing to print them on.
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run({"compose", "--dir", demo.Path().string(), rossi.string(), "--list", "--customer", "Rossi"},
                       demo.Path(), out, err),
              2);
    EXPECT_NE(err.str().find("--customer goes with --proof"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace vorna
