// vorna-cli and the window's start as the operator meets them: whole
// processes started, run and waited for, each against a floor measured in
// the same run, one after the other in every iteration:
//  - lookup, measure, compose --list and check against a program that reads
//    the files the command reads (vorna-process-floor read);
//  - compose --dxf of a sample (0.3 MB) and of five rows of 250 characters
//    (about 10 MB) against reading the outline files it draws and writing a
//    file of the drawing's size, flushed and renamed (vorna-process-floor write);
//  - a stock of 100,000 rows in random and in descending order loaded and
//    listed (stock list) against `sort` of the same file, time and memory;
//  - a taking (stock consume) from that stock against reading the stock
//    file and writing one of its size (vorna-process-floor write);
//  - the window's start to the main window's first frame against a bare Qt
//    window's (vorna-start-probe), offscreen, and on the X display DISPLAY
//    names when there is one;
//  - the same lookup, measure and compose --list in vorna-cli-draw, which
//    loads Qt as every command did before vorna-cli handed the drawing over.
// VORNA_BENCH_PROGRAM_DIR names another program folder to measure (one
// built from an earlier commit), the demo's by default;
// VORNA_BENCH_START_PROBE another vorna-start-probe.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramDir() {
    const char* other = std::getenv("VORNA_BENCH_PROGRAM_DIR");
    return other && *other ? std::string(other) : std::string(VORNA_DEMO_PROGRAM_DIR);
}

const std::string kProgramDir = ProgramDir();
const std::string kStartProbe = std::getenv("VORNA_BENCH_START_PROBE") ? std::getenv("VORNA_BENCH_START_PROBE")
                                                                        : VORNA_START_PROBE;
const std::string kCli = kProgramDir + "/vorna-cli";
const std::string kFloor = VORNA_PROCESS_FLOOR;

// What one process took: elapsed and processor time (user and system), and
// its peak memory.
struct Took {
    double seconds = 0, cpu = 0, peakKiB = 0;
};

// Starts `argv[0]` with its output thrown away and waits for it; false when
// it did not start or did not end with `status`.
bool RunProcess(const std::vector<std::string>& argv, Took& took, int expected = 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A process started so inherits this one's peak memory as its own
    // until it has its own program: the peak is brought down to what this
    // one holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    took.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    took.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    took.peakKiB = static_cast<double>(usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == expected;
}

// The work and its floor, one after the other in every iteration; the
// ratios of the sums (elapsed, processor time, and the peak memory). The
// work ends with `workStatus`.
void Versus(benchmark::State& state, const std::vector<std::string>& work, const std::vector<std::string>& floor,
            int workStatus = 0) {
    Took sumWork, sumFloor;
    for (auto _ : state) {
        Took w, f;
        if (!RunProcess(work, w, workStatus) || !RunProcess(floor, f)) {
            state.SkipWithError("a process failed");
            return;
        }
        state.SetIterationTime(w.seconds);
        sumWork.seconds += w.seconds, sumWork.cpu += w.cpu, sumWork.peakKiB = std::max(sumWork.peakKiB, w.peakKiB);
        sumFloor.seconds += f.seconds, sumFloor.cpu += f.cpu, sumFloor.peakKiB = std::max(sumFloor.peakKiB, f.peakKiB);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = sumFloor.seconds * 1e3 / n;
    state.counters["ratio_to_floor"] = sumWork.seconds / sumFloor.seconds;
    // The processor time alone, steadier than the elapsed time on a busy machine.
    state.counters["cpu_ms"] = sumWork.cpu * 1e3 / n;
    state.counters["cpu_ratio_to_floor"] = sumWork.cpu / std::max(sumFloor.cpu, 1e-4);
    state.counters["peak_MiB"] = sumWork.peakKiB / 1024;
    state.counters["memory_ratio_to_floor"] = sumWork.peakKiB / sumFloor.peakKiB;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The standard output of a command.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The outline files a layout's slab draws, each once, as compose --list names them.
std::vector<std::string> OutlineFiles(const std::string& layout) {
    std::set<std::string> files;
    const std::string list = Output("'" + kCli + "' compose '" + layout + "' --list");
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find('\n', start), list.size());
        const std::string line = list.substr(start, end - start);
        if (const size_t tab = line.find('\t'); tab != std::string::npos) files.insert(kProgramDir + "/" + line.substr(0, tab));
        start = end + 1;
    }
    return {files.begin(), files.end()};
}

