// Runs every benchmark, then prints each one's time as a multiple of the page
// floor (fill one 640x480 page and copy it to the other), the yardstick of our
// speed goals.

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        const auto floor = perIteration_.find("BM_PageFloor");
        if (floor == perIteration_.end() || floor->second <= 0) return;
        std::cout << "\nTime per iteration as a multiple of BM_PageFloor:\n";
        for (const auto& [name, time] : perIteration_) {
            std::cout << "  " << name << ": " << time / floor->second << "x\n";
        }
    }

private:
    std::map<std::string, double> perIteration_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
