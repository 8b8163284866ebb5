/* The plainest single-threaded writer of the tool's default lines, for
 * bench/cli.sh to hold account-generator-cli -j 2 against: three Chinese
 * characters of 0xB0..0xDA and five digits, CR LF, from one linear
 * congruential generator into a 1 MiB buffer; no clock, no checks of note.
 * Usage: plainest_writer COUNT FILE */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    long long count = atoll(argv[1]);
    FILE* out = fopen(argv[2], "wb");
    if (!out) return 1;
    static char buffer[1 << 20];
    size_t used = 0;
    unsigned state = 1;
    while (count-- > 0) {
        if (used > sizeof buffer - 13) {
            fwrite(buffer, 1, used, out);
            used = 0;
        }
        for (int i = 0; i < 6; ++i) {
            state = state * 214013u + 2531011u;
            buffer[used++] = (char)(0xB0 + ((state >> 16) & 0x7FFF) % 43);
        }
        for (int i = 0; i < 5; ++i) {
            state = state * 214013u + 2531011u;
            buffer[used++] = (char)('0' + ((state >> 16) & 0x7FFF) % 10);
        }
        buffer[used++] = '\r';
        buffer[used++] = '\n';
    }
    fwrite(buffer, 1, used, out);
    return fclose(out) == 0 ? 0 : 1;
}
