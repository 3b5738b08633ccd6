#pragma once
// A measure beside its anchor in the same run: rounds alternate the two, and the counters give
// the ratio of their minimum times and of their median times (and each side's median) next to
// the goal, so a machine busy with other work moves both sides alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

class AnchorRatio {
public:
    // Seconds that f takes, once, on the wall clock (waits for other threads count).
    template <typename F> static double seconds(F&& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Seconds of this thread's processor time that f takes, once (time the thread is not
    // running, on a shared machine, does not count).
    template <typename F> static double cpuSeconds(F&& f) {
        const double start = threadCpu();
        f();
        return threadCpu() - start;
    }

    void add(double measure, double anchor) {
        m_measure.push_back(measure);
        m_anchor.push_back(anchor);
    }

    // unit: the scale of the time counters (1e3 for milliseconds, 1e9 for nanoseconds).
    void report(benchmark::State& state, const std::string& unit, double scale, double goalRatio) const {
        if (m_measure.empty()) return;
        state.counters["ratio_min"] = min(m_measure) / min(m_anchor);
        state.counters["ratio_median"] = median(m_measure) / median(m_anchor);
        state.counters["goal_ratio"] = goalRatio;
        state.counters["median_" + unit] = median(m_measure) * scale;
        state.counters["anchor_median_" + unit] = median(m_anchor) * scale;
    }

    static double min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

private:
    static double threadCpu() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    std::vector<double> m_measure, m_anchor;
};
