#include "module_grid.h"

palvix::Status EncodeGrid(const uint8_t* data, int32_t length, char level, ModuleGrid* grid) {
    auto symbol = palvix::Symbol::Encode(data, static_cast<std::size_t>(length), level);
    if (!symbol) return symbol.status();
    grid->side = symbol->Side();
    grid->version = symbol->Version();
    grid->mask = symbol->Mask();
    grid->modules.resize(static_cast<std::size_t>(grid->side) * grid->side);
    for (int y = 0; y < grid->side; ++y)
        for (int x = 0; x < grid->side; ++x)
            grid->modules[static_cast<std::size_t>(y) * grid->side + x] = symbol->Dark(x, y);
    return palvix::Status::kOk;
}
