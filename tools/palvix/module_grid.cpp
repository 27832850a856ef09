#include "module_grid.h"

#include "encoder/symbol_encoder.h"

bool EncodeGrid(QrEncoder& encoder, int32_t length, ModuleGrid* grid) {
    grid->modules.assign(kMaxModuleCount, 0);
    int32_t side = 0;
    if (!encoder.EncodeModules(length, grid->modules.data(), &side)) return false;
    grid->side = side;
    grid->modules.resize(static_cast<std::size_t>(side) * side);
    return true;
}
