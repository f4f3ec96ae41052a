// Reading a generated survey into SPS files in memory beside a plain line count of the same file:
// 1,000,000 receiver points and 10,000,000 relation records by default (VELMOR_BENCH_SCALE, a
// fraction such as 0.1, to change), written once to a temporary folder that is removed at exit.
// The counters give records per second and the memory the points take per point.
#include "domain/SPSFileData.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class Survey {
public:
    static Survey& Get() {
        static Survey survey;
        return survey;
    }
    std::string receivers;
    std::string relations;
    std::int64_t receiverCount = 0;
    std::int64_t relationCount = 0;

private:
    Survey() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-sps-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        const char* scaleText = std::getenv("VELMOR_BENCH_SCALE");
        const double scale = scaleText ? std::max(std::atof(scaleText), 0.0001) : 1.0;
        const long lines = std::max(1L, static_cast<long>(1000 * scale));
        receivers = (folder_ / "survey.rps").string();
        relations = (folder_ / "survey.xps").string();
        const char* header = "H00 SPS format version num.     SPS 2.1;                                        \r\n";

        std::FILE* out = std::fopen(receivers.c_str(), "wb");
        std::fputs(header, out);
        for (long line = 0; line < lines; ++line)
            for (int station = 0; station < 1000; ++station, ++receiverCount)
                std::fprintf(out, "R%10.2f%10.2f  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d\r\n", 1000.0 + line,
                             2000.0 + station, station % 7, 0.0, 0, 0, 0.0, 600000.0 + station * 12.5,
                             6500000.0 + line * 50.0, 25.0 + station % 13 * 0.1, 0, 0);
        std::fclose(out);

        // Each shot recorded by ten receiver lines: ten relation records.
        out = std::fopen(relations.c_str(), "wb");
        std::fputs(header, out);
        for (long line = 0; line < lines; ++line)
            for (int shot = 0; shot < 1000; ++shot)
                for (int spread = 0; spread < 10; ++spread, ++relationCount)
                    std::fprintf(out, "X%6d%8ld11%10.2f%10.2f1%5d%5d1%10.2f%10.2f%10.2f1\r\n", 1,
                                 line * 1000 + shot + 1, 3000.0 + line, 5000.0 + shot, spread * 240 + 1,
                                 spread * 240 + 240, 1000.0 + (line + spread) % 1000, 2000.0 + shot % 760,
                                 2239.0 + shot % 760);
        std::fclose(out);
    }
    ~Survey() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

std::int64_t FileSize(const std::string& path) { return static_cast<std::int64_t>(std::filesystem::file_size(path)); }

// The plain line count: read the bytes and count the line feeds.
void CountLines(benchmark::State& state, const std::string& path) {
    std::vector<char> buffer(1 << 20);
    std::int64_t lines = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        lines = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            lines += std::count(buffer.data(), buffer.data() + n, '\n');
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.SetItemsProcessed(state.iterations() * lines);
}

void ReadFile(benchmark::State& state, const std::string& path, char type, std::int64_t records) {
    std::int64_t read = 0;
    double bytesPerRecord = 0;
    for (auto _ : state) {
        const std::size_t before = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
        Domain::SPS::TFileData file;
        Domain::SPS::SPSFileData_parms_struct parms;
        parms.fileName = path;
        parms.recordType = type;
        parms.openMode = 1;
        if (!file.Open(parms, {}, nullptr))
            state.SkipWithError("the survey could not be read");
        read = 0;
        for (const auto& line : file.lines)
            read += line.RecordCount();
        bytesPerRecord = static_cast<double>(::mallinfo2().uordblks + ::mallinfo2().hblkhd - before) / static_cast<double>(std::max<std::int64_t>(read, 1));
    }
    if (read != records)
        state.SkipWithError("records lost");
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.SetItemsProcessed(state.iterations() * read);
    state.counters["bytes_per_record"] = bytesPerRecord;
    state.counters["record_size"] =
        static_cast<double>(type == 'X' ? sizeof(Domain::SPS::relation_struct) : sizeof(Domain::SPS::point_struct));
}

void BM_CountReceiverLines(benchmark::State& s) { CountLines(s, Survey::Get().receivers); }
void BM_ReadReceivers(benchmark::State& s) { ReadFile(s, Survey::Get().receivers, 'R', Survey::Get().receiverCount); }
void BM_CountRelationLines(benchmark::State& s) { CountLines(s, Survey::Get().relations); }
void BM_ReadRelations(benchmark::State& s) { ReadFile(s, Survey::Get().relations, 'X', Survey::Get().relationCount); }

}  // namespace

BENCHMARK(BM_CountReceiverLines)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReceivers)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountRelationLines)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRelations)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
