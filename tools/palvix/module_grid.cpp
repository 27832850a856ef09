#include "module_grid.h"

palvix::Status EncodeGrid(const uint8_t* data, int32_t length, char level, ModuleGrid* grid) {
    auto symbol = palvix::Symbol::Encode(data, static_cast<std::size_t>(length), level);
    if (!symbol) return symbol.status();
    *grid = GridOf(std::move(symbol).value());
    return palvix::Status::kOk;
}

ModuleGrid GridOf(palvix::Symbol&& made) {
    ModuleGrid grid;
    grid.symbol = std::make_shared<const palvix::Symbol>(std::move(made));
    const palvix::Symbol& symbol = *grid.symbol;
    grid.width = symbol.Width();
    grid.height = symbol.Height();
    grid.modules.resize(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height));
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            grid.modules[static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width) + x] = symbol.Dark(x, y);
    return grid;
}
