// Encodes one input with one encoder a given number of times, for counting
// instructions under callgrind:  encode_once ENCODER "INPUT NAME" [COUNT]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "peer_encoders.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: encode_once ENCODER \"INPUT NAME\" [COUNT]\n");
        return 2;
    }
    const BenchInput& input = BenchInputNamed(argv[2]);
    int count = argc > 3 ? std::atoi(argv[3]) : 1;
    for (const Encoder& encoder : Encoders()) {
        if (encoder.name != argv[1]) continue;
        int32_t version = 0;
        for (int k = 0; k < count; ++k) version = encoder.matrix(input);
        std::printf("%s %s: version %d\n", argv[1], argv[2], version);
        return version == 0 ? 1 : 0;
    }
    std::fprintf(stderr, "no encoder named %s\n", argv[1]);
    return 2;
}
