// Writes and reads a 64 KiB record of mixed values; memcpy of the same bytes is the yardstick.
#include "protocol/DataInputStream.h"
#include "protocol/DataOutputStream.h"
#include "protocol/GeneralParam.h"
#include "protocol/WireRecord.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// About 64 KiB of stop-like entries: an int, a double, a flag, a name and a nested record.
const std::vector<QString>& names() {
    // Built once on first use, so all three benchmarks share the same 1,300 names and so the same
    // bytes.
    static const std::vector<QString> n = [] {
        std::vector<QString> v;
        for (int i = 0; i < 1300; ++i) v.push_back(QStringLiteral("武林广场站%1").arg(i));
        return v;
    }();
    return n;
}

// Each entry is an int, a double, a flag, a UTF string and then a nested GeneralParam. readMixed
// reads them back in exactly this order, so any change here must be made there too.
QByteArray writeRecord() {
    DataOutputStream out;
    GeneralParam p;
    int i = 0;
    for (const QString& name : names()) {
        out.writeInt(i);
        out.writeDouble(116.0 + i * 1e-4);
        out.writeBoolaen(i % 2 == 0);
        out.writeUTF(name);
        // The same GeneralParam is reused, and only int1 changes. It carries the entry's index,
        // for example 0 for the first entry, before i moves on.
        p.int1 = i++;
        wire::writeRecord(out, p);
    }
    return out.toByteArray();
}

QByteArray mixedRecord() { return writeRecord(); }

void writeMixed(benchmark::State& state) {
    // The record is measured once, outside the timed loop, so bytes per second counts one record
    // per iteration.
    const auto size = mixedRecord().size();
    for (auto _ : state) benchmark::DoNotOptimize(writeRecord());
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["bytes"] = static_cast<double>(size);
}

void readMixed(benchmark::State& state) {
    const QByteArray bytes = mixedRecord();
    for (auto _ : state) {
        DataInputStream in(bytes);
        // Each pass of this loop consumes one whole entry. The loop ends when the stream is used
        // up.
        while (in.remaining() > 0) {
            benchmark::DoNotOptimize(in.readInt());
            benchmark::DoNotOptimize(in.readDouble());
            benchmark::DoNotOptimize(in.readBoolean());
            benchmark::DoNotOptimize(in.readUTF());
            benchmark::DoNotOptimize(wire::readRecord<GeneralParam>(in));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void memcpyBaseline(benchmark::State& state) {
    const QByteArray bytes = mixedRecord();
    // The destination is allocated before timing, so only the copy is measured. ClobberMemory
    // keeps the copy from being dropped.
    std::vector<char> dst(bytes.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), bytes.constData(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

}  // namespace

BENCHMARK(writeMixed);
BENCHMARK(readMixed);
BENCHMARK(memcpyBaseline);
BENCHMARK_MAIN();
