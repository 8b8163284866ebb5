// account-generator-cli's plain mode as it was before it made its lines in
// place: each fragment a value of its own, drawn with a division by a divisor
// known only at run time, joined through a std::string. Kept to show, beside
// today's tool, what that change gained; the bytes are the same.
//   cli_first_version COUNT SEED FILE

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "accounts/random.h"
#include "export/file_writer.h"
#include "text/text.h"

namespace {

// The generators' steps as they were: RandomInRange with its bounds passed in.
Text Fragment(std::int32_t count, int lo, int hi, int pairs) {
    SeedRandom();
    TextBuilder out;
    for (std::int32_t i = 0; i < count; ++i) {
        for (int k = 0; k < pairs; ++k) {
            const int r = RandomInRange(lo, hi);
            out.Append(static_cast<char>(pairs == 2 ? 256 - r : lo == 1 ? '0' + r - 1 : r));
        }
    }
    return out.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: cli_first_version COUNT SEED FILE\n");
        return 2;
    }
    const long count = std::atol(argv[1]);
    const FixedTickCount seed(static_cast<std::uint32_t>(std::atol(argv[2])));
    const int fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    std::string buffer;
    buffer.reserve((1 << 20) + 4096);
    for (long made = 0; made < count; ++made) {
        const Text letters = Fragment(0, 97, 122, 1);
        const Text hanzi = Fragment(3, 38, 80, 2);
        const Text digits = Fragment(5, 1, 10, 1);
        for (const Text* part : {&letters, &hanzi, &digits}) buffer.append(part->view());
        buffer += "\r\n";
        if (buffer.size() >= (1u << 20)) {
            if (WriteAll(fd, buffer)) return 1;
            buffer.clear();
        }
    }
    if (WriteAll(fd, buffer) || fsync(fd) != 0 || close(fd) != 0) return 1;
    return 0;
}
