// Pages of a printed PDF rendered to grey pixels by pdftoppm, and the boxes
// of their dark pixels, for measuring what a print puts on paper; and the
// pages and the text of a PDF as pdfinfo and pdftotext read them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace vorna::test {

struct Page {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    bool Dark(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] < 128; }
};

constexpr int kPageDpi = 600;
inline double Mm(int pixels) { return pixels * 25.4 / kPageDpi; }
inline int Px(double mm) { return static_cast<int>(mm * kPageDpi / 25.4); }

// Every page of `pdf`, rendered in `dir` (the images are removed again).
inline std::vector<Page> Render(const std::filesystem::path& pdf, const TempDir& dir, int dpi = kPageDpi) {
    namespace fs = std::filesystem;
    const fs::path prefix = dir / "page";
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -gray '" + pdf.string() + "' '" +
                                prefix.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().extension() == ".pgm") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Page> pages;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string magic;
        int maxValue;
        Page page;
        in >> magic >> page.width >> page.height >> maxValue;
        in.get();
        page.pixels.resize(static_cast<size_t>(page.width) * page.height);
        in.read(reinterpret_cast<char*>(page.pixels.data()), static_cast<std::streamsize>(page.pixels.size()));
        pages.push_back(std::move(page));
        fs::remove(f);
    }
    return pages;
}

// The box of the dark pixels of a page region, in pixels.
struct Box {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

inline Box DarkBox(const Page& page, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = std::max(0, y0); y < std::min(page.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(page.width, x1); ++x)
            if (page.Dark(x, y)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// How many pages `pdf` has, as pdfinfo reads it; -1 when it cannot be read.
inline int PdfPageCount(const std::filesystem::path& pdf) {
    const std::string command = "pdfinfo '" + pdf.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    int pages = -1;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    ::pclose(pipe);
    return pages;
}

// The text of `pdf` (of its page `page` alone when one is given), as
// pdftotext reads it; with `layout`, in the places it stands on the page.
inline std::string PdfText(const std::filesystem::path& pdf, int page = 0, bool layout = false) {
    const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    const std::string command =
        std::string("pdftotext") + (layout ? " -layout" : "") + range + " '" + pdf.string() + "' -";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (pipe) ::pclose(pipe);
    return text;
}

}  // namespace vorna::test
