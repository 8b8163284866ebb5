// The random source, the clocks, number parsing, one account, and code page
// 936: what building its table at start-up would cost (from glibc's CP936, or
// from ICU's converter, as the program once did or could do) against the table
// compiled in, and the conversions against Qt's ICU-backed converter and plain
// iconv calls.

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <time.h>
#include <unicode/ucnv.h>

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <string>
#include <vector>

#include "accounts/fragments.h"
#include "accounts/pump.h"
#include "accounts/random.h"
#include "text/cp936.h"
#include "text/number.h"

namespace {

// Counts pump calls while BM_DefaultAccount has CountPump installed; the comma expression adds one
// and then yields true, so generation never stops early.
long g_pumps = 0;
bool CountPump() { return ++g_pumps, true; }

void BM_NextRandom(benchmark::State& state) {
    // Every run starts from the same state, so NextRandom draws the same sequence each time and
    // timings compare across runs.
    RestoreRandomState({0, 1});
    for (auto _ : state) benchmark::DoNotOptimize(NextRandom());
}
BENCHMARK(BM_NextRandom);

// The tick clock: the fine monotonic clock and the coarse one it reads now.
void BM_Clock_Monotonic(benchmark::State& state) {
    timespec now{};
    // DoNotOptimize on the filled timespec keeps the clock read from being dropped as unused.
    for (auto _ : state) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_Clock_Monotonic);

void BM_Clock_MonotonicCoarse(benchmark::State& state) {
    timespec now{};
    for (auto _ : state) {
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_Clock_MonotonicCoarse);

// Start-up: the two tables of code page 936 built by decoding every pair, as
// the program once did from glibc and as it could from ICU; compiled in, there
// is nothing to build.
void BM_TableStartUp_GlibcIconv(benchmark::State& state) {
    for (auto _ : state) {
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        std::vector<char16_t> pairToUnit(65536), unitToCode(65536);
        // The upper byte of code is the lead byte and the lower byte the trail byte, which gives
        // 32,191 codes from 0x8140 to 0xFEFE; pairs that fail to convert stay zero in both tables.
        for (unsigned code = 0x8140; code <= 0xFEFE; ++code) {
            char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            char16_t out[4];
            char* source = in;
            char* target = reinterpret_cast<char*>(out);
            std::size_t left = 2, room = sizeof out;
            // A call with all-null arguments returns the descriptor to its initial state, so one
            // pair's conversion cannot affect the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // A pair is kept only when the call succeeds and exactly one UTF-16 unit came out:
            // room falls from 8 bytes to 6.
            if (iconv(cd, &source, &left, &target, &room) != static_cast<std::size_t>(-1) && room == sizeof out - 2) {
                pairToUnit[code] = out[0];
                // When two codes give the same unit, the later code in loop order overwrites the
                // earlier one in unitToCode.
                unitToCode[out[0]] = static_cast<char16_t>(code);
            }
        }
        iconv_close(cd);
        benchmark::DoNotOptimize(pairToUnit.data());
    }
}
BENCHMARK(BM_TableStartUp_GlibcIconv)->Unit(benchmark::kMillisecond);

void BM_TableStartUp_IcuConverter(benchmark::State& state) {
    for (auto _ : state) {
        UErrorCode error = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-936-2000", &error);
        std::vector<char16_t> pairToUnit(65536), unitToCode(65536);
        for (unsigned code = 0x8140; code <= 0xFEFE; ++code) {
            const char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            UChar out[4];
            error = U_ZERO_ERROR;
            ucnv_reset(converter);
            // ucnv_toUChars returns how many UChars it wrote; accepting only 1 matches the
            // single-unit check of the iconv version.
            if (ucnv_toUChars(converter, out, 4, in, 2, &error) == 1 && U_SUCCESS(error)) {
                pairToUnit[code] = out[0];
                unitToCode[out[0]] = static_cast<char16_t>(code);
            }
        }
        ucnv_close(converter);
        benchmark::DoNotOptimize(pairToUnit.data());
    }
}
BENCHMARK(BM_TableStartUp_IcuConverter)->Unit(benchmark::kMillisecond);

void BM_TableStartUp_CompiledIn(benchmark::State& state) {
    // With the table compiled in there is nothing to build, so the cost measured is a single
    // one-character encode.
    for (auto _ : state) benchmark::DoNotOptimize(EncodeCp936(u"中"));
}
BENCHMARK(BM_TableStartUp_CompiledIn);

void BM_TextToInt(benchmark::State& state) {
    // The loop cycles through three inputs by i % 3: a plain number, the smallest int32 after a
    // leading space, and a four-byte text.
    const Text texts[] = {Text::FromBytes("100"), Text::FromBytes(" -2147483648"), Text::FromBytes("\xA3\xB1\xA3\xB2")};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(TextToInt(texts[i++ % 3]));
}
BENCHMARK(BM_TextToInt);

// The initial format: three Chinese characters, then five digits.
void BM_DefaultAccount(benchmark::State& state) {
    // The hook goes in before the reset, and total pumps divided by iterations gives the counter;
    // fragments pump once per character, so 3 Chinese characters and 5 digits give 8 per account.
    SetPumpHook(&CountPump);
    g_pumps = 0;
    for (auto _ : state) {
        Text hanzi = RandomHanzi(3);
        Text digits = RandomDigits(5);
        benchmark::DoNotOptimize(ConcatText(hanzi, digits));
    }
    state.counters["pumps/account"] =
        benchmark::Counter(static_cast<double>(g_pumps) / static_cast<double>(state.iterations()));
    // The null hook puts back the pump that does nothing, so later benchmarks are not counted.
    SetPumpHook(nullptr);
}
BENCHMARK(BM_DefaultAccount);

// A list of a thousand generated lines, as the box holds it.
const QString& SampleList() {
    // Built once on first use; each line holds 3 characters, a five-digit number from 10000 to
    // 10999, and CR LF, which is 10 UTF-16 units, so the list is 10,000 units (20,000 bytes).
    static const QString list = [] {
        QString s;
        for (int i = 0; i < 1000; ++i) s += QStringLiteral("鞍谕胤%1\r\n").arg(10000 + i);
        return s;
    }();
    return list;
}

void BM_Encode_CompiledTable(benchmark::State& state) {
    const QString& list = SampleList();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeCp936(std::u16string_view(QStringView(list).utf16(), list.size())));
    // Throughput counts the UTF-16 input at 2 bytes per unit, 20,000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * list.size() * 2);
}
BENCHMARK(BM_Encode_CompiledTable);

void BM_Encode_QtIcuGbk(benchmark::State& state) {
    const QString& list = SampleList();
    QStringEncoder encoder("GBK");
    for (auto _ : state) {
        QByteArray bytes = encoder.encode(list);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * list.size() * 2);
}
BENCHMARK(BM_Encode_QtIcuGbk);

void BM_Encode_IconvCp936(benchmark::State& state) {
    const QString& list = SampleList();
    iconv_t cd = iconv_open("CP936", "UTF-16LE");
    // Four output bytes per input unit, 40,000 bytes in all, for every iteration to write into.
    std::string out(list.size() * 4, '\0');
    for (auto _ : state) {
        // iconv advances in, to, left and room, so each iteration sets all four afresh from the
        // start of the list and the buffer.
        char* in = reinterpret_cast<char*>(const_cast<QChar*>(list.constData()));
        std::size_t left = list.size() * 2, room = out.size();
        char* to = out.data();
        iconv(cd, &in, &left, &to, &room);
        benchmark::DoNotOptimize(to);
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * list.size() * 2);
}
BENCHMARK(BM_Encode_IconvCp936);

void BM_Decode_CompiledTable(benchmark::State& state) {
    // The input comes from the compiled-in encoder, and out has one char16_t per input byte.
    const Text bytes = EncodeCp936(std::u16string_view(QStringView(SampleList()).utf16(), SampleList().size()));
    std::u16string out(bytes.size(), u'\0');
    for (auto _ : state) benchmark::DoNotOptimize(DecodeCp936(bytes.view(), out.data()));
    // Decode throughput counts the encoded bytes, while the encode benchmarks count the UTF-16
    // bytes.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Decode_CompiledTable);

void BM_Decode_QtIcuGbk(benchmark::State& state) {
    const QByteArray bytes = QStringEncoder("GBK").encode(SampleList());
    QStringDecoder decoder("GBK");
    for (auto _ : state) {
        QString text = decoder.decode(bytes);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Decode_QtIcuGbk);

// One short line, as each generated account is shown.
void BM_DecodeOneLine_CompiledTable(benchmark::State& state) {
    // A 13-byte line: six bytes of characters, five digits and CR LF, which fits in the 32 units
    // of out.
    const Text line = Text::FromBytes(
        "\xD8\xB7\xDA\xCD\xB0\xB0"
        "12345\r\n");
    char16_t out[32];
    for (auto _ : state) benchmark::DoNotOptimize(DecodeCp936(line.view(), out));
}
BENCHMARK(BM_DecodeOneLine_CompiledTable);

void BM_DecodeOneLine_QtIcuGbk(benchmark::State& state) {
    const QByteArray line(
        "\xD8\xB7\xDA\xCD\xB0\xB0"
        "12345\r\n");
    QStringDecoder decoder("GBK");
    for (auto _ : state) {
        QString text = decoder.decode(line);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DecodeOneLine_QtIcuGbk);

}  // namespace

// Supplies main, which reads the benchmark library's flags and runs every registered benchmark.
BENCHMARK_MAIN();
