// vorna-cli as the operator's scripts run it: whole processes started,
// run and waited for, each against a floor measured in the same run (a
// C++ program without Qt that writes one line), and against the same
// command in vorna-cli-draw, which loads Qt as every command did before
// vorna-cli handed the drawing over to it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kProgramDir = VORNA_DEMO_PROGRAM_DIR;

// Starts `argv[0]` with its output thrown away and waits for it, adding the
// processor time it took (user and system) to `cpu`; false when it did not
// start or did not end with status 0.
bool RunProcess(const std::vector<std::string>& argv, double& cpu) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One command of `tool` (vorna-cli or vorna-cli-draw) from the demo program
// directory, and the floor, one after the other in every iteration.
void Command(benchmark::State& state, const std::string& tool, const std::vector<std::string>& command) {
    std::vector<std::string> argv{kProgramDir + "/" + tool};
    argv.insert(argv.end(), command.begin(), command.end());
    const std::vector<std::string> floorArgv{VORNA_PROCESS_FLOOR};
    double work = 0, floor = 0, workCpu = 0, floorCpu = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = RunProcess(argv, workCpu);
        const auto t1 = Clock::now();
        const bool floorOk = RunProcess(floorArgv, floorCpu);
        const auto t2 = Clock::now();
        if (!ok || !floorOk) {
            state.SkipWithError("a process failed");
            return;
        }
        state.SetIterationTime(Seconds(t1 - t0));
        work += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
    }
    state.counters["ratio_to_floor"] = work / floor;
    // The processor time alone, steadier than the elapsed time on a busy machine.
    state.counters["cpu_ms"] = workCpu * 1e3 / static_cast<double>(state.iterations());
    state.counters["cpu_ratio_to_floor"] = workCpu / floorCpu;
}

const std::vector<std::string> kLookup{"lookup", "Stampa"};
const std::vector<std::string> kMeasure{"measure", "--font", "0", "--style", "0", "--height", "5", "ROSSI MARIO"};
const std::vector<std::string> kComposeList{"compose", kProgramDir + "/Rossi.LAP", "--list"};

void BM_Lookup(benchmark::State& state) { Command(state, "vorna-cli", kLookup); }
void BM_Measure(benchmark::State& state) { Command(state, "vorna-cli", kMeasure); }
void BM_ComposeList(benchmark::State& state) { Command(state, "vorna-cli", kComposeList); }
void BM_LookupWithQt(benchmark::State& state) { Command(state, "vorna-cli-draw", kLookup); }
void BM_MeasureWithQt(benchmark::State& state) { Command(state, "vorna-cli-draw", kMeasure); }
void BM_ComposeListWithQt(benchmark::State& state) { Command(state, "vorna-cli-draw", kComposeList); }

}  // namespace

BENCHMARK(BM_Lookup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Measure)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ComposeList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LookupWithQt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MeasureWithQt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ComposeListWithQt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
