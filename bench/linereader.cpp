// Reading a large survey file through the line readers, plain and zipped, beside `wc -l` on the
// same file. The file (1 GiB by default; VELMOR_BENCH_MB to change) is built once in a temporary
// folder that is removed at exit. Throughput is shown as bytes per second.
#include "app/DataSource.h"
#include "app/StreamSource.h"
#include "app/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Built on the first call to Get, so one survey file and its archive serve all the benchmarks of a
// run. The constructor writes the plain file and then zips it under the member name; the static's
// destructor removes the folder at exit. The size is that of the plain text, also when the archive
// is read.
class SurveyFiles {
public:
    static SurveyFiles& Get() {
        static SurveyFiles files;
        return files;
    }
    std::string plain;
    std::string zip;
    std::string member;
    std::int64_t size = 0;

private:
    SurveyFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and
        // the folder's name is known only after the call.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        const char* mb = std::getenv("VELMOR_BENCH_MB");
        const std::int64_t wanted = (mb ? std::atoll(mb) : 1024) * 1024 * 1024;
        plain = (folder_ / "survey.sps").string();
        std::FILE* out = std::fopen(plain.c_str(), "wb");
        // SPS point records: 80 columns and CR LF, numbers varying so that the archive is realistic.
        char line[96];
        // The loop stops at the first record that reaches the wanted size, so the file may run
        // over by part of a record. Record 1234 has 1000 + 1234 / 500 = 1002.00 in its first field
        // and 2000 + 234 * 2.5 = 2585.00 in its second.
        for (long i = 0; size < wanted; ++i) {
            const int n = std::snprintf(line, sizeof line, "S%10.2f%10.2f  1V1%10.1f%10.1f%10.1f%5d%6ld\r\n",
                                        1000.0 + i / 500, 2000.0 + i % 500 * 2.5, 55.1 + (i % 7) * 0.1,
                                        600000.0 + (i * 37 % 100000) * 0.1, 6500000.0 + (i * 53 % 100000) * 0.1,
                                        static_cast<int>(i % 365), i);
            std::fwrite(line, 1, static_cast<std::size_t>(n), out);
            // Adds the length really formatted: the last field is at least six wide and grows once
            // i passes 999,999, so records differ in length.
            size += n;
        }
        // Closing flushes the buffered tail; the archive is made from the path and would otherwise
        // miss it.
        std::fclose(out);
        zip = (folder_ / "survey.zip").string();
        member = "survey.sps";
        if (!App::WriteZipArchiveOfFile(nullptr, zip, plain, member, 0))
            std::abort();
    }
    ~SurveyFiles() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

void Finish(benchmark::State& state, std::int64_t lines) {
    // Zipped runs are also rated by the unpacked size, so their bytes per second compare directly
    // with the plain ones.
    state.SetBytesProcessed(state.iterations() * SurveyFiles::Get().size);
    state.counters["lines"] = static_cast<double>(lines);
}

void WcL(benchmark::State& state) {
    const auto& files = SurveyFiles::Get();
    for (auto _ : state) {
        // The quotes keep a temporary path with spaces in one piece, and system waits for the
        // shell, so the whole count falls within the iteration.
        if (std::system(("wc -l '" + files.plain + "' >/dev/null").c_str()) != 0)
            state.SkipWithError("wc failed");
    }
    Finish(state, 0);
}

void DataSourceBuffer(benchmark::State& state, const std::string& spec) {
    std::int64_t lines = 0;
    char buffer[88];
    for (auto _ : state) {
        // Opened anew in every iteration, so the cost of opening is timed too and each pass starts
        // at the top of the file. The count restarts with it and shows one pass, not the sum.
        auto source = App::OpenDataSourceFromText(spec, 87);
        lines = 0;
        while (!source->EndOfFile) {
            int length = 0;
            if (source->ReadLine(buffer, length) == 0)
                break;
            ++lines;
            benchmark::DoNotOptimize(buffer[0]);
        }
    }
    Finish(state, lines);
}

void DataSourceView(benchmark::State& state, const std::string& spec) {
    std::int64_t lines = 0;
    for (auto _ : state) {
        auto source = App::OpenDataSourceFromText(spec, 87);
        lines = 0;
        std::string_view line;
        // A return of zero or less ends the pass; there is no separate end test as in the buffer
        // variant.
        while (source->ReadLine(line) > 0) {
            ++lines;
            benchmark::DoNotOptimize(line.data());
        }
    }
    Finish(state, lines);
}

void StreamLines(benchmark::State& state, const std::string& spec) {
    std::int64_t lines = 0;
    for (auto _ : state) {
        auto source = App::CreateStreamSource(spec);
        lines = 0;
        while (!source->AtEnd()) {
            benchmark::DoNotOptimize(source->ReadLine());
            ++lines;
        }
    }
    Finish(state, lines);
}

std::string Plain() { return SurveyFiles::Get().plain; }
// Evaluated as an argument before the timed loop begins, so building the files on first use is not
// measured.
std::string Zipped() { return App::MakeArchiveMemberSpec(SurveyFiles::Get().zip, SurveyFiles::Get().member); }

void BM_WcL(benchmark::State& s) { WcL(s); }
void BM_DataSourcePlain(benchmark::State& s) { DataSourceBuffer(s, Plain()); }
void BM_DataSourcePlainWholeLines(benchmark::State& s) { DataSourceView(s, Plain()); }
void BM_DataSourceZipped(benchmark::State& s) { DataSourceBuffer(s, Zipped()); }
void BM_StreamSourcePlain(benchmark::State& s) { StreamLines(s, Plain()); }
void BM_StreamSourceZipped(benchmark::State& s) { StreamLines(s, Zipped()); }

}  // namespace

// Wall time is needed here because wc runs in a child process, whose work does not count in this
// process's own processor time.
BENCHMARK(BM_WcL)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSourcePlain)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSourcePlainWholeLines)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSourceZipped)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamSourcePlain)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamSourceZipped)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
