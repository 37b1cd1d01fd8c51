// The rows of the database benchmarks as CSV on standard output, the same
// bytes for the same count and seed: x rising by a thousandth with plateaus
// (a twentieth of the rows repeat the X before them), y a random walk and
// z noise, each written with few digits so that every engine reads the same
// decimals. Rests on the standard library's generator and number writing.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

// ---- Operations ---------------------------------------------------------

// Appends value with its decimals (a fixed count) to line.
static void AppendFixed(std::string* line, double value, int decimals) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    line->append(text, written.ptr);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: db_rows ROWS [SEED] [--header]\n");
        return 2;
    }
    const uint64_t rows = std::strtoull(argv[1], nullptr, 10);
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2027;
    std::mt19937_64 random(seed);
    std::string out;
    if (argc > 3 && std::string(argv[3]) == "--header")
        out += "x,y,z\n";
    int64_t tick = 0;  // X in thousandths
    int64_t walk = 0;  // y in ten-thousandths
    for (uint64_t k = 0; k < rows; ++k) {
        const uint64_t bits = random();
        if (k > 0 && bits % 20 != 0)
            tick += 1;
        walk += int64_t((bits >> 8) % 2001) - 1000;
        AppendFixed(&out, double(tick) / 1000, 3);
        out += ',';
        AppendFixed(&out, double(walk) / 10000, 4);
        out += ',';
        AppendFixed(&out, double((bits >> 24) % 1000000) / 1000000, 6);
        out += '\n';
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
