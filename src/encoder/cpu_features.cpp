#include "encoder/cpu_features.h"

namespace {

CpuFeatures ReadCpuFeatures() {
    CpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    features.avx2 = __builtin_cpu_supports("avx2");
    features.bmi = __builtin_cpu_supports("bmi");
    features.bmi2 = __builtin_cpu_supports("bmi2");
    features.popcnt = __builtin_cpu_supports("popcnt");
    features.fastDeposit =
        features.bmi2 && !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
#endif
    return features;
}

}  // namespace

const CpuFeatures& ThisCpu() {
    static const CpuFeatures features = ReadCpuFeatures();
    return features;
}