// A folder of this run's own with the demo's files (not its programs),
// removed at the end.
class Scratch {
public:
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "vorna-process-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary directory");
        path_ = templ;
        for (const auto& e : fs::directory_iterator(kProgramDir))
            if (e.path().filename().string().rfind("vorna", 0) != 0)
                fs::copy(e.path(), path_ / e.path().filename(), fs::copy_options::recursive);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The files every command reads: the configuration and the language file.
std::vector<std::string> FloorReading(std::vector<std::string> files) {
    std::vector<std::string> argv{kFloor, "read", kProgramDir + "/Vorna.ini", kProgramDir + "/VORNA.ITA"};
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

const std::string kSample = kProgramDir + "/Rossi.LAP";

void BM_Lookup(benchmark::State& state) { Versus(state, {kCli, "lookup", "Stampa"}, FloorReading({})); }
void BM_Measure(benchmark::State& state) {
    Versus(state, {kCli, "measure", "--font", "0", "--style", "0", "--height", "5", "ROSSI MARIO"}, FloorReading({}));
}
void BM_ComposeList(benchmark::State& state) { Versus(state, {kCli, "compose", kSample, "--list"}, FloorReading({kSample})); }
void BM_Check(benchmark::State& state) {
    std::vector<std::string> files = OutlineFiles(kSample);
    files.push_back(kSample);
    files.push_back(kProgramDir + "/Scorta.maz");
    // The demo's stock is short of some pieces of the sample: the check tells so.
    constexpr int kProblemsFound = 3;
    Versus(state, {kCli, "check", kSample}, FloorReading(files), kProblemsFound);
}

// A DXF export against reading its outline files and writing a file of its size.
void Dxf(benchmark::State& state, const std::string& layout) {
    const Scratch scratch;
    const std::string out = scratch / "slab.dxf";
    Took first;
    if (!RunProcess({kCli, "compose", layout, "--dxf", out}, first)) {
        state.SkipWithError("the export failed");
        return;
    }
    const std::string size = std::to_string(fs::file_size(out));
    std::vector<std::string> floor{kFloor, "write", scratch / "floor.dxf", size};
    for (const std::string& f : OutlineFiles(layout)) floor.push_back(f);
    Versus(state, {kCli, "compose", layout, "--dxf", out}, floor);
    state.counters["dxf_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

void BM_ComposeDxfSample(benchmark::State& state) { Dxf(state, kSample); }

// Five rows of 250 characters on a slab 99,999 mm wide: the family layout
// of the demo with its texts and its width replaced.
void BM_ComposeDxfFiveRowsOf250(benchmark::State& state) {
    const Scratch scratch;
    std::string text = ReadText(kProgramDir + "/Famiglia Ricci.LAP");
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    std::string row;
    while (row.size() < 250) row += "ANNAMARIAROSSIGIOVANNIBIANCHILUCIAVERDI ";
    row.resize(250);
    lines.at(6) = "99999";
    for (size_t i : {12, 22, 32, 42, 52}) lines.at(i) = row;
    std::string layout;
    for (const std::string& l : lines) layout += l + "\r\n";
    WriteText(scratch / "Grande.LAP", layout);
    Dxf(state, scratch / "Grande.LAP");
}

constexpr int kLargeStockRows = 100000;

// A program folder whose stock holds the demo's rows and 100,000 more, in
// random order or in descending order, every count 100,000.
class LargeStock : public Scratch {
public:
    explicit LargeStock(bool descending) {
        std::vector<std::string> names;
        const std::string demo = ReadText(*this / "Scorta.maz");
        for (size_t start = 0; start < demo.size();) {
            const size_t end = std::min(demo.find('\n', start), demo.size());
            std::string line = demo.substr(start, end - start);
            size_t bar = 0;
            for (int k = 0; k < 3 && bar != std::string::npos; ++k) bar = line.find('|', bar + (k ? 1 : 0));
            if (bar != std::string::npos && line.rfind("QtaMin", 0) != 0) names.push_back(line.substr(0, bar));
            start = end + 1;
        }
        for (int i = 0; i < kLargeStockRows; ++i)
            names.push_back(std::string(i % 2 ? "Romano" : "Mirage") + "|Stile" + std::to_string(10000 + i / 20) + "|" +
                            std::to_string(i % 20));
        if (descending)
            std::sort(names.rbegin(), names.rend());
        else
            std::shuffle(names.begin(), names.end(), std::mt19937(27));
        std::string counts;
        for (int k = 0; k < 42; ++k) counts += "|100000";
        std::string stock = "QtaMin||";
        for (int k = 0; k < 42; ++k) stock += "|2";
        stock += "\r\n";
        for (const std::string& n : names) stock += n + counts + "\r\n";
        WriteText(*this / "Scorta.maz", stock);
    }
};

void StockLoad(benchmark::State& state, bool descending) {
    const LargeStock stock(descending);
    Versus(state, {kCli, "stock", "--dir", stock.Path().string(), "list"}, {"/usr/bin/sort", stock / "Scorta.maz"});
    state.counters["stock_MB"] = static_cast<double>(fs::file_size(stock / "Scorta.maz")) / 1e6;
}
void BM_StockLoad100kRandom(benchmark::State& state) { StockLoad(state, false); }
void BM_StockLoad100kDescending(benchmark::State& state) { StockLoad(state, true); }

void BM_StockConsume100k(benchmark::State& state) {
    const LargeStock stock(false);
    const std::string size = std::to_string(fs::file_size(stock / "Scorta.maz"));
    Versus(state, {kCli, "stock", "--dir", stock.Path().string(), "consume", kSample},
           {kFloor, "write", stock / "floor.maz", size, stock / "Scorta.maz"});
}

void BM_WindowStart(benchmark::State& state) {
    Versus(state, {kStartProbe, "main", kProgramDir}, {kStartProbe, "bare"});
}
// The same start against a window that shows one line of text, so what the
// start adds to Qt's font database is told from the database itself.
void BM_WindowStartAgainstOneLabel(benchmark::State& state) {
    Versus(state, {kStartProbe, "main", kProgramDir}, {kStartProbe, "label"});
}

// The same start on the X display DISPLAY names, as the operator meets it,
// against the same bare window on that display: both also wait for the
// display's server, which the offscreen platform leaves out. Skipped when
// there is no display.
void BM_WindowStartOnDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display: DISPLAY is not set (scripts/bench.sh starts one)");
        return;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string before = platform ? platform : "";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    Versus(state, {kStartProbe, "main", kProgramDir}, {kStartProbe, "bare"});
    if (platform)
        ::setenv("QT_QPA_PLATFORM", before.c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
}

// The same commands in vorna-cli-draw, against the floor of one line.
void WithQt(benchmark::State& state, const std::vector<std::string>& command) {
    std::vector<std::string> argv{kProgramDir + "/vorna-cli-draw"};
    argv.insert(argv.end(), command.begin(), command.end());
    Versus(state, argv, {kFloor});
}
void BM_LookupWithQt(benchmark::State& state) { WithQt(state, {"lookup", "Stampa"}); }
void BM_MeasureWithQt(benchmark::State& state) {
    WithQt(state, {"measure", "--font", "0", "--style", "0", "--height", "5", "ROSSI MARIO"});
}
void BM_ComposeListWithQt(benchmark::State& state) { WithQt(state, {"compose", kSample, "--list"}); }

}  // namespace

BENCHMARK(BM_Lookup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Measure)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ComposeList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Check)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ComposeDxfSample)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ComposeDxfFiveRowsOf250)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StockLoad100kRandom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockLoad100kDescending)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockConsume100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WindowStartAgainstOneLabel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WindowStartOnDisplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LookupWithQt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MeasureWithQt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ComposeListWithQt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
