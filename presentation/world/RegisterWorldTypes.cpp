#include "presentation/world/RegisterWorldTypes.h"

#include "presentation/RegisterClass.h"
#include "presentation/world/DiscoverProviderView.h"

namespace presentation {

void RegisterWorldTypes() { Add<DiscoverProviderView>("DiscoverProviderView"); }

}  // namespace presentation
