#pragma once

namespace economy {

// Type names and injectors of prices, rewards, upgrades and tokens.
void RegisterMarketTypes();

}  // namespace economy
